// SPDX-License-Identifier: MIT
#include "bench/Latency.h"

#include <X11/keysym.h>

#include <iostream>

#include "tools/Wait.h"

using namespace std::chrono_literals;

// Sends one press at a time and waits for its answer before the release, so that samples do not
// overlap. Without a first frame, `out` is left as it was.
void measureLatency(BenchRig& rig, const Program& p, bool tavrin, int events, LatencySamples& out) {
    Running r = rig.launch(p, {});
    if (!rig.firstFrame(p, r)) {
        return;
    }
    XSession& x = rig.x;
    // Local (78, 30) is inside the polygon and (88, 30) outside, so
    // world (88, 30) turns red after l and black after j.
    const screen::WindowPixel at = screen::atRest(88, 30);
    x.focus(r.window);
    // Lines printed before the first press are dropped, so that the first one read in the loop
    // answers that press.
    while (r.child->readLine(0ms)) {
    }
    for (int i = 0; i < events; ++i) {
        // Even rounds press l and odd ones j, so the polygon goes back and forth and the awaited
        // colour differs from the one the previous round left.
        const bool right = i % 2 == 0;
        const Rgb want = right ? Rgb{255, 0, 0} : Rgb{0, 0, 0};
        const auto t0 = Clock::now();
        x.key(right ? XK_l : XK_j, true);
        const auto line = r.child->readLine(30s);
        out.keyToLine.values.push_back(millisSince(t0));
        if (!line || line->rfind("KEY ", 0) != 0) {
            std::cerr << "no KEY line\n";
            break;
        }
        if (tavrin) {
            // Looked at every millisecond: a fraction of the figure.
            waitUntil([&] { return x.screenPixel(r.window, at.x, at.y) == want; }, 30s, 1ms);
            // Measured from the same t0 as the console line, so this figure includes the wait for
            // that line.
            out.keyToPixels.values.push_back(millisSince(t0));
        }
        x.key(right ? XK_l : XK_j, false);
        // The release's line is taken here, or the next round would read it as the answer to its
        // press.
        r.child->readLine(30s);
    }
    x.pointerTo(r.window, 100, 50);
    for (int i = 0; tavrin && i < events; ++i) {
        const auto t0 = Clock::now();
        x.button(1, true);
        const auto line = r.child->readLine(30s);
        out.clickToLine.values.push_back(millisSince(t0));
        x.button(1, false);
        if (!line || line->rfind(" mousePos", 0) != 0) {
            std::cerr << "no probe line\n";
            break;
        }
    }
    rig.close(r);
}
