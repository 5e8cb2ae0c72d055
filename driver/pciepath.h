// Where PCIe board N is served: shared by the library and zirvo-vboard.
#pragma once

#include <cstdlib>
#include <string>

namespace zirvo {

inline std::string pcieDirectory()
{
    const char *dir = std::getenv("ZIRVO_PCIE_DIR");
    return (dir && *dir) ? dir : "/tmp/zirvo-pcie";
}

inline std::string pcieSocketPath(int board) { return pcieDirectory() + "/board" + std::to_string(board) + ".sock"; }

} // namespace zirvo
