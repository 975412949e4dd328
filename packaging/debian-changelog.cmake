# SPDX-License-Identifier: MIT
# debian/changelog is CHANGELOG.md in Debian's format, revision 1 of each
# version, signed by debian/control's Maintainer. The source package needs
# it committed; this checks that it still agrees, or with -DWRITE=ON
# writes it again.
#   cmake [-DWRITE=ON] -P packaging/debian-changelog.cmake
get_filename_component(_top ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(STRINGS ${_top}/CMakeLists.txt _project REGEX "^project\\(Tavrin VERSION [^ ]+")
string(REGEX MATCH "VERSION ([^ ]+)" _ "${_project}")
set(PROJECT_VERSION ${CMAKE_MATCH_1})
file(STRINGS ${_top}/debian/control _maintainer REGEX "^Maintainer: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Maintainer: " "" TAVRIN_MAINTAINER "${_maintainer}")
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
string(RANDOM _tag)
set(_expected ${CMAKE_CURRENT_BINARY_DIR}/debian-changelog.${_tag})
tavrin_debian_changelog(${_top}/CHANGELOG.md ${_expected} 1)
if(WRITE)
  file(RENAME ${_expected} ${_top}/debian/changelog)
  message(STATUS "wrote debian/changelog from CHANGELOG.md")
  return()
endif()
file(READ ${_expected} _want)
file(REMOVE ${_expected})
file(READ ${_top}/debian/changelog _have)
if(NOT _have STREQUAL _want)
  message(FATAL_ERROR "debian/changelog does not agree with CHANGELOG.md and debian/control's Maintainer; "
                      "what it should be:\n${_want}\n"
                      "write it with: cmake -DWRITE=ON -P packaging/debian-changelog.cmake")
endif()
message(STATUS "debian/changelog agrees with CHANGELOG.md: version ${PROJECT_VERSION}-1")
