// SPDX-License-Identifier: MIT
#include "bench/Startup.h"

// Reads the clock once firstFrame succeeds, counting from r.started.
double startupMillis(BenchRig& rig, const Program& p, Running& r) {
    if (!rig.firstFrame(p, r)) {
        return -1;
    }
    return millisSince(r.started);
}
