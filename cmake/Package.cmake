# Packages made by cpack from the installation: a Debian package on Linux
# (cpack -G DEB), a ZIP archive for Windows (cpack -G ZIP in the cross build).
set(CPACK_PACKAGE_NAME tarvolin)
set(CPACK_PACKAGE_VENDOR "Tarvolin developers")
set(CPACK_PACKAGE_CONTACT "Tarvolin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Atari 8-bit menu cartridge builder for up to 26 programs")
set(CPACK_PACKAGE_DESCRIPTION
  "tarvolin puts up to 26 Atari XL/XE binary-load programs (XEX files) on one
1 MB bank-switched cartridge image (CAR type 42) with a menu that shows a
logo and the titles and loads the program chosen. tarvolin-check checks such
a cartridge before it is flashed, running every entry on a test machine.")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
  # The library versions the programs need, read from the programs by
  # dpkg-shlibdeps (dpkg-dev); without it, the libraries by name.
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
  endif()
endif()
include(CPack)
