# SPDX-License-Identifier: MIT
# Every date in a release is the release's own: SOURCE_DATE_EPOCH, which is
# the last commit's time unless the builder sets it. A source archive has no
# history, so git archive writes that time into packaging/source-date; a
# checkout on a machine without git takes noon of the newest changelog
# entry's date.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT _epoch MATCHES "^[0-9]+$")
    file(READ ${PROJECT_SOURCE_DIR}/packaging/source-date _epoch)
    string(STRIP "${_epoch}" _epoch)
  endif()
  if(NOT _epoch MATCHES "^[0-9]+$")
    file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md _entry REGEX "^## [^ ]+ \\([0-9]+-[0-9]+-[0-9]+\\)$" LIMIT_COUNT 1)
    if(_entry MATCHES "\\(([0-9]+-[0-9]+-[0-9]+)\\)")
      execute_process(COMMAND date -u -d "${CMAKE_MATCH_1} 12:00" +%s
                      OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
      message(STATUS "No git history here: dates are those of CHANGELOG.md's newest entry, ${CMAKE_MATCH_1}")
    endif()
  endif()
  if(NOT _epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no release date: set SOURCE_DATE_EPOCH, or build from a git checkout or a source archive")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
endif()
set(TAVRIN_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
# For what is packed outside CMake (the Windows zip): the same date.
file(WRITE ${CMAKE_BINARY_DIR}/source-date-epoch "${TAVRIN_SOURCE_DATE_EPOCH}\n")
