# Cross-builds the Windows console program on Debian with MinGW-w64, and runs what it builds
# (tests, test discovery) under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers give C++ threads through winpthread, which GoogleTest needs.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The source tree's path, which holds the build trees and the Windows dependencies' sources, stays
# out of every object, so that two builds in different folders give the same program; quoted, since
# the path may have a space.
get_filename_component(tessaravine_source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
string(APPEND CMAKE_C_FLAGS_INIT " \"-ffile-prefix-map=${tessaravine_source_dir}=.\"")
string(APPEND CMAKE_CXX_FLAGS_INIT " \"-ffile-prefix-map=${tessaravine_source_dir}=.\"")

# Libraries and packages come from the MinGW sysroot and from the Windows dependencies built into
# the build tree; programs (the loader generator) from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in, so the program needs no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs run under Wine, with a Wine prefix of the build tree's own. Tests are listed when
# ctest runs, not at build time, so the build itself never starts Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_run.sh)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
