# The Debian package: cmake --build build --target package
#
# The programs and the pictures go to a read-only program folder, /usr/lib/vela, laid out as a
# developer's install root without its settings file; each user's writable root is laid out in
# their data folder at the first start (common/files/UserRoot). The settings are the system-wide
# /etc/vela/vela.ini, readable by the group "users" only, since it holds the database password.
include(GNUInstallDirs)

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_share /usr/share)
configure_file(${_pkg}/io.vela.Vela.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/io.vela.Vela.metainfo.xml @ONLY)
# Debian wants the changelog compressed, without a time stamp in the archive.
configure_file(${_pkg}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/packaging/changelog COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${_pkg}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${_share}/doc/vela
        COMPONENT package EXCLUDE_FROM_ALL)

install(PROGRAMS ${_pkg}/vela DESTINATION /usr/bin COMPONENT package EXCLUDE_FROM_ALL)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}/usr/bin\")
  file(CREATE_LINK ../lib/vela/vela-admin \"\$ENV{DESTDIR}/usr/bin/vela-admin\" SYMBOLIC)
" COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${_pkg}/io.vela.Vela.desktop DESTINATION ${_share}/applications COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${_pkg}/io.vela.Vela-autostart.desktop DESTINATION /etc/xdg/autostart
        RENAME io.vela.Vela.desktop COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${_pkg}/io.vela.Vela.svg DESTINATION ${_share}/icons/hicolor/scalable/apps COMPONENT package
        EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/packaging/io.vela.Vela.metainfo.xml DESTINATION ${_share}/metainfo
        COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/config/vela.ini DESTINATION /etc/vela
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ COMPONENT package EXCLUDE_FROM_ALL)

# The demo web server as a system service on 127.0.0.1:8642, where the default settings look.
if(TARGET vela-demo-server)
  install(TARGETS vela-demo-server RUNTIME DESTINATION . COMPONENT package EXCLUDE_FROM_ALL)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/site DESTINATION ${_share}/vela/demo COMPONENT package
          EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/catalogue.json DESTINATION ${_share}/vela/demo COMPONENT package
          EXCLUDE_FROM_ALL)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/tools/demo-server/generated DESTINATION ${_share}/vela/demo
          COMPONENT package EXCLUDE_FROM_ALL PATTERN ".stamp" EXCLUDE)
  install(FILES ${_pkg}/vela-demo.service DESTINATION /usr/lib/systemd/system COMPONENT package
          EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vela)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vela developers <team@vela-desktop.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop screens of web-app icons that follow your account")
set(CPACK_PACKAGE_DESCRIPTION
    "Vela lays five full-screen desktop screens of web-app icons over the desktop,\n behind every other window, with a floating navigation bar. Apps open in their\n own browser windows; sign-in, points, coins, levels and skins live in one\n shared SQL database. Parlo, its companion, shows the operators' messages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr/lib/vela)
set(CPACK_INSTALL_PREFIX /usr/lib/vela)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
# One package of the programs, the pictures and the desktop files; the developer's own settings
# file (component devroot) stays out, which is how the programs know they run from a package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries' own dependencies do not bring: the SQL drivers and the X11 platform are
# plugins, and the Chinese texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-odbc, tdsodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${_pkg}/postinst;${_pkg}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
