// SPDX-License-Identifier: MIT
#include "tools/XvfbServer.h"

#include <signal.h>

#include <chrono>

XvfbServer::XvfbServer(const std::string& screen) {
    // -displayfd 1: the server writes its display number to its stdout.
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten",
                                 "tcp", "-noreset", "+extension", "XTEST"});
    if (!server->started()) {
        why = "could not start /usr/bin/Xvfb";
        return;
    }
    const auto number = server->readLine(std::chrono::seconds(60));
    if (!number || number->empty()) {
        why = "Xvfb gave no display number: " + server->errors();
        return;
    }
    displayName = ":" + *number;
}

void XvfbServer::kill() {
    server->kill(SIGKILL);
    server->wait(std::chrono::seconds(10));
}
