// PCIe boards: board N is the Unix-domain socket boardN.sock in the directory
// named by ZIRVO_PCIE_DIR, /tmp/zirvo-pcie by default.
#include "pciepath.h"
#include "socketconnect.h"
#include "transport.h"
#include "zirvo_board.h"

#include <sys/un.h>

#include <cstring>

namespace zirvo {

namespace {

class PciePort : public BoardPort
{
public:
    explicit PciePort(const sockaddr_un &address) : address_(address) {}

    int connect(int timeoutMs) override
    {
        return connectStream(AF_UNIX, reinterpret_cast<const sockaddr *>(&address_), sizeof address_, timeoutMs);
    }

private:
    const sockaddr_un address_;
};

} // namespace

std::unique_ptr<BoardPort> makeBoardPort(const std::string &, uint16_t comno, int32_t *refusal)
{
    const std::string path = pcieSocketPath(comno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        *refusal = ZIRVO_ERR_OPEN;
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return std::make_unique<PciePort>(address);
}

bool pulsersNeedFirmware() { return false; }

} // namespace zirvo
