// Network boards: TCP to "address:port"; a missing port means 6000.
#include "socketconnect.h"
#include "transport.h"
#include "zirvo_board.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cstdlib>

namespace zirvo {

namespace {

constexpr uint16_t kDefaultPort = 6000;

// The kernel's automatic tuning would let several megabytes of events queue
// ahead of an answer on a board that floods; this keeps an answer at most a
// few milliseconds of reading behind, and leaves a board faster than the
// library to TCP's flow control (and its own bounded queue).
constexpr int kReceiveBufferBytes = 64 * 1024;

// Numeric addresses only: a name lookup could block far past the timeout.
bool parseAddress(const std::string &text, sockaddr_in *address)
{
    const auto colon = text.rfind(':');
    std::string host = text.substr(0, colon);
    if (host == "localhost")
        host = "127.0.0.1";
    long port = kDefaultPort;
    if (colon != std::string::npos) {
        char *end = nullptr;
        const std::string portText = text.substr(colon + 1);
        port = std::strtol(portText.c_str(), &end, 10);
        if (portText.empty() || *end != '\0' || port <= 0 || port > 65535)
            return false;
    }
    *address = {};
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    return ::inet_pton(AF_INET, host.c_str(), &address->sin_addr) == 1;
}

class NetPort : public BoardPort
{
public:
    explicit NetPort(const sockaddr_in &address) : address_(address) {}

    int connect(int timeoutMs) override
    {
        const int fd = connectStream(AF_INET, reinterpret_cast<const sockaddr *>(&address_), sizeof address_, timeoutMs,
                                     kReceiveBufferBytes);
        if (fd >= 0) {
            const int on = 1; // requests are tiny; do not hold them back
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        return fd;
    }

private:
    const sockaddr_in address_;
};

} // namespace

std::unique_ptr<BoardPort> makeBoardPort(const std::string &port, uint16_t, int32_t *refusal)
{
    sockaddr_in address;
    if (!parseAddress(port, &address)) {
        *refusal = ZIRVO_ERR_OPEN;
        return nullptr;
    }
    return std::make_unique<NetPort>(address);
}

bool pulsersNeedFirmware() { return true; }

} // namespace zirvo
