# Where an installation puts things, and the rule each shipped program uses.
# On Linux: the prefix's bin, man1 and share/doc/tarvolin. For Windows, a
# folder to unpack anywhere: the programs, the README and the examples at
# its top, and no manual pages (Windows has no man).
include(GNUInstallDirs)
if(WIN32)
  set(TARVOLIN_BIN_DIR .)
  set(TARVOLIN_DOC_DIR .)
  set(TARVOLIN_STUDIO_DIR .)
else()
  set(TARVOLIN_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(TARVOLIN_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
  set(TARVOLIN_STUDIO_DIR ${CMAKE_INSTALL_DATADIR}/tarvolin/studio)
endif()

# The studio page comes from the studio's own build tree (emcmake cmake -S .
# -B build-web, see web/); an installation or package made before that tree
# is built goes without it.
set(TARVOLIN_STUDIO_PAGE ${PROJECT_SOURCE_DIR}/build-web/web/tarvolin-studio.html CACHE FILEPATH
    "The studio page to install: tarvolin-studio.html of the studio's build tree")
if(NOT EMSCRIPTEN)
  install(FILES ${TARVOLIN_STUDIO_PAGE} DESTINATION ${TARVOLIN_STUDIO_DIR} OPTIONAL)
endif()

# tarvolin_install_program(<target> <manual page>)
# Installs the program and its manual page, a roff source in which the build
# replaces @PROJECT_VERSION@ (name it <program>.1.in).
#
# Each shipped program has the C++ runtime linked in, as the Windows
# programs have (cmake/mingw-w64-x86_64.cmake): a whole build takes a few
# milliseconds, and loading and relocating the shared libstdc++ at every
# start took a tenth of them. Not under the sanitizers, whose runtime takes
# the place of parts of it.
function(tarvolin_install_program target page)
  install(TARGETS ${target} RUNTIME DESTINATION ${TARVOLIN_BIN_DIR})
  if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT TARVOLIN_SANITIZE AND NOT TARVOLIN_FUZZ
     AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(NOT WIN32)
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE "\\.in$" "" name ${name})
    configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/${name} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()
