# What `cmake --install` puts where. Programs go to bin/; everything they load at run time
# lies in the private folder lib/tessoma, which the programs find from their own location
# (GetInstalledLibraryFolder in platform/os), so an installed tree can be moved. The virtual
# camera goes to lib/tessoma/gst-plugins, never into GStreamer's own plugin folder: it is
# loaded only when a program is given --virtual-camera.
set(TESSOMA_INSTALL_BINDIR bin)
set(TESSOMA_INSTALL_PRIVATEDIR lib/tessoma)
set(TESSOMA_INSTALL_DATADIR share)
set(TESSOMA_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

# Manual pages and the changelog are installed compressed, as Debian wants them (the run
# preset builds them too, so that its build folder installs and packages as it is).
find_program(TESSOMA_GZIP gzip REQUIRED)
set(TESSOMA_MAN_PAGES "")
foreach(page tessoma tessoma-cli tessoma-graph)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${TESSOMA_GZIP} -9n -c ${TESSOMA_DATA_DIR}/man/${page}.1 > ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    DEPENDS ${TESSOMA_DATA_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND TESSOMA_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
set(TESSOMA_PACKAGE_MAINTAINER "Tessoma maintainers <maintainers@tessoma.org>" CACHE STRING
  "Maintainer of the Debian package, also named in its changelog")
configure_file(${TESSOMA_DATA_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${TESSOMA_GZIP} -9n -c ${CMAKE_BINARY_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(tessoma_docs ALL DEPENDS ${TESSOMA_MAN_PAGES} ${CMAKE_BINARY_DIR}/doc/changelog.gz)

# tessoma_install_program(target [WINDOW]): the program, its manual page and, for a window
# program, its desktop entry.
function(tessoma_install_program target)
  cmake_parse_arguments(P "WINDOW" "" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${TESSOMA_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/man/${target}.1.gz DESTINATION ${TESSOMA_INSTALL_DATADIR}/man/man1)
  if(P_WINDOW)
    install(FILES ${TESSOMA_DATA_DIR}/${target}.desktop DESTINATION ${TESSOMA_INSTALL_DATADIR}/applications)
  endif()
endfunction()

tessoma_install_program(tessoma WINDOW)
tessoma_install_program(tessoma-cli)
tessoma_install_program(tessoma-graph WINDOW)

# Loaded at run time from the private folder: the virtual camera, and the component loader's
# DirectCOM.dll with the sample component. None of them is a library the dynamic linker
# looks for, so they stay out of lib/tessoma itself (a package would run ldconfig for it).
install(TARGETS gsttessomavcam LIBRARY DESTINATION ${TESSOMA_INSTALL_PRIVATEDIR}/gst-plugins)
install(TARGETS DirectCOM TessomaSample LIBRARY DESTINATION ${TESSOMA_INSTALL_PRIVATEDIR}/components)

install(FILES ${TESSOMA_DATA_DIR}/tessoma.svg DESTINATION ${TESSOMA_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TESSOMA_DATA_DIR}/org.tessoma.Tessoma.metainfo.xml DESTINATION ${TESSOMA_INSTALL_DATADIR}/metainfo)
install(FILES ${TESSOMA_DATA_DIR}/completion/tessoma-cli
        DESTINATION ${TESSOMA_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${TESSOMA_INSTALL_DATADIR}/doc/tessoma)
# >>> Missing: share/doc/tessoma/copyright, which needs the project's licence. <<<
