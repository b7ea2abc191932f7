# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules:
#   cpack -G DEB --config <build folder>/CPackConfig.cmake
# gives quilvane_<version>_amd64.deb; tools/package.sh builds and checks it.
# dpkg-shlibdeps (package dpkg-dev) works out the libraries it depends on.
set(QV_PACKAGE_MAINTAINER
    "Quilvane maintainers <maintainers@users.noreply.c-seed-9c4bef8e.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(QV_HOMEPAGE "https://github.com/quilvane/quilvane"
    CACHE STRING "The project's home page, named by the package and its metadata")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QV_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Beyond the libraries the programs link: Qt's platform plugins (the window
# cannot show without one) and a font with Chinese characters, since the
# window's texts are Chinese; Qt's own Chinese texts for its standard dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
# Qt's Wayland platform: without it a Wayland desktop runs the window through
# XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial-port terminal for embedded development")
# The extended description; CPack indents its lines as control files want.
set(CPACK_PACKAGE_DESCRIPTION
   "Quilvane is a serial-port terminal in one window for people who build and
test embedded devices. It shows what arrives as text (GBK, Chinese included)
or as hexadecimal bytes with a byte counter, writes a receive log with the
date, the time and a line number before every line, sends a message once or
on a timer, keeps a hundred stored commands on ten pages and builds frames
for DGUS touch screens. A COM name can also stand for a port on a serial
server, rfc2217://HOST:PORT (RFC 2217) or tcp://HOST:PORT (raw TCP, as
ser2net serves it), mapped in the QUILVANE_PORTS environment variable or the
settings file's [PORTMAP] section. A port whose device goes away closes and
opens again when the device is back ([PORT_WATCH] AUTO_REOPEN=0 switches that
off). QUILVANE_SETTINGS_DIR and XDG_CONFIG_HOME place the settings file. The
device simulator qv_devsim plays a device on a pseudo-terminal for trying it
without hardware.")
# CPack packs what the build made and builds nothing itself: the package test
# runs it while other tests run the programs, which a build would relink (the
# build stamp changes at every build). tools/package.sh builds first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
