# The Debian package: `cpack -G DEB` in a build folder after building it (scripts/package does both).
# The files come from the install rules; Debian wants the copyright file and the changelog beside them.
include(GNUInstallDirs)

set(debianDocs ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
# Make, unlike Ninja, does not create an output's folder.
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
                   COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                   VERBATIM)
add_custom_target(quelvano_debian_changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${changelog} DESTINATION ${debianDocs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
# CPack's default keeps three parts of the version only.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quelvano maintainers <maintainers@users.noreply.c-seed-92dbd804.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "folder synchronisation jobs run with rsync")
# Debian's description lines stay under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Quelvano keeps up to 20 folder synchronisation jobs, each a source folder and
a destination folder, and a list of exclusion patterns. One button runs every
job in turn with rsync, each in its own terminal window, checks each job
afterwards with an rsync dry run, and logs every start and end with date and
time. quelvano --run runs the same jobs without a window, from cron for
example. The interface is in Portuguese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS rsync)
# The window runs each job in a terminal; --run needs none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "x-terminal-emulator | xterm")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
