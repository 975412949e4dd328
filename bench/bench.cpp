// Tavrin's benchmark: frame cost, start-up, input latency and memory of the
// real binary on a virtual display, each next to the same figure for two
// floors measured in the same run, the programs alternating: a window that
// only clears and swaps, and the required per-frame calls written inline.
//   tavrin-bench TAVRIN FLOOR REQUIRED SWAPCOUNT.so [--smoke]

#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/ChildProcess.h"
#include "tools/XSession.h"
#include "tools/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Launches three programs in turn on a virtual display, measures them from outside and prints the
// results as Markdown tables. main checks the arguments and builds a Bench, which owns the
// display, the X connection and a scratch directory; run() may be called once ready() holds.
// Start-up, latency and memory growth follow one path: launch, wait for the first frame, sample,
// close. The callgrind runs instead let the preloaded library end the program after a set number
// of frames. Samples gather in Stats and function costs in Profile, in arrays indexed by the fixed
// order floor, required, Tavrin.
struct Settings {
    int repeats = 5;
    double fpsSeconds = 3.0;
    int callgrindShort = 20;
    int callgrindLong = 120;
    int latencyEvents = 200;
    double growthSeconds = 30.0;
};

struct Program {
    std::string name;
    std::string path;
    Rgb firstFrame;  // at window pixel (675, 274) once a frame is on screen
};

// Function name → instructions (per frame, once differenced).
using Profile = std::map<std::string, double>;

double millisSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Stats {
    std::vector<double> values;
    // An even count gives the upper of the two middle values, so with two callgrind runs the
    // median is the larger one.
    double median() const {
        auto v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double percentile(double p) const {
        auto v = values;
        std::sort(v.begin(), v.end());
        // With 200 samples, p = 0.99 picks index 198, the second largest; std::min keeps p = 1
        // inside the vector.
        return v.empty()
                   ? 0
                   : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

std::string cell(const Stats& s, int digits) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f [%.*f–%.*f]", digits, s.median(), digits, s.min(), digits,
                  s.max());
    return text;
}

// Scans the process's status file word by word, so name must carry its colon, as in "VmRSS:".
// Returns the number after it, in kB, or -1 when the file cannot be read or lacks the field.
long statusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (in >> field) {
        if (field == name) {
            long kib = -1;
            in >> kib;
            return kib;
        }
    }
    return -1;
}

// A function's object as callgrind names it, "[/abs/path/lib.so.1]", made
// readable on any machine: relative to the build directory for our own
// programs, the file name alone for the system's libraries.
std::string shortObject(const std::string& entry, const std::string& buildDir) {
    // Searching from the end leaves an earlier bracket inside the function's name alone.
    const auto open = entry.rfind(" [");
    if (open == std::string::npos || entry.back() != ']') {
        return entry;
    }
    // With buildDir "/b", the entry "main [/b/tavrin]" has open = 4; nine characters from index 6
    // give "/b/tavrin", and the result is "main [tavrin]".
    const std::string path = entry.substr(open + 2, entry.size() - open - 3);
    std::string shown = std::filesystem::path(path).filename().string();
    // The added slash keeps "/b" from also matching a sibling such as "/b2/lib.so".
    if (path.rfind(buildDir + "/", 0) == 0) {
        shown = path.substr(buildDir.size() + 1);
    }
    return entry.substr(0, open) + " [" + shown + "]";
}

class Bench {
public:
    // The initializer of buildDir reads programs, so programs must stay declared before it.
    // canonical throws if the Tavrin binary does not exist.
    Bench(Settings s, Program floor, Program required, Program tavrin, std::string swapcount)
        : settings(s),
          programs{std::move(floor), std::move(required), std::move(tavrin)},
          preload(std::move(swapcount)),
          buildDir(std::filesystem::canonical(programs[kTavrin].path).parent_path().string()) {
        // Scratch files of this run only: others may share the temporary
        // directory, and may be running the benchmark too.
        std::string dir = (std::filesystem::temp_directory_path() / "tavrin-bench.XXXXXX").string();
        // mkdtemp fills in the six X's in place and creates the directory. On failure scratch
        // stays empty, which makes ready() false and leaves the destructor nothing to remove.
        if (mkdtemp(dir.data()) != nullptr) {
            scratch = dir;
        }
    }
    ~Bench() {
        if (!scratch.empty()) {
            // With an error_code, a failed removal does not throw out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        }
    }
    // A copy would delete the same scratch directory a second time, while the other object may
    // still use it.
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    bool ready() const { return server.running() && x.connected() && !scratch.empty(); }
    void run();

private:
    struct Running {
        std::unique_ptr<ChildProcess> child;
        Window window = 0;
        Clock::time_point started;
    };

    // The program's path goes last, so an empty wrapper runs the program itself, while valgrind's
    // command line receives it as an argument. The clock is read before the child is created, so
    // that creating the process counts as start-up.
    Running launch(const Program& p, std::vector<std::string> env, std::vector<std::string> wrapper = {}) {
        Running r;
        env.push_back("DISPLAY=" + server.display());
        wrapper.push_back(p.path);
        r.started = Clock::now();
        r.child = std::make_unique<ChildProcess>(wrapper, env);
        return r;
    }

    // Waits for the window and its first frame; false if it never came.
    bool firstFrame(const Program& p, Running& r) {
        // One deadline covers both loops. Neither sleeps between polls, so no sleep interval is
        // added to the start-up time that startupAndFrames takes right after the return.
        const auto deadline = Clock::now() + 120s;
        while (r.window == 0 && Clock::now() < deadline) {
            r.window = x.findWindow("Tavrin", 0ms);
        }
        while (r.window != 0 && Clock::now() < deadline) {
            // By the mapping used in latency(), this pixel is world x = 675 − 635 = 40 and y = 599
            // − 274 − 300 = 25, a point inside the polygon.
            if (x.screenPixel(r.window, 675, 274) == p.firstFrame) {
                return true;
            }
        }
        return false;
    }

    void close(Running& r) {
        x.requestClose(r.window);
        // A child killed here never reaches its normal exit, where the preloaded library writes
        // its statistics, so such a run yields no frame rate.
        if (!r.child->wait(60s)) {
            r.child->kill(SIGKILL);
            r.child->wait(10s);
        }
        // The next window must not be mistaken for this one.
        while (x.findWindow("Tavrin", 0ms) != 0) {
            std::this_thread::sleep_for(1ms);
        }
    }

    void startupAndFrames(int which, Stats& startup, Stats& fps, Stats& peak) {
        const Program& p = programs[which];
        const std::string stats = scratch + "/frames.stats";
        Running r = launch(p, {"LD_PRELOAD=" + preload, "TAVRIN_BENCH_STATS=" + stats});
        if (!firstFrame(p, r)) {
            std::cerr << p.name << ": no first frame\n";
            return;
        }
        startup.values.push_back(millisSince(r.started));
        std::this_thread::sleep_for(std::chrono::duration<double>(settings.fpsSeconds));
        // Must come before close(), because the status file goes away with the process. VmHWM is
        // the peak of resident memory so far, in kB, hence the division by 1024.
        peak.values.push_back(static_cast<double>(statusField(r.child->pid(), "VmHWM:")) / 1024.0);
        close(r);
        // Opened only after close(), since the preloaded library writes the file as the program
        // exits.
        std::ifstream in(stats);
        long frames = 0;
        double span = 0;
        if (in >> frames >> span && frames > 1 && span > 0) {
            // The span runs from the first swap to the last, so n swaps enclose n − 1 intervals:
            // 181 swaps over 3 s are 60 frames per second.
            fps.values.push_back(static_cast<double>(frames - 1) / span);
        }
        // The next run uses the same file name and must not pick up these figures if it writes
        // none of its own.
        std::remove(stats.c_str());
    }

    // Instructions per frame: the difference between a long and a short run,
    // so start-up and exit cancel out. With `perFrame`, the same difference
    // for every function, from callgrind_annotate.
    double instructionsPerFrame(int which, Profile* perFrame) {
        const Program& p = programs[which];
        double totals[2] = {0, 0};
        Profile functions[2];
        const int frames[2] = {settings.callgrindShort, settings.callgrindLong};
        for (int i = 0; i < 2; ++i) {
            const std::string out = scratch + "/callgrind-" + std::to_string(i) + ".out";
            // The preloaded library exits the program at the given swap, so no close() is needed.
            // LP_NUM_THREADS=0 keeps Mesa's llvmpipe rendering on the calling thread.
            Running r = launch(p,
                               {"LD_PRELOAD=" + preload, "TAVRIN_BENCH_FRAMES=" + std::to_string(frames[i]),
                                "LP_NUM_THREADS=0"},
                               {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out});
            if (!r.child->wait(600s)) {
                std::cerr << p.name << ": callgrind run did not end\n";
                r.child->kill(SIGKILL);
                return 0;
            }
            std::ifstream in(out);
            std::string line;
            while (std::getline(in, line)) {
                if (line.rfind("summary:", 0) == 0) {
                    totals[i] = std::stod(line.substr(8));
                }
            }
            if (perFrame != nullptr) {
                functions[i] = annotate(out);
            }
            std::remove(out.c_str());
        }
        // With a start-up cost S and c per frame, runs of 20 and 120 frames give (S + 120c) − (S +
        // 20c) = 100c, which this span of 100 turns into c.
        const double span = static_cast<double>(frames[1] - frames[0]);
        if (perFrame != nullptr) {
            // A function that the short run never reached counts as 0 there, because operator[]
            // inserts it.
            for (const auto& [name, cost] : functions[1]) {
                (*perFrame)[name] = (cost - functions[0][name]) / span;
            }
        }
        return (totals[1] - totals[0]) / span;
    }

    // Self cost of every function in a callgrind profile.
    Profile annotate(const std::string& file) const {
        Profile profile;
        ChildProcess tool({"/usr/bin/callgrind_annotate", "--auto=no", "--threshold=100", file});
        while (auto l = tool.readLine(60s)) {
            // The totals line carries a percentage too, and would otherwise enter the profile as
            // if it were a function.
            const auto percent = l->find("%)  ");
            if (percent == std::string::npos || l->find("PROGRAM TOTALS") != std::string::npos) {
                continue;
            }
            // Keeping only digits drops the thousands separators: "1,234,567 (12.3%)  f.c:g
            // [/usr/lib/libm.so.6]" is stored as 1234567 under "f.c:g [libm.so.6]".
            std::string digits;
            for (char c : l->substr(0, l->find('('))) {
                if (c >= '0' && c <= '9') {
                    digits += c;
                }
            }
            if (!digits.empty()) {
                // Added rather than assigned, since entries from different directories can shorten
                // to the same name.
                profile[shortObject(l->substr(percent + 4), buildDir)] += std::stod(digits);
            }
        }
        tool.wait(60s);
        return profile;
    }

    // Key latency for `which` (the required-calls program prints key lines
    // too); the screen and the probe only for Tavrin.
    void latency(int which, Stats& keyToLine, Stats& keyToPixels, Stats& clickToLine) {
        const Program& p = programs[which];
        const bool tavrin = which == kTavrin;
        Running r = launch(p, {});
        if (!firstFrame(p, r)) {
            return;
        }
        // Local (78, 30) is inside the polygon and (88, 30) outside, so
        // world (88, 30) turns red after l and black after j.
        const int px = 635 + 88;
        // Window rows count downwards and world y upwards, so world 30 is row 599 − 330 = 269.
        const int py = 599 - (300 + 30);
        x.focus(r.window);
        // Drains lines already printed, so that the first line read below answers the first key
        // press.
        while (r.child->readLine(0ms)) {
        }
        for (int i = 0; i < settings.latencyEvents; ++i) {
            // The two keys undo each other, so each press changes the watched pixel and there is a
            // new colour to wait for.
            const bool right = i % 2 == 0;
            const Rgb want = right ? Rgb{255, 0, 0} : Rgb{0, 0, 0};
            const auto t0 = Clock::now();
            x.key(right ? XK_l : XK_j, true);
            const auto line = r.child->readLine(30s);
            keyToLine.values.push_back(millisSince(t0));
            if (!line || line->rfind("KEY ", 0) != 0) {
                std::cerr << "no KEY line\n";
                break;
            }
            if (tavrin) {
                // Counted from the same t0 as the KEY line, so the pixel figure includes the wait
                // for that line. The loop gives up after 30 s.
                while (x.screenPixel(r.window, px, py) != want && millisSince(t0) < 30000) {
                }
                keyToPixels.values.push_back(millisSince(t0));
            }
            x.key(right ? XK_l : XK_j, false);
            // The release prints a line as well; left unread, it would be taken for the reply to
            // the next press.
            r.child->readLine(30s);
        }
        x.pointerTo(r.window, 100, 50);
        // Skipped for the required program, which has no mouse handler and would print nothing.
        for (int i = 0; tavrin && i < settings.latencyEvents; ++i) {
            const auto t0 = Clock::now();
            x.button(1, true);
            const auto line = r.child->readLine(30s);
            clickToLine.values.push_back(millisSince(t0));
            x.button(1, false);
            if (!line || line->rfind(" mousePos", 0) != 0) {
                std::cerr << "no probe line\n";
                break;
            }
        }
        close(r);
    }

    // Resident memory shortly after the first frame and after a long run of
    // continuous redrawing.
    void growth(int which, double& earlyMiB, double& lateMiB) {
        const Program& p = programs[which];
        Running r = launch(p, {});
        // Without a first frame both outputs keep the zeros that run() starts them with.
        if (!firstFrame(p, r)) {
            return;
        }
        std::this_thread::sleep_for(1s);
        earlyMiB = static_cast<double>(statusField(r.child->pid(), "VmRSS:")) / 1024.0;
        std::this_thread::sleep_for(std::chrono::duration<double>(settings.growthSeconds));
        lateMiB = static_cast<double>(statusField(r.child->pid(), "VmRSS:")) / 1024.0;
        close(r);
    }

    Settings settings;
    static constexpr int kPrograms = 3;
    static constexpr int kTavrin = 2;
    Program programs[kPrograms];  // floor, required, Tavrin: the order of every alternation
    std::string preload;
    std::string buildDir;
    std::string scratch;
    XvfbServer server;
    // Must stay declared after server, whose state and display name its initializer reads. Members
    // are destroyed in reverse, so the X connection also ends before the server does.
    XSession x{server.running() ? server.display().c_str() : ":nonexistent"};
};

// s points to three Stats in the order of Bench::programs, so s[2] is Tavrin and the last two
// columns divide its median by the floor's and by the required calls'.
void row(const std::string& name, const Stats* s, int digits) {
    const auto ratio = [](const Stats& a, const Stats& b) {
        // A median of 0, as with no samples, gives a ratio of 0 instead of a division by zero.
        return b.median() > 0 ? a.median() / b.median() : 0;
    };
    std::printf("| %s | %s | %s | %s | %.4f | %.4f |\n", name.c_str(), cell(s[0], digits).c_str(),
                cell(s[1], digits).c_str(), cell(s[2], digits).c_str(), ratio(s[2], s[0]), ratio(s[2], s[1]));
}

// Where two programs' instructions per frame differ, function by function.
void printDifference(const char* a, const Profile& pa, const char* b, const Profile& pb, int rows) {
    Profile diff = pa;
    for (const auto& [name, cost] : pb) {
        // A function found only in pb is inserted as 0 first and ends up negative, so work that b
        // alone does is listed too.
        diff[name] -= cost;
    }
    std::vector<std::pair<std::string, double>> sorted(diff.begin(), diff.end());
    // Ordered by size whatever the sign: −300 comes before +200.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& l, const auto& r) { return std::abs(l.second) > std::abs(r.second); });
    // Summed over the whole list, so the total also covers functions beyond the printed rows.
    double total = 0;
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

void Bench::run() {
    Stats startup[kPrograms], fps[kPrograms], peak[kPrograms];
    // The programs alternate inside each repeat, so that a slow drift in the machine's load falls
    // on all three and not on one.
    for (int rep = 0; rep < settings.repeats; ++rep) {
        for (int which = 0; which < kPrograms; ++which) {
            startupAndFrames(which, startup[which], fps[which], peak[which]);
        }
    }
    Profile profiles[kPrograms];
    Stats ipf[kPrograms];
    for (int rep = 0; rep < std::min(settings.repeats, 2); ++rep) {
        for (int which = 0; which < kPrograms; ++which) {
            // The function profile is taken in the first repeat only; later ones add just a total.
            ipf[which].values.push_back(instructionsPerFrame(which, rep == 0 ? &profiles[which] : nullptr));
        }
    }
    Stats keyToLine, keyToPixels, clickToLine, requiredKeyToLine, unused;
    // The same object can stand for both last outputs, because latency() writes to them only for
    // Tavrin.
    latency(1, requiredKeyToLine, unused, unused);
    latency(kTavrin, keyToLine, keyToPixels, clickToLine);
    double early[kPrograms] = {};
    double late[kPrograms] = {};
    for (int which = 0; which < kPrograms; ++which) {
        growth(which, early[which], late[which]);
    }

    std::printf(
        "| figure | floor: clear + swap | required calls inline | Tavrin | Tavrin / floor | "
        "Tavrin / required |\n");
    std::printf("|---|---|---|---|---|---|\n");
    row("instructions per frame (callgrind)", ipf, 0);
    row("frames per second", fps, 1);
    row("start-up: exec to first frame on screen, ms", startup, 1);
    row("peak resident memory, MiB", peak, 2);
    std::printf(
        "| resident MiB, 1 s after the first frame / %.0f s later | %.2f / %.2f | %.2f / %.2f | "
        "%.2f / %.2f | | |\n",
        settings.growthSeconds, early[0], late[0], early[1], late[1], early[2], late[2]);
    std::printf("\nMedian [min–max] over %d runs (callgrind: %d), the programs alternating.\n",
                settings.repeats, std::min(settings.repeats, 2));
    // The reciprocal of the median rate: 500 frames per second give 2.000 ms. Without a rate it
    // stays 0.
    const double frameMs = fps[kTavrin].median() > 0 ? 1000.0 / fps[kTavrin].median() : 0;
    std::printf("\n| input latency (%zu events each) | p50, ms | p99, ms | max, ms |\n", keyToLine.values.size());
    std::printf("|---|---|---|---|\n");
    // The pairs hold references, so the sample vectors are not copied; they must not outlive the
    // Stats declared above.
    for (const auto& [name, s] :
         {std::pair<const char*, const Stats&>{"required calls inline: key press to its KEY line", requiredKeyToLine},
          {"Tavrin: key press to its KEY line", keyToLine},
          {"Tavrin: key press to the moved polygon on screen", keyToPixels},
          {"Tavrin: left press to its probe line", clickToLine}}) {
        std::printf("| %s | %.3f | %.3f | %.3f |\n", name, s.percentile(0.5), s.percentile(0.99), s.max());
    }
    std::printf("\nTavrin's median frame time: %.3f ms.\n", frameMs);
    printDifference("Tavrin", profiles[kTavrin], "the clear-and-swap floor", profiles[0], 20);
    printDifference("Tavrin", profiles[kTavrin], "the required calls inline", profiles[1], 12);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TAVRIN FLOOR REQUIRED SWAPCOUNT.so [--smoke]\n", argv[0]);
        return 2;
    }
    Settings settings;
    if (argc > 5 && std::string(argv[5]) == "--smoke") {
        // Filled in the order of the fields of Settings: one repeat, 0.5 s of frames, callgrind
        // runs of 3 and 6 frames, 5 events and 1 s of growth.
        settings = {1, 0.5, 3, 6, 5, 1.0};
    }
    // The command line names Tavrin first, but the constructor takes it last. The floor clears to
    // 0.25 grey, and 0.25 × 255 = 63.75 shows as 64; the other two show their red polygon at the
    // probed pixel.
    Bench bench(settings, {"floor", argv[2], {64, 64, 64}}, {"required", argv[3], {255, 0, 0}},
                {"Tavrin", argv[1], {255, 0, 0}}, argv[4]);
    if (!bench.ready()) {
        std::fprintf(stderr, "tavrin-bench: could not start a virtual display or make a scratch directory\n");
        return 1;
    }
    bench.run();
    return 0;
}
