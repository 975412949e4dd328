# SPDX-License-Identifier: MIT
# Flags of a release: Debian's hardening (stack protector, stack clash
# protection, control-flow protection, fortify, format security, relro,
# bind now, PIE) and file paths written relative to the source tree, so
# that two builds from different folders give the same bytes.
# dpkg-buildflags gives them where it runs; elsewhere they are written out
# here.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  # Its file-prefix map names the folder in a flag string, which a space in
  # the folder's name would split: the map is added below as one option.
  set(_env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath")
  if(CMAKE_CROSSCOMPILING)
    list(APPEND _env DEB_HOST_ARCH=${TAVRIN_DEB_ARCH})
  endif()
  foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_env} ${DPKG_BUILDFLAGS} --get ${_kind}
                    OUTPUT_VARIABLE _${_kind} OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${_kind} failed")
    endif()
  endforeach()
  message(STATUS "Release flags from dpkg-buildflags (hardening=+all)")
else()
  set(_CPPFLAGS "-D_FORTIFY_SOURCE=2")
  set(_CXXFLAGS "-g -O2 -fstack-protector-strong -Wformat -Werror=format-security")
  set(_LDFLAGS "-Wl,-z,relro -Wl,-z,now")
  message(STATUS "Release flags written in CMake (no dpkg-buildflags here)")
endif()
# Stack clash and control-flow protection, which Debian's newer dpkg adds
# by itself, wherever the compiler has them.
include(CheckCXXCompilerFlag)
foreach(_flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "TAVRIN_HAS${_flag}" _has)
  check_cxx_compiler_flag(${_flag} ${_has})
  if(${_has} AND NOT " ${_CXXFLAGS} " MATCHES " ${_flag}")
    string(APPEND _CXXFLAGS " ${_flag}")
  endif()
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${_CPPFLAGS} ${_CXXFLAGS}")
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${_LDFLAGS}")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
