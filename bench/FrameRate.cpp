// SPDX-License-Identifier: MIT
#include "bench/FrameRate.h"

#include <cstdio>
#include <fstream>

// Prepares a run to be recorded and reads its record back afterwards; both functions must be given
// the same statsFile.
std::vector<std::string> frameRecording(const std::string& swapcount, const std::string& statsFile) {
    return {"LD_PRELOAD=" + swapcount, "TAVRIN_BENCH_STATS=" + statsFile};
}

bool readFrameTimes(const std::string& statsFile, FrameTimes& out) {
    std::ifstream in(statsFile);
    long frames = 0;
    double span = 0;
    const bool ok = static_cast<bool>(in >> frames >> span) && frames > 1 && span > 0;
    if (ok) {
        // Swaps bound one interval fewer than their number: 101 swaps over 2 s give 50 per second.
        out.perSecond = static_cast<double>(frames - 1) / span;
        for (double ms = 0; in >> ms;) {
            // Appended without clearing, so one FrameTimes passed to several calls gathers all
            // their intervals.
            out.frameMs.push_back(ms);
        }
    }
    // Removed even when rejected, so that a later read cannot pick up this run's record.
    std::remove(statsFile.c_str());
    return ok;
}
