# What `cmake --install` lays out:
#   bin/    cadhost, tiefmark, Veltrup with Kaltor.ini, and the plug-in
#           CHVTRinnwerk.arx next to the registrar (the registrar registers
#           the module that lies beside it)
#   lib/    the host's libraries
#   share/cadhost/acadiso.lin      the host's linetype library
#   share/tiefmark/installation/   the plug-in's installation (System/, Menu/)
# and then does what the installers do: records the installation folder and
# the host's installation key in the user's registry and registers the
# plug-in for loading at the host's start. With DESTDIR (a package being
# staged) the registry is left alone.

foreach(lib cadhost_base cadhost_geom cadhost_text cadhost_registry cadhost_editor
            cadhost_gfx cadhost_ui cadhost_ui_qt cadhost_desktop)
  if(TARGET ${lib})
    install(TARGETS ${lib} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()
if(TARGET Veltrup)
  install(TARGETS Veltrup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/Kaltor.ini DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/installation/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tiefmark/installation)

install(CODE [[
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    message(STATUS "Registry left alone (DESTDIR is set)")
    return()
  endif()
  set(bin "${CMAKE_INSTALL_PREFIX}/bin")
  execute_process(COMMAND "${bin}/tiefmark" register
                          --install "${CMAKE_INSTALL_PREFIX}/share/tiefmark/installation"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the installation could not be registered")
  endif()
  if(EXISTS "${bin}/Veltrup")
    execute_process(COMMAND "${bin}/Veltrup" D RESULT_VARIABLE failed)
    if(failed)
      message(WARNING "Veltrup could not register the plug-in")
    endif()
  endif()
]])
