// SPDX-License-Identifier: MIT
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/Stats.h"
#include "tools/ChildProcess.h"
#include "tools/Image.h"
#include "tools/WindowPixel.h"
#include "tools/XSession.h"
#include "tools/XvfbServer.h"

// One of the benchmarked programs.
struct Program {
    std::string name;
    std::string path;
    Rgb firstFrame;  // at screen::kInsidePolygonAtRest once a frame is on screen
};

// A benchmarked program while it runs.
struct Running {
    std::unique_ptr<ChildProcess> child;
    Window window = 0;
    Clock::time_point started;
};

// What every measurement shares: a private virtual display and a connection
// to it, a scratch directory of this run's own, and the swap counter that is
// preloaded into the programs.
class BenchRig {
public:
    BenchRig(std::string swapcountLibrary, const std::string& tavrinPath);
    ~BenchRig();
    BenchRig(const BenchRig&) = delete;
    BenchRig& operator=(const BenchRig&) = delete;

    bool ready() const { return server.running() && x.connected() && !scratch.empty(); }

    // Starts a program on the display, behind `wrapper` (valgrind, say).
    Running launch(const Program& p, std::vector<std::string> env, std::vector<std::string> wrapper = {});
    // Waits for the window and its first frame on screen; false if it never came.
    bool firstFrame(const Program& p, Running& r);
    // Closes the window as a window manager does, and waits until it is gone.
    void close(Running& r);

    const std::string& swapcount() const { return preload; }
    const std::string& scratchDir() const { return scratch; }
    // The directory of Tavrin's build, for naming our own objects readably.
    const std::string& buildDir() const { return build; }

    XvfbServer server;
    XSession x;

private:
    std::string preload;
    std::string build;
    std::string scratch;
};
