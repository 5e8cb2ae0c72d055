// An endpoint that listens for connections (TCP or Unix-domain): suspending it
// closes every connection and stops listening until the time is up.
#pragma once

#include "endpoint.h"

#include <QTimer>

class ListeningEndpoint : public Endpoint
{
    Q_OBJECT

public:
    explicit ListeningEndpoint(const BoardProfile &profile, QObject *parent = nullptr);

    bool start(QString *error) override { return listen(error); }
    void suspend(int ms) override;

protected:
    virtual bool listen(QString *error) = 0;
    virtual void stopListening() = 0;

private:
    void resume();

    QTimer resumeTimer_;
};
