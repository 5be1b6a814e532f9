# `cmake --install` and the Debian packages (CPack). Two components, one package each:
#   game    -> bungeo:        bin/bungeo, share/bungeo/assets (the cooked assets, fonts linked to the
#                             system's Nanum fonts), the .desktop entry and its icon
#   server  -> bungeo-server: bin/bungeo-server, bin/bungeo-admin, share/bungeo-server/{TitleData,Adverts}, its settings
#                             file, a systemd unit, a system user and /var/lib/bungeo-server
# Layout and use: docs/packaging.md.

include(GNUInstallDirs)

# The installed game finds its assets relative to its own binary, so any prefix works.
file(RELATIVE_PATH bungeo_installed_assets_rel /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/bungeo/assets)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/engine/files/Paths.cpp TARGET_DIRECTORY bungeo_engine APPEND PROPERTY
  COMPILE_DEFINITIONS ENGINE_INSTALL_ASSET_DIR="${bungeo_installed_assets_rel}")

# --- the game ------------------------------------------------------------------------------------

install(TARGETS bungeo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bungeo/assets
  COMPONENT game PATTERN Fonts EXCLUDE)

# Fonts: a link per role to the face the build chose, so the package uses (and depends on)
# fonts-nanum instead of carrying copies. BUNGEO_BUNDLE_FONTS=ON copies them instead.
option(BUNGEO_BUNDLE_FONTS "Install copies of the fonts instead of links to the system's" OFF)
set(bungeo_font_links ${CMAKE_BINARY_DIR}/install-fonts)
file(REMOVE_RECURSE ${bungeo_font_links})
file(MAKE_DIRECTORY ${bungeo_font_links})
foreach(choice ${BUNGEO_FONT_CHOICES})
  string(REPLACE "=" ";" choice ${choice})
  list(GET choice 0 name)
  list(GET choice 1 font)
  if(BUNGEO_BUNDLE_FONTS)
    install(FILES ${font} DESTINATION ${CMAKE_INSTALL_DATADIR}/bungeo/assets/Fonts RENAME ${name}
      COMPONENT game)
  else()
    file(CREATE_LINK ${font} ${bungeo_font_links}/${name} SYMBOLIC)
  endif()
endforeach()
if(NOT BUNGEO_BUNDLE_FONTS)
  install(DIRECTORY ${bungeo_font_links}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bungeo/assets/Fonts
    COMPONENT game)
endif()

# The desktop entry and its icon, drawn from the title art (assets/Icon/bungeo.svg).
set(bungeo_icon_svg ${PROJECT_SOURCE_DIR}/assets/Icon/bungeo.svg)
set(bungeo_icon_png ${CMAKE_BINARY_DIR}/install-icon/bungeo.png)
add_custom_command(OUTPUT ${bungeo_icon_png}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install-icon
  COMMAND ${RSVG_CONVERT} --width=256 --height=256 --format=png --output=${bungeo_icon_png} ${bungeo_icon_svg}
  DEPENDS ${bungeo_icon_svg}
  COMMENT "Drawing the desktop icon"
  VERBATIM)
add_custom_target(bungeo_icon ALL DEPENDS ${bungeo_icon_png})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/game/bungeo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${bungeo_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  COMPONENT game)
install(FILES ${bungeo_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bungeo COMPONENT game)

# --- the server ----------------------------------------------------------------------------------

install(TARGETS bungeo-server bungeo-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/TitleData/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bungeo-server/TitleData
  COMPONENT server)
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/Adverts/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bungeo-server/Adverts
  COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/docs/backend.md ${PROJECT_SOURCE_DIR}/docs/operations.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bungeo-server COMPONENT server)

# The settings file, the unit and the database folder sit where the prefix puts them, decided when
# the install runs (CPack installs for /usr whatever the build was configured for): prefix /usr
# gives /etc, /var/lib and /lib/systemd/system, any other prefix keeps them under it. The database
# folder itself is made by the package's postinst, owned by the server's user.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(etc /etc)
    set(var /var)
    set(unit_dir /lib/systemd/system)
  else()
    set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    set(var \"\${CMAKE_INSTALL_PREFIX}/var\")
    set(unit_dir \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
  endif()
  set(BUNGEO_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(BUNGEO_SERVER_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/bungeo-server\")
  set(BUNGEO_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/bungeo-server\")
  set(BUNGEO_CONF_DIR \"\${etc}/bungeo-server\")
  set(BUNGEO_STATE_DIR \"\${var}/lib/bungeo-server\")
  set(staged \"${CMAKE_BINARY_DIR}/install-server\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/server/bungeo-server.conf.in\" \"\${staged}/bungeo-server.conf\" @ONLY)
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/server/bungeo-server.service.in\" \"\${staged}/bungeo-server.service\" @ONLY)
  file(INSTALL DESTINATION \"\${BUNGEO_CONF_DIR}\" TYPE FILE FILES \"\${staged}/bungeo-server.conf\")
  file(INSTALL DESTINATION \"\${unit_dir}\" TYPE FILE FILES \"\${staged}/bungeo-server.service\")
" COMPONENT server)

# --- Debian packages -----------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bungeo)
set(CPACK_PACKAGE_VENDOR "bungeo")
set(CPACK_PACKAGE_CONTACT "bungeo developers <bungeo@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Staged with DESTDIR and prefix /usr, so the install-time rule above puts /etc and /var at the root.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps (dpkg-dev) names the library packages the binaries link against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/bungeo")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME bungeo)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-nanum")
set(CPACK_COMPONENT_GAME_DESCRIPTION "street stall arcade management game (Korean)
Run a street stall that bakes 붕어빵 on a grill of twelve pans, serve the queuing guests before
their patience runs out, level the stall up with random skill picks and spend the day's takings
on permanent upgrades. Plays on a built-in backend, or on a bungeo-server over HTTP.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME bungeo-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "game backend server for bungeo
Serves bungeo's title data, player data and currencies over HTTP, with every balance change in
one transaction and a ledger behind each balance. Runs as a systemd service under its own system
user, with its settings in /etc/bungeo-server and its database in /var/lib/bungeo-server.")
configure_file(${PROJECT_SOURCE_DIR}/packaging/server/conffiles.in ${CMAKE_BINARY_DIR}/install-control/conffiles @ONLY)
foreach(script postinst prerm postrm)
  file(COPY ${PROJECT_SOURCE_DIR}/packaging/server/${script} DESTINATION ${CMAKE_BINARY_DIR}/install-control
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_BINARY_DIR}/install-control/conffiles ${CMAKE_BINARY_DIR}/install-control/postinst
  ${CMAKE_BINARY_DIR}/install-control/prerm ${CMAKE_BINARY_DIR}/install-control/postrm)

include(CPack)

# The packages' own test: build both, unpack them into a temporary root and run them from there.
function(bungeo_package_test)
  add_test(NAME packages/deb
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packages/debs.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND} ${CMAKE_COMMAND})
  set_tests_properties(packages/deb PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)
endfunction()
