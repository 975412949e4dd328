// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

// A file for a viewer under test to write its report into, and what it has
// written since the last take(). A temporary file rather than memory: every
// C library has one.
class CapturedConsole {
public:
    CapturedConsole();
    ~CapturedConsole();

    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;

    std::FILE* file() const { return handle; }

    // The report written since the last call.
    std::string take();

private:
    std::FILE* handle;
    long taken = 0;
};
