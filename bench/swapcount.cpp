// SPDX-License-Identifier: MIT
// Preloaded into a benchmarked program: counts its buffer swaps. With
// TAVRIN_BENCH_FRAMES=N the program exits normally after N frames; at exit
// the count and the time between the first and the last swap go to the file
// named by TAVRIN_BENCH_STATS, followed by every frame time in milliseconds,
// one a line. Under callgrind started with --instr-atstart=no,
// TAVRIN_BENCH_COUNT_FROM=K counts the instructions from the K-th swap to
// the N-th alone: start-up, which callgrind would make most of the run,
// goes by uncounted.

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's headers nothing is counted, and a count of nothing
// fails the measurement rather than passing for one.
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

long frames = 0;
long limit = -1;
long countFrom = -1;
double firstSwap = 0;
double lastSwap = 0;
// Fixed storage: the swap path must not allocate. Frames past it are
// counted but not kept.
constexpr long kKept = 1 << 17;
double swapTimes[kKept];

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

__attribute__((constructor)) void start() {
    if (const char* n = std::getenv("TAVRIN_BENCH_FRAMES")) {
        limit = std::atol(n);
    }
    if (const char* k = std::getenv("TAVRIN_BENCH_COUNT_FROM")) {
        countFrom = std::atol(k);
    }
}

__attribute__((destructor)) void report() {
    const char* path = std::getenv("TAVRIN_BENCH_STATS");
    if (path == nullptr) {
        return;
    }
    if (FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "%ld %.9f\n", frames, lastSwap - firstSwap);
        for (long i = 1; i < frames && i < kKept; ++i) {
            std::fprintf(out, "%.6f\n", (swapTimes[i] - swapTimes[i - 1]) * 1000.0);
        }
        std::fclose(out);
    }
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(display, drawable);
    lastSwap = now();
    if (frames < kKept) {
        swapTimes[frames] = lastSwap;
    }
    if (frames++ == 0) {
        firstSwap = lastSwap;
    }
    if (frames == countFrom) {
        CALLGRIND_START_INSTRUMENTATION;
    }
    if (frames == limit) {
        CALLGRIND_STOP_INSTRUMENTATION;
        std::exit(0);
    }
}
