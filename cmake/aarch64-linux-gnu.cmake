# SPDX-License-Identifier: MIT
# Cross-builds for arm64 with Debian's cross compiler (g++-aarch64-linux-gnu)
# against Debian's arm64 packages unpacked under TAVRIN_ARM64_ROOT. The
# compiler keeps its own C and C++ runtime; the unpacked root gives every
# other library, and runs the programs under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Also read in try-compile projects, which see the environment but not the cache.
if(NOT TAVRIN_ARM64_ROOT)
  set(TAVRIN_ARM64_ROOT "$ENV{TAVRIN_ARM64_ROOT}")
endif()
if(NOT IS_DIRECTORY "${TAVRIN_ARM64_ROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "TAVRIN_ARM64_ROOT must name unpacked arm64 packages (bash scripts/ci/arm64-test.sh makes them)")
endif()
set(ENV{TAVRIN_ARM64_ROOT} "${TAVRIN_ARM64_ROOT}")

set(CMAKE_FIND_ROOT_PATH "${TAVRIN_ARM64_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries' own dependencies, found where they were unpacked.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${TAVRIN_ARM64_ROOT}/usr/lib/aarch64-linux-gnu -Wl,-rpath-link,${TAVRIN_ARM64_ROOT}/lib/aarch64-linux-gnu")
# No run path, in the build tree or installed: the libraries are where an
# arm64 machine has them, which qemu's -L maps into the root. A build-tree
# run path to the root would be blanked at install, leaving NULs as long as
# the root's path in the packaged binary.
set(CMAKE_SKIP_RPATH ON)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${TAVRIN_ARM64_ROOT}")
