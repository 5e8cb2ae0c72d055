// A PCIe board: a Unix-domain socket at the board number's path.
#pragma once

#include "listeningendpoint.h"

#include <QLocalServer>

class PcieEndpoint : public ListeningEndpoint
{
    Q_OBJECT

public:
    PcieEndpoint(int boardNumber, const BoardProfile &profile, const BoardSettings &settings,
                 QObject *parent = nullptr);

    bool start(QString *error) override;
    QString readyLine() const override;
    // The id is "pcie:" followed by the board number, e.g. "pcie:2"; matches accepts only that
    // exact text.
    QString id() const override { return QString("pcie:%1").arg(boardNumber_); }
    Transport transport() const override { return Transport::Pcie; }
    bool matches(const QString &target) const override { return target == id(); }

protected:
    bool listen(QString *error) override;
    void stopListening() override { server_.close(); } // also removes the socket file

private:
    // True when a connection to path_ succeeds within the probe time.
    bool servedElsewhere() const;
    void acceptClients();

    int boardNumber_;
    // Set once in the constructor from zirvo::pcieSocketPath(boardNumber).
    QString path_;
    QLocalServer server_;
};
