# A Debian package of the install tree: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME lumbra)
set(CPACK_PACKAGE_VENDOR "The Lumbra developers")
set(CPACK_PACKAGE_CONTACT "bugs@lumbra.invalid")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small MP3 player in a thin bar, with a Japanese interface")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries' packages come from dpkg-shlibdeps where it is installed; the rest are needs the
# linker does not see: the Japanese font, Qt's X11 platform plugin, SDL2 (loaded by the fallback
# output when it is first used), Qt's Japanese texts. The pictures are PNGs: no Qt SVG.
find_program(LUMBRA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LUMBRA_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-qpa-plugins, libsdl2-2.0-0")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "fonts-ipafont-gothic, qt6-qpa-plugins, libqt6widgets6, libqt6dbus6, libmpg123-0, libpulse0, libsdl2-2.0-0")
endif()
# qt6-wayland: a Wayland session without XWayland, or QT_QPA_PLATFORM=wayland, needs it to start.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
