// PCIe boards: board N is the Unix-domain socket boardN.sock in the directory
// named by ZIRVO_PCIE_DIR, /tmp/zirvo-pcie by default.
#include "pciepath.h"
#include "socketconnect.h"
#include "transport.h"

#include <sys/un.h>

#include <cstring>

namespace zirvo {

int openBoardChannel(const std::string &, uint16_t comno, int timeoutMs)
{
    const std::string path = pcieSocketPath(comno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return connectStream(AF_UNIX, reinterpret_cast<const sockaddr *>(&address), sizeof address, timeoutMs);
}

bool pulsersNeedFirmware() { return false; }

} // namespace zirvo
