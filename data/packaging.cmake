# Installation and the Debian package: the panel under bin/, its desktop entry and icon.
#   cmake --install build/default --prefix /opt/k7720
#   cd build/default && cpack -G DEB
# Both take what the build made: installing (and cpack) never rebuilds, so a package holds the
# programs that were built and tested, and packing while tests run cannot relink one under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(GNUInstallDirs)
install(TARGETS k7720-panel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/k7720-panel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/k7720-panel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME k7720-panel)
set(CPACK_PACKAGE_VENDOR "K7720A soft front panel developers")
set(CPACK_PACKAGE_CONTACT "K7720A soft front panel developers <k7720-panel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Soft front panel for the Ostrana K7720A VXI data-acquisition module")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Sets up measurements, inputs and sources of K7720A modules and shows up to four live traces. "
       "A simulated K7720A driver is built in; OST7720_DRIVER names a maker's driver library instead.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The run-time dependencies (Qt 6, KissFFT, the C++ runtime) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
