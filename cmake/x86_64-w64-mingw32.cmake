# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, g++-mingw-w64-x86-64-posix), against the freeglut built for it
# under TAVRIN_WINDOWS_PREFIX (bash scripts/ci/windows-test.sh builds it from
# Debian's source package). Programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Also read in try-compile projects, which see the environment but not the cache.
if(NOT TAVRIN_WINDOWS_PREFIX)
  set(TAVRIN_WINDOWS_PREFIX "$ENV{TAVRIN_WINDOWS_PREFIX}")
endif()
set(ENV{TAVRIN_WINDOWS_PREFIX} "${TAVRIN_WINDOWS_PREFIX}")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TAVRIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
