// SPDX-License-Identifier: MIT
// Tavrin's benchmark: frame cost, start-up, input latency and memory of the
// real binary on a virtual display, each next to the same figure for two
// floors measured in the same run, the programs alternating: a window that
// only clears and swaps, and the required per-frame calls written inline.
//   tavrin-bench TAVRIN FLOOR REQUIRED SWAPCOUNT.so [--smoke] [--plots DIR]
//   tavrin-bench TAVRIN FLOOR REQUIRED SWAPCOUNT.so --gate
// --gate counts only the instructions per frame of Tavrin and of the
// required calls, and fails when Tavrin's are above kGateRatio times theirs.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "bench/BenchRig.h"
#include "bench/FrameRate.h"
#include "bench/Instructions.h"
#include "bench/Latency.h"
#include "bench/Memory.h"
#include "bench/Report.h"
#include "bench/Startup.h"

namespace {

// Tavrin's own structure may cost 2 % over the calls every frame must make.
constexpr double kGateRatio = 1.02;

struct Settings {
    int repeats = 5;
    double fpsSeconds = 3.0;
    int callgrindShort = 20;
    int callgrindLong = 120;
    int latencyEvents = 200;
    double growthSeconds = 30.0;
};

constexpr int kRequired = 1;
constexpr int kTavrin = Results::kTavrin;

// Start-up, frame rate and peak memory come from the same runs.
void startupAndFrames(BenchRig& rig, const Settings& settings, const Program& p, int which, Results& results) {
    const std::string stats = rig.scratchDir() + "/frames.stats";
    Running r = rig.launch(p, frameRecording(rig.swapcount(), stats));
    const double startup = startupMillis(rig, p, r);
    results.startupRuns[which].push_back(startup >= 0 ? startup : std::nan(""));
    if (startup < 0) {
        std::cerr << p.name << ": no first frame\n";
        return;
    }
    results.startupMs[which].values.push_back(startup);
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.fpsSeconds));
    results.peakMiB[which].values.push_back(peakResidentMiB(r.child->pid()));
    rig.close(r);
    FrameTimes frames;
    if (readFrameTimes(stats, frames)) {
        results.framesPerSecond[which].values.push_back(frames.perSecond);
        results.frameMs[which].insert(results.frameMs[which].end(), frames.frameMs.begin(), frames.frameMs.end());
    }
}

Results measure(BenchRig& rig, const Settings& settings, const Program (&programs)[Results::kPrograms]) {
    Results results;
    results.repeats = settings.repeats;
    results.callgrindRepeats = std::min(settings.repeats, 2);
    results.growthSeconds = settings.growthSeconds;
    for (int rep = 0; rep < settings.repeats; ++rep) {
        for (int which = 0; which < Results::kPrograms; ++which) {
            startupAndFrames(rig, settings, programs[which], which, results);
        }
    }
    for (int rep = 0; rep < results.callgrindRepeats; ++rep) {
        for (int which = 0; which < Results::kPrograms; ++which) {
            results.instructions[which].values.push_back(
                instructionsPerFrame(rig, programs[which], settings.callgrindShort, settings.callgrindLong,
                                     rep == 0 ? &results.profiles[which] : nullptr));
        }
    }
    measureLatency(rig, programs[kRequired], false, settings.latencyEvents, results.requiredLatency);
    measureLatency(rig, programs[kTavrin], true, settings.latencyEvents, results.tavrinLatency);
    for (int which = 0; which < Results::kPrograms; ++which) {
        residentGrowth(rig, programs[which], settings.growthSeconds, results.earlyMiB[which], results.lateMiB[which]);
    }
    return results;
}

// Instruction counts do not depend on the machine's load, so this can gate
// a change where a frame rate or a latency could not.
int gate(BenchRig& rig, const Settings& settings, const Program& required, const Program& tavrin) {
    const double floor = agreedInstructionsPerFrame(rig, required, settings.callgrindShort, settings.callgrindLong);
    const double ours = agreedInstructionsPerFrame(rig, tavrin, settings.callgrindShort, settings.callgrindLong);
    std::printf("instructions per frame (callgrind, frames %d to %d): required calls inline %.0f, Tavrin %.0f\n",
                settings.callgrindShort + 1, settings.callgrindLong, floor, ours);
    if (floor <= 0 || ours <= 0) {
        std::printf("gate: FAILED, a count is missing or no two measurements agree\n");
        return 1;
    }
    const double ratio = ours / floor;
    if (ratio > kGateRatio) {
        std::printf("gate: FAILED, Tavrin / required = %.4f, above the limit of %.2f\n", ratio, kGateRatio);
        return 1;
    }
    std::printf("gate: passed, Tavrin / required = %.4f, within the limit of %.2f\n", ratio, kGateRatio);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s TAVRIN FLOOR REQUIRED SWAPCOUNT.so [--smoke] [--plots DIR] | --gate\n",
                     argv[0]);
        return 2;
    }
    Settings settings;
    bool gating = false;
    std::string plots;
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--smoke") {
            settings = {1, 0.5, 3, 6, 5, 1.0};
        } else if (arg == "--gate") {
            gating = true;
        } else if (arg == "--plots" && i + 1 < argc) {
            plots = argv[++i];
        } else {
            std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    const Program programs[Results::kPrograms] = {
        {"floor", argv[2], {64, 64, 64}}, {"required", argv[3], {255, 0, 0}}, {"Tavrin", argv[1], {255, 0, 0}}};
    BenchRig rig(argv[4], argv[1]);
    if (!rig.ready()) {
        std::fprintf(stderr, "tavrin-bench: could not start a virtual display or make a scratch directory\n");
        return 1;
    }
    if (gating) {
        return gate(rig, settings, programs[kRequired], programs[kTavrin]);
    }
    const Results results = measure(rig, settings, programs);
    printReport(results);
    if (!plots.empty() && !writePlotData(results, plots)) {
        std::fprintf(stderr, "tavrin-bench: could not write the plot data into %s\n", plots.c_str());
        return 1;
    }
    return 0;
}
