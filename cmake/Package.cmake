# The Debian package, made by CPack from the installation above:
#   cpack --config <build>/CPackConfig.cmake -B out    (./run package does it)
# It installs into /usr; its maintainer scripts (packaging/debian) write the
# machine's registry for every user on installing and take it back on
# removal, and leave the users' registries and drawings alone.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tiefmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_FILE_NAME "tiefmark_${PROJECT_VERSION}_amd64")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hydraulic cross-section profiles for CAD drawings")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tiefmark turns a plain-text hydraulic cross-section (stations and heights of
terrain and water levels) into a finished CAD drawing in DXF: exaggerated
profile lines, label band, reference plane, height bar and title block.
.
The package holds the plug-in CHVTRinnwerk.arx, the embedded CAD host cadhost
(desktop window or headless), the command line tiefmark, the registrar
Veltrup, the plug-in's installation folder, example profiles and the German
user guide.")
set(CPACK_PACKAGE_CONTACT "Tiefmark maintainers <tiefmark@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# Dependencies from the programs' libraries (dpkg-shlibdeps finds the private
# ones through their $ORIGIN run paths).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts for the text metrics and the drawings' texts; the host's German Qt texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Files and folders as Debian wants them, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What Debian asks of every package: the copyright and a compressed changelog.
set(doc_staging ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${doc_staging})
add_custom_command(OUTPUT ${doc_staging}/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${doc_staging}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set(manuals)
foreach(page tiefmark cadhost Veltrup)
  add_custom_command(OUTPUT ${doc_staging}/${page}.1.gz
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 > ${doc_staging}/${page}.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1)
  list(APPEND manuals ${doc_staging}/${page}.1.gz)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${doc_staging}/changelog.gz ${manuals})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${doc_staging}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tiefmark)

include(CPack)
