# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-windows -j8
#
# The programs come out as static .exe files that import no DLL beyond
# Windows' own. ca65 and ld65 run on the host as in any build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers of the POSIX thread model, which has std::thread (through
# winpthreads, linked in statically below).
set(TARVOLIN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVOLIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVOLIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVOLIN_MINGW}-windres)

# Libraries and headers from the MinGW tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVOLIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and the threads library linked into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
