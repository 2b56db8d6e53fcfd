# The install root: the programs, the settings file, the pictures and the first state files.
install(TARGETS Vela Parlo vela-admin RUNTIME DESTINATION .)

# State files are one line followed by CR LF. An existing installation keeps its own files and
# settings: installing again must not sign the user out or forget a database password.
set(_vela_seed ${CMAKE_BINARY_DIR}/installroot-seed)
file(WRITE ${_vela_seed}/bin/user/user.txt "\r\n")
file(WRITE ${_vela_seed}/bin/user/ex/jizhumima.txt "0\r\n")
file(WRITE ${_vela_seed}/bin/user/ex/zidongdenglu.txt "0\r\n")
file(WRITE ${_vela_seed}/bin/user/ex/topisname.txt "none\r\n")
file(WRITE ${_vela_seed}/bin/user/ex/rightfootbiaoti.txt "none\r\n")
file(WRITE ${_vela_seed}/bin/user/ex/userrightfootbiaoti.txt "none\r\n")
configure_file(${PROJECT_SOURCE_DIR}/config/vela.ini ${_vela_seed}/bin/vela.ini COPYONLY)

install(CODE "
  set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  foreach(_rel bin/user/user.txt bin/user/ex/jizhumima.txt bin/user/ex/zidongdenglu.txt
                bin/user/ex/topisname.txt bin/user/ex/rightfootbiaoti.txt bin/user/ex/userrightfootbiaoti.txt
                bin/vela.ini)
    if(NOT EXISTS \"\${_root}/\${_rel}\")
      get_filename_component(_dir \"\${_root}/\${_rel}\" DIRECTORY)
      file(INSTALL \"${_vela_seed}/\${_rel}\" DESTINATION \"\${_dir}\"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
    else()
      message(STATUS \"Kept: \${_root}/\${_rel}\")
    endif()
  endforeach()
")

if(EXISTS ${PROJECT_SOURCE_DIR}/demo/catalogue.json)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/catalogue.json DESTINATION bin/demo)
endif()
