// SPDX-License-Identifier: MIT
#pragma once

#include "bench/BenchRig.h"

// Input latency samples, milliseconds each.
struct LatencySamples {
    Stats keyToLine;    // key press to its KEY line on the console
    Stats keyToPixels;  // key press to the moved polygon on screen (Tavrin only)
    Stats clickToLine;  // left press to its probe line (Tavrin only)
};

// `events` key presses, alternating l and j, and for Tavrin as many left
// presses; each timed from the moment the press has reached the server.
void measureLatency(BenchRig& rig, const Program& p, bool tavrin, int events, LatencySamples& out);
