// SPDX-License-Identifier: MIT
#include "bench/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

namespace {

// `s` must point to three Stats, in the order floor, required calls, Tavrin. The last two columns
// divide Tavrin's median by each of the others, with 0 where the divisor is not positive: medians
// of 50, 80 and 100 give 2.0000 and 1.2500.
void row(const std::string& name, const Stats* s, int digits) {
    const auto ratio = [](const Stats& a, const Stats& b) { return b.median() > 0 ? a.median() / b.median() : 0; };
    std::printf("| %s | %s | %s | %s | %.4f | %.4f |\n", name.c_str(), cell(s[0], digits).c_str(),
                cell(s[1], digits).c_str(), cell(s[2], digits).c_str(), ratio(s[2], s[0]), ratio(s[2], s[1]));
}

// Where two programs' instructions per frame differ, function by function.
void printDifference(const char* a, const Profile& pa, const char* b, const Profile& pb, int rows) {
    // Starting from a copy of pa keeps the functions that only pa has. One that only pb has is
    // created at 0 by the subscript below and comes out negative: f 100 minus f 60 and g 5 leaves
    // f 40 and g -5, 35 in all.
    Profile diff = pa;
    for (const auto& [name, cost] : pb) {
        diff[name] -= cost;
    }
    // A map stays ordered by its keys, so the entries are copied out to be ordered by size. The
    // absolute value lets large savings rank beside large costs, while the printed figure keeps
    // its sign.
    std::vector<std::pair<std::string, double>> sorted(diff.begin(), diff.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& l, const auto& r) { return std::abs(l.second) > std::abs(r.second); });
    double total = 0;
    // Summed over every function before the table is cut to `rows`, so the printed rows need not
    // add up to it.
    for (const auto& entry : sorted) {
        total += entry.second;
    }
    std::printf("\nInstructions per frame, %s minus %s: %.0f in all; the largest differences by function "
                "(self cost):\n\n| instructions per frame | function |\n|---:|---|\n",
                a, b, total);
    for (int i = 0; i < rows && i < static_cast<int>(sorted.size()); ++i) {
        std::printf("| %.1f | `%s` |\n", sorted[i].second, sorted[i].first.c_str());
    }
}

bool writeColumn(const std::string& path, const std::vector<double>& values) {
    std::ofstream out(path);
    for (double v : values) {
        out << v << '\n';
    }
    // A stream that failed to open ignores the writes and is still in its failed state here, so
    // that case gives false too.
    return static_cast<bool>(out);
}

}  // namespace

void printReport(const Results& r) {
    constexpr int t = Results::kTavrin;
    std::printf(
        "| figure | floor: clear + swap | required calls inline | Tavrin | Tavrin / floor | "
        "Tavrin / required |\n");
    std::printf("|---|---|---|---|---|---|\n");
    row("instructions per frame (callgrind)", r.instructions, 0);
    row("frames per second", r.framesPerSecond, 1);
    row("start-up: exec to first frame on screen, ms", r.startupMs, 1);
    row("peak resident memory, MiB", r.peakMiB, 2);
    // The two empty cells at the end stand where the other rows have their ratios, and keep this
    // row at six columns.
    std::printf(
        "| resident MiB, 1 s after the first frame / %.0f s later | %.2f / %.2f | %.2f / %.2f | "
        "%.2f / %.2f | | |\n",
        r.growthSeconds, r.earlyMiB[0], r.lateMiB[0], r.earlyMiB[1], r.lateMiB[1], r.earlyMiB[t], r.lateMiB[t]);
    std::printf("\nMedian [min–max] over %d runs (callgrind: %d), the programs alternating.\n", r.repeats,
                r.callgrindRepeats);
    const double fps = r.framesPerSecond[t].median();
    // Derived from the median frame rate, not from the recorded frame times: 500 frames per second
    // give 2.000 ms. Without a positive rate it is 0, which avoids a division by zero.
    const double frameMs = fps > 0 ? 1000.0 / fps : 0;
    std::printf("\n| input latency (%zu events each) | p50, ms | p99, ms | max, ms |\n",
                r.tavrinLatency.keyToLine.values.size());
    std::printf("|---|---|---|---|\n");
    // The pairs hold references to the Stats, so the sample vectors are not copied.
    for (const auto& [name, s] : {std::pair<const char*, const Stats&>{"required calls inline: key press to its KEY line",
                                                                       r.requiredLatency.keyToLine},
                                  {"Tavrin: key press to its KEY line", r.tavrinLatency.keyToLine},
                                  {"Tavrin: key press to the moved polygon on screen", r.tavrinLatency.keyToPixels},
                                  {"Tavrin: left press to its probe line", r.tavrinLatency.clickToLine}}) {
        std::printf("| %s | %.3f | %.3f | %.3f |\n", name, s.percentile(0.5), s.percentile(0.99), s.max());
    }
    std::printf("\nTavrin's median frame time: %.3f ms.\n", frameMs);
    // Tavrin's profile comes first in both calls, so a positive row is work that Tavrin does
    // beyond the other program.
    printDifference("Tavrin", r.profiles[t], "the clear-and-swap floor", r.profiles[0], 20);
    printDifference("Tavrin", r.profiles[t], "the required calls inline", r.profiles[1], 12);
}

bool writePlotData(const Results& r, const std::string& dir) {
    static const char* const files[Results::kPrograms] = {"floor", "required", "tavrin"};
    bool ok = true;
    for (int p = 0; p < Results::kPrograms; ++p) {
        // The write stands to the left of `&& ok`, so the remaining files are still written after
        // one has failed; the other way round, the first failure would skip them.
        ok = writeColumn(dir + "/frametimes-" + files[p] + ".dat", r.frameMs[p]) && ok;
    }
    ok = writeColumn(dir + "/keylatency-required.dat", r.requiredLatency.keyToLine.values) && ok;
    ok = writeColumn(dir + "/keylatency-tavrin.dat", r.tavrinLatency.keyToLine.values) && ok;
    // One row a run; a run that drew no frame is NaN, which gnuplot skips.
    std::ofstream startup(dir + "/startup.dat");
    startup << "# run floor required tavrin (ms)\n";
    // The floor's runs set the number of rows. A program with fewer gets NaN in the rows it lacks,
    // which keeps the columns aligned: with 3 floor runs and 2 of Tavrin, the third row ends in
    // NaN.
    for (std::size_t run = 0; run < r.startupRuns[0].size(); ++run) {
        startup << run + 1;
        for (const auto& runs : r.startupRuns) {
            startup << ' ' << (run < runs.size() ? runs[run] : std::nan(""));
        }
        startup << '\n';
    }
    return static_cast<bool>(startup) && ok;
}
