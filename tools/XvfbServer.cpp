// SPDX-License-Identifier: MIT
#include "tools/XvfbServer.h"

#include <signal.h>

#include <chrono>
#include <sstream>

// Starts the server as a child process and waits for the display number it prints; a failure
// leaves the display name empty and a reason in its place.
XvfbServer::XvfbServer() {
    // -displayfd 1: the server writes its display number to its stdout.
    std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", "1"};
    std::istringstream arguments(TAVRIN_XVFB_ARGUMENTS);
    for (std::string word; arguments >> word;) {
        argv.push_back(word);
    }
    server = std::make_unique<ChildProcess>(argv);
    if (!server->started()) {
        why = "could not start /usr/bin/Xvfb";
        return;
    }
    const auto number = server->readLine(std::chrono::seconds(60));
    if (!number || number->empty()) {
        why = "Xvfb gave no display number: " + server->errors();
        return;
    }
    // A line of "99" becomes ":99", the form XOpenDisplay takes.
    displayName = ":" + *number;
}

void XvfbServer::kill() {
    server->kill(SIGKILL);
    // Gives the process up to ten seconds to end before returning.
    server->wait(std::chrono::seconds(10));
}
