#pragma once
// Stand-in for the boards on the discovery port: a UDP socket on 0.0.0.0:23456 on
// a thread of its own (discoverDevices blocks the caller), answering each request
// datagram through a handler.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

class UdpResponder
{
public:
    // Sends one datagram back to the requester; false when the system refused it.
    using Answer = std::function<bool(const QByteArray &datagram)>;
    // Runs on the responder's thread for every datagram heard; requests are
    // numbered from 0 in the order they arrive.
    using Handler = std::function<void(int request, const Answer &answer)>;

    explicit UdpResponder(Handler handler);
    ~UdpResponder();
    UdpResponder(const UdpResponder &) = delete;
    UdpResponder &operator=(const UdpResponder &) = delete;

    // Whether the socket could be bound; nothing is answered otherwise.
    bool isListening() const { return listening; }
    QList<QByteArray> heard() const;
    bool waitForRequests(int count, int timeoutMs) const;

    // Answers request i with the datagrams of replies[i], in order; later requests get nothing.
    static Handler scripted(const QList<QList<QByteArray>> &replies);

private:
    void run(std::promise<bool> *bound);

    Handler handler;
    std::atomic<bool> stopping{false};
    bool listening = false;
    mutable std::mutex mutex;
    QList<QByteArray> requests;
    std::thread thread;
};
