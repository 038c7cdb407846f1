# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads flavour):
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DWS_HOST_BUILD_DIR=build
# The build-time tools run on the host and come from the native build in WS_HOST_BUILD_DIR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${WS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C and C++ runtimes and winpthreads linked in, so that it
# imports only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)

