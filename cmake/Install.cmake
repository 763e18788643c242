# What `cmake --install` lays out (and the Debian package holds):
#   bin/                 cadhost, tiefmark, and Veltrup (a link to the registrar)
#   lib/tiefmark/        the host's libraries, the registrar Veltrup with its
#                        Kaltor.ini, and the plug-in CHVTRinnwerk.arx beside it
#                        (the registrar registers the module that lies beside it)
#   share/cadhost/       the host's linetype library acadiso.lin
#   share/tiefmark/installation/   the plug-in's installation (System/, Menu/)
#   share/tiefmark/examples/       example profiles, drawings, import data and river
#   share/locale/        the translations of tiefmark
#   share/doc/tiefmark/  the user guide (where the desktop's F1 looks)
#   share/man/man1/, share/applications/, share/icons/  manual pages, the
#                        desktop entry and icon of the desktop host
# Then, unless DESTDIR is set (a package being staged), it does what an
# installer does for the installing user: `tiefmark register` records the
# installation folder and the host's installation key in the user's
# registry and `Veltrup D` registers the plug-in. The package does it for
# every user instead (packaging/debian/postinst).

foreach(lib cadhost_base cadhost_geom cadhost_text cadhost_db cadhost_registry cadhost_editor
            cadhost_gfx cadhost_gfx_qt cadhost_ui cadhost_ui_qt cadhost_desktop)
  if(TARGET ${lib})
    install(TARGETS ${lib} LIBRARY DESTINATION ${TIEFMARK_INSTALL_PRIVATEDIR})
  endif()
endforeach()
if(TARGET CHVTRinnwerk)
  install(TARGETS CHVTRinnwerk LIBRARY DESTINATION ${TIEFMARK_INSTALL_PRIVATEDIR})
endif()
if(TARGET Veltrup)
  install(TARGETS Veltrup RUNTIME DESTINATION ${TIEFMARK_INSTALL_PRIVATEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/Kaltor.ini DESTINATION ${TIEFMARK_INSTALL_PRIVATEDIR})
  # On PATH as a link: the registrar finds its folder through the link.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
  file(CREATE_LINK ../${TIEFMARK_INSTALL_PRIVATEDIR}/Veltrup ${CMAKE_BINARY_DIR}/install-links/Veltrup SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install-links/Veltrup DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/installation/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tiefmark/installation)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/profiles ${PROJECT_SOURCE_DIR}/examples/drawings
                  ${PROJECT_SOURCE_DIR}/examples/import
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tiefmark/examples
        PATTERN tools EXCLUDE)
if(EXISTS ${PROJECT_SOURCE_DIR}/examples/river)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/river DESTINATION ${CMAKE_INSTALL_DATADIR}/tiefmark/examples)
endif()

# The user guide with its pictures, where the desktop host's F1 opens it, and the
# English command reference.
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/benutzerhandbuch.md)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/benutzerhandbuch.md ${PROJECT_SOURCE_DIR}/docs/reference.md
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tiefmark)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tiefmark
          FILES_MATCHING PATTERN "*.png")
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tiefmark)
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
foreach(page tiefmark cadhost Veltrup)
  install(FILES ${CMAKE_BINARY_DIR}/package-doc/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${packaging}/cadhost.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/cadhost.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# (No return() here: that would end the whole install script, and the
# rules after it, for a package too.)
install(CODE [[
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    message(STATUS "Registry left alone (DESTDIR is set)")
  else()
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
  endif()
]])
