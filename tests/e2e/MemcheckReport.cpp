// SPDX-License-Identifier: MIT
#include "tests/e2e/MemcheckReport.h"

#include <sstream>

namespace memcheck {

// Memcheck's report split into error records: a record starts at a line
// "==pid== <text>" after a blank "==pid== " line.
std::vector<std::string> errorRecords(const std::string& log) {
    std::vector<std::string> records;
    std::istringstream in(log);
    std::string line;
    std::string current;
    bool inSummary = false;
    while (std::getline(in, line)) {
        const auto body = line.find("== ");
        const std::string text = body == std::string::npos ? line : line.substr(body + 3);
        if (text.rfind("HEAP SUMMARY", 0) == 0 || text.rfind("LEAK SUMMARY", 0) == 0) {
            inSummary = text.rfind("LEAK", 0) == 0;
        }
        if (text.empty()) {
            if (!current.empty()) {
                records.push_back(current);
            }
            current.clear();
        } else if (!inSummary) {
            current += text + "\n";
        }
    }
    if (!current.empty()) {
        records.push_back(current);
    }
    return records;
}

// A record is Tavrin's when its innermost frame past the allocator and the
// C and C++ standard libraries is in Tavrin's sources: those libraries do
// what their caller asks, so an error inside them (printing an unset byte)
// is the caller's. Tavrin is built with debug information, so an unnamed
// frame there is the driver's or its generated code.
bool fromTavrin(const std::string& record) {
    static const char* const ours[] = {"SceneViewer.cpp", "MarkerShape.cpp", "FrameClock.cpp", "main.cpp"};
    static const char* const passThrough[] = {"vgpreload", "libstdc++.so", "libc.so", "libc++.so"};
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        const bool frame =
            line.find(" at 0x") != std::string::npos || line.find(" by 0x") != std::string::npos;
        if (!frame) {
            continue;
        }
        // Standard library code inlined into an unnamed frame is named by
        // its symbol only; its own frames name the library.
        bool skip = false;
        for (const char* lib : passThrough) {
            skip = skip || line.find(lib) != std::string::npos;
        }
        if (skip) {
            continue;
        }
        for (const char* file : ours) {
            if (line.find(std::string("(") + file + ":") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    return false;
}

}  // namespace memcheck
