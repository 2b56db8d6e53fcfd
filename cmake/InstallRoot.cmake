# The install root: the programs, the settings file and the pictures. The state files under
# bin/user/ are the programs' own: both create a missing one with its default at start.
install(TARGETS Vela Parlo vela-admin RUNTIME DESTINATION .)
# The web room, which Vela loads from its own folder.
install(TARGETS vela-web LIBRARY DESTINATION .)

# An existing installation keeps its settings: installing again must not forget a database
# password.
set(_vela_seed ${CMAKE_BINARY_DIR}/installroot-seed)
configure_file(${PROJECT_SOURCE_DIR}/config/vela.ini ${_vela_seed}/bin/vela.ini COPYONLY)

# The settings file is the developer's root's own (component devroot): a package has none in its
# program folder and reads the system-wide one instead.
install(CODE "
  set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  foreach(_rel bin/vela.ini)
    if(NOT EXISTS \"\${_root}/\${_rel}\")
      # file(INSTALL) puts DESTDIR in front by itself.
      get_filename_component(_dir \"\${CMAKE_INSTALL_PREFIX}/\${_rel}\" DIRECTORY)
      file(INSTALL \"${_vela_seed}/\${_rel}\" DESTINATION \"\${_dir}\"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
    else()
      message(STATUS \"Kept: \${_root}/\${_rel}\")
    endif()
  endforeach()
" COMPONENT devroot)

if(EXISTS ${PROJECT_SOURCE_DIR}/demo/catalogue.json)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/catalogue.json DESTINATION bin/demo)
endif()
