// SPDX-License-Identifier: MIT
#include "bench/Instructions.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Self cost of every function in a callgrind profile.
Profile annotate(const std::string& file, const std::string& buildDir) {
    Profile profile;
    ChildProcess tool({"/usr/bin/callgrind_annotate", "--auto=no", "--threshold=100", file});
    while (auto l = tool.readLine(60s)) {
        const auto percent = l->find("%)  ");
        // Only a line with a percentage before its name counts as a function's row. The totals row
        // has one too, and would add the whole sum as if it were a function.
        if (percent == std::string::npos || l->find("PROGRAM TOTALS") != std::string::npos) {
            continue;
        }
        std::string digits;
        // The count stands before the first bracket with separators between its thousands, so only
        // its digits are kept: "1,234,567 (12.3%)  f" gives 1234567.
        for (char c : l->substr(0, l->find('('))) {
            if (c >= '0' && c <= '9') {
                digits += c;
            }
        }
        if (!digits.empty()) {
            // The 4 skips the "%)  " found above. Costs are added rather than assigned because
            // shortening can make two entries equal, such as the same function in libraries of one
            // file name from two directories.
            profile[shortObject(l->substr(percent + 4), buildDir)] += std::stod(digits);
        }
    }
    tool.wait(60s);
    return profile;
}

}  // namespace

std::string shortObject(const std::string& entry, const std::string& buildDir) {
    // Searched from the end, so that a bracket earlier in the function's own name is not taken for
    // the start of the object. An entry without an object comes back unchanged.
    const auto open = entry.rfind(" [");
    if (open == std::string::npos || entry.back() != ']') {
        return entry;
    }
    // The 3 leaves out " [" and "]": for "f [/b/x]", of size 8 with open at 1, this takes 4
    // characters from position 3, "/b/x". With "/b" as buildDir the result is "f [x]".
    const std::string path = entry.substr(open + 2, entry.size() - open - 3);
    std::string shown = std::filesystem::path(path).filename().string();
    // The added slash keeps a sibling directory such as "/build2" from matching "/build".
    if (path.rfind(buildDir + "/", 0) == 0) {
        shown = path.substr(buildDir.size() + 1);
    }
    return entry.substr(0, open) + " [" + shown + "]";
}

double instructionsPerFrame(BenchRig& rig, const Program& p, int shortFrames, int longFrames, Profile* perFrame) {
    const std::string out = rig.scratchDir() + "/callgrind.out";
    // Counting starts switched off, and the preloaded counter is given both swap numbers.
    // LP_NUM_THREADS=0 makes llvmpipe rasterise in the calling thread instead of in workers.
    Running r = rig.launch(p,
                           {"LD_PRELOAD=" + rig.swapcount(), "TAVRIN_BENCH_FRAMES=" + std::to_string(longFrames),
                            "TAVRIN_BENCH_COUNT_FROM=" + std::to_string(shortFrames), "LP_NUM_THREADS=0"},
                           {"/usr/bin/valgrind", "--tool=callgrind", "--instr-atstart=no",
                            "--callgrind-out-file=" + out});
    if (!r.child->wait(600s)) {
        std::cerr << p.name << ": callgrind run did not end\n";
        r.child->kill(SIGKILL);
        return 0;
    }
    // With instrumentation stopped before exit, "summary:" says 0 and
    // "totals:" holds what was counted.
    double total = 0;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("totals:", 0) == 0) {
            total = std::stod(line.substr(7));
        }
    }
    const double span = static_cast<double>(longFrames - shortFrames);
    if (perFrame != nullptr && total > 0) {
        // The profile must be annotated before the file is removed below. It covers the same
        // frames as the total, so the same span divides it.
        for (const auto& [name, cost] : annotate(out, rig.buildDir())) {
            (*perFrame)[name] = cost / span;
        }
    }
    std::remove(out.c_str());
    if (total <= 0) {
        std::cerr << p.name << ": callgrind counted nothing\n";
        return 0;
    }
    return total / span;
}

double agreedInstructionsPerFrame(BenchRig& rig, const Program& p, int shortFrames, int longFrames) {
    // Now and then llvmpipe does work once in one of the two runs and not in
    // the other (a compile, seen as a million instructions per frame too few),
    // so a count stands only when another measurement agrees with it.
    std::vector<double> counts;
    // Each count is compared with all the earlier ones, not just the last: after 5,000,000 and
    // 4,000,000, a third count of 5,001,000 agrees with the first, since 1,000 is within 5,001,
    // and 5,000,000 is returned.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double count = instructionsPerFrame(rig, p, shortFrames, longFrames, nullptr);
        std::printf("  %s: %.0f instructions per frame\n", p.name.c_str(), count);
        if (count <= 0) {
            return 0;
        }
        for (double earlier : counts) {
            if (std::abs(count - earlier) <= 1e-3 * std::max(count, earlier)) {
                return std::min(count, earlier);
            }
        }
        counts.push_back(count);
    }
    std::printf("  %s: no two of %zu measurements agree within 0.1 %%\n", p.name.c_str(), counts.size());
    return 0;
}
