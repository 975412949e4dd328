// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "tools/ChildProcess.h"

// A private virtual X server for one test: it picks a free display number
// itself, so tests can run side by side, and it is stopped on destruction.
class XvfbServer {
public:
    XvfbServer();

    bool running() const { return !displayName.empty(); }
    const std::string& display() const { return displayName; }
    // Why it failed to start, when it did.
    const std::string& failure() const { return why; }
    // Ends the server at once, as a crash or a lost connection would.
    void kill();

private:
    std::unique_ptr<ChildProcess> server;
    std::string displayName;
    std::string why;
};
