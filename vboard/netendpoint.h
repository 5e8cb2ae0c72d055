// A network board: TCP at an address and port.
#pragma once

#include "listeningendpoint.h"
#include "options.h"

#include <QTcpServer>

class NetEndpoint : public ListeningEndpoint
{
    Q_OBJECT

public:
    NetEndpoint(const NetAddress &address, const BoardProfile &profile, const BoardSettings &settings,
                QObject *parent = nullptr);

    bool start(QString *error) override;
    QString readyLine() const override;
    QString id() const override { return "net:" + hostAndPort(); }
    Transport transport() const override { return Transport::Net; }
    // PORT, ADDR:PORT or net:ADDR:PORT.
    bool matches(const QString &target) const override;

    // Address and port as served (the system's choice when 0 was asked for).
    QString hostAndPort() const;
    const QString &addressText() const { return address_.text; }

protected:
    bool listen(QString *error) override;
    void stopListening() override { server_.close(); }

private:
    void acceptClients();

    NetAddress address_;
    QTcpServer server_;
};
