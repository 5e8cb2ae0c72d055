// A PCIe board: a Unix-domain socket at the board number's path.
#pragma once

#include "listeningendpoint.h"

#include <QLocalServer>

class PcieEndpoint : public ListeningEndpoint
{
    Q_OBJECT

public:
    PcieEndpoint(int boardNumber, const BoardProfile &profile, QObject *parent = nullptr);

    bool start(QString *error) override;
    QString readyLine() const override;

protected:
    bool listen(QString *error) override;
    void stopListening() override { server_.close(); }   // also removes the socket file

private:
    bool servedElsewhere() const;
    void acceptClients();

    int boardNumber_;
    QString path_;
    QLocalServer server_;
};
