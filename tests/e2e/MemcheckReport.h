// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Reading memcheck's log of a run of the real binary.
namespace memcheck {

// The log's error and leak records, one string each, without the pid.
std::vector<std::string> errorRecords(const std::string& log);
// Whether a record is Tavrin's own: its innermost frame past the allocator
// and the C and C++ standard libraries is in Tavrin's sources.
bool fromTavrin(const std::string& record);

}  // namespace memcheck
