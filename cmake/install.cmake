# What `cmake --install` puts on a host's machine, and the Debian package
# that `make package` builds from it, so that a host needs no compiler.
#
#   bin/                                 tervikal, tervikal-show, emnesjekk, mkfont
#   share/tervikal/show/                 the shipped show, which the launcher plays
#   share/doc/tervikal/                  the README, the show's README and licences
#   share/applications/tervikal.desktop  starts the shipped show
#   share/icons/hicolor/scalable/apps/tervikal.svg

include(GNUInstallDirs)

set(show_dir ${CMAKE_INSTALL_DATADIR}/tervikal/show)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tervikal)

install(TARGETS tervikal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# mkfont is built only where FreeType is found.
foreach(tool emnesjekk mkfont)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The launcher carries the project's version, filled in here.
configure_file(tools/tervikal-show ${CMAKE_CURRENT_BINARY_DIR}/tervikal-show @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/tervikal-show DESTINATION ${CMAKE_INSTALL_BINDIR})

# Only the material a show reads, and its README: never an error.txt left
# behind by a run in data/. The globs are checked again at every build, so a
# file added to data/ is shipped without configuring anew.
set(src ${CMAKE_CURRENT_SOURCE_DIR})
file(GLOB show_files CONFIGURE_DEPENDS
  ${src}/data/*.bmp ${src}/data/*.wav ${src}/data/emner.txt ${src}/data/README.md)
install(FILES ${show_files} DESTINATION ${show_dir})

file(GLOB readme CONFIGURE_DEPENDS ${src}/README.md)
# The show's README says where its material comes from and carries the
# font's licence note; beside the main README it needs a name of its own.
file(GLOB show_readme CONFIGURE_DEPENDS ${src}/data/README.md)
file(GLOB licences CONFIGURE_DEPENDS
  ${src}/LICENSE* ${src}/LICENCE* ${src}/COPYING*
  ${src}/data/LICENSE* ${src}/data/LICENCE* ${src}/data/COPYING*)
if(readme OR licences)
  install(FILES ${readme} ${licences} DESTINATION ${doc_dir})
endif()
if(show_readme)
  install(FILES ${show_readme} DESTINATION ${doc_dir} RENAME README.show.md)
endif()

install(FILES tools/desktop/tervikal.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES tools/desktop/tervikal.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The package. Its dependencies are named here rather than found by
# dpkg-shlibdeps, which needs dpkg-dev on the build machine: the runtime
# packages of the libraries the programs link, with the lowest versions
# dpkg-shlibdeps finds for them on Debian 12.
set(TERVIKAL_MAINTAINER "Tervikal maintainers <maintainers@users.noreply.c-seed-c7ceadac.example>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME tervikal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tervikal")
set(CPACK_PACKAGE_CONTACT ${TERVIKAL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "answer board for a quiz show, played on a monitor or projector")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TERVIKAL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The host marks three participants among the competitor pictures and then
plays a fixed sequence of boards: a first round of sixteen answer boxes,
three middle rounds around the participants' pictures and a final. Each
click on a box uncovers a correct or a wrong answer, with its sound.
.
tervikal-show starts the shipped show, or a show folder of your own, after
checking that the folder is complete and that its topic file is sound;
tervikal-show --new makes a show folder to edit. emnesjekk checks a topic
file and draws previews of its boards; mkfont renders a TrueType font into
the game's font sheet.")
set(tervikal_depends
  "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libsdl1.2debian (>= 1.2.15), libsdl-mixer1.2 (>= 1.2.12)")
if(TARGET mkfont)
  string(APPEND tervikal_depends ", libfreetype6 (>= 2.2.1)")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${tervikal_depends})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_GENERATOR DEB)
# cpack packs what is built (make package builds first) rather than building
# the whole tree again itself, so the package test never runs a build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
