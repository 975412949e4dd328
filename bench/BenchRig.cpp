// SPDX-License-Identifier: MIT
#include "bench/BenchRig.h"

#include <signal.h>
#include <stdlib.h>

#include <filesystem>

#include "tools/Wait.h"

using namespace std::chrono_literals;

BenchRig::BenchRig(std::string swapcountLibrary, const std::string& tavrinPath)
    : x(server.running() ? server.display().c_str() : ":nonexistent"),
      preload(std::move(swapcountLibrary)),
      build(std::filesystem::canonical(tavrinPath).parent_path().string()) {
    // Scratch files of this run only: others may share the temporary
    // directory, and may be running the benchmark too.
    std::string dir = (std::filesystem::temp_directory_path() / "tavrin-bench.XXXXXX").string();
    if (mkdtemp(dir.data()) != nullptr) {
        scratch = dir;
    }
}

BenchRig::~BenchRig() {
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
}

Running BenchRig::launch(const Program& p, std::vector<std::string> env, std::vector<std::string> wrapper) {
    Running r;
    env.push_back("DISPLAY=" + server.display());
    wrapper.push_back(p.path);
    r.started = Clock::now();
    r.child = std::make_unique<ChildProcess>(wrapper, env);
    return r;
}

bool BenchRig::firstFrame(const Program& p, Running& r) {
    const auto deadline = Clock::now() + 120s;
    r.window = x.settledWindow("Tavrin", 120s);
    const screen::WindowPixel at = screen::kInsidePolygonAtRest;
    // Looked at often: the time to the first frame is what is measured.
    return r.window != 0 && waitUntil([&] { return x.screenPixel(r.window, at.x, at.y) == p.firstFrame; },
                                      deadline - Clock::now(), 1ms);
}

void BenchRig::close(Running& r) {
    x.requestClose(r.window);
    if (!r.child->wait(60s)) {
        r.child->kill(SIGKILL);
        r.child->wait(10s);
    }
    // The next window must not be mistaken for this one.
    waitUntil([&] { return x.findWindow("Tavrin", 0ms) == 0; }, 60s, 1ms);
}
