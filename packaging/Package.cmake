# The Debian package: everything the project installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZIRVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${ZIRVO_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${ZIRVO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${ZIRVO_PACKAGE_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test tools for ZIRVO digital I/O boards")
set(CPACK_PACKAGE_DESCRIPTION
"Desktop test and demonstration tools for ZIRVO digital I/O boards, one
program per way of reaching a board: ZIRVOApp_Net over the network,
ZIRVOApp_COM over a serial port and ZIRVOApp_PCIE over PCIe. Each opens up
to 16 boards in tabs, shows their input and output lines live, runs a loop
output test, drives the pulse generators and the delayed output, in English
or Simplified Chinese.

The package also holds the programs' board libraries, zirvo-cli, which
reaches the same boards from scripts, and zirvo-vboard, a virtual board that
stands in for hardware.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies come from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ZIRVO_INSTALLED_PRIVATEDIR})
# The Chinese interface needs Chinese glyphs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
