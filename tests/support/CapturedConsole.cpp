// SPDX-License-Identifier: MIT
#include "tests/support/CapturedConsole.h"

#include <cerrno>
#include <system_error>

// Keeps one temporary file that a viewer writes into and take() reads back, with `taken` holding
// the offset where the previous call stopped reading.
CapturedConsole::CapturedConsole() : handle(std::tmpfile()) {
    if (handle == nullptr) {
        throw std::system_error(errno, std::generic_category(), "no temporary file for the viewer's console");
    }
}

CapturedConsole::~CapturedConsole() { std::fclose(handle); }

std::string CapturedConsole::take() {
    std::string text;
    // A stream that was written must be flushed or positioned before it is read.
    if (std::fflush(handle) != 0 || std::fseek(handle, taken, SEEK_SET) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot read the viewer's console back");
    }
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, handle)) > 0;) {
        text.append(chunk, got);
    }
    taken = std::ftell(handle);
    // Clears the end-of-file state the loop ran into and puts the next write after everything
    // already there.
    std::fseek(handle, 0, SEEK_END);
    return text;
}
