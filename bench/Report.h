// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "bench/Instructions.h"
#include "bench/Latency.h"
#include "bench/Stats.h"

// Every figure of one benchmark run, for the three programs in the order
// they alternate: the clear-and-swap floor, the required calls, Tavrin.
struct Results {
    static constexpr int kPrograms = 3;
    static constexpr int kTavrin = 2;

    int repeats = 0;
    int callgrindRepeats = 0;
    double growthSeconds = 0;

    Stats instructions[kPrograms];
    Stats framesPerSecond[kPrograms];
    Stats startupMs[kPrograms];
    std::vector<double> startupRuns[kPrograms];  // run by run; NaN where no frame came
    Stats peakMiB[kPrograms];
    std::vector<double> frameMs[kPrograms];  // every frame of every run
    double earlyMiB[kPrograms] = {};
    double lateMiB[kPrograms] = {};
    LatencySamples requiredLatency;
    LatencySamples tavrinLatency;
    Profile profiles[kPrograms];
};

// The tables, as Markdown on stdout.
void printReport(const Results& r);

// The samples behind the plots, as gnuplot data files in `dir`; false if
// one could not be written.
bool writePlotData(const Results& r, const std::string& dir);
