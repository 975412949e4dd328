// Preloaded into a benchmarked program: counts its buffer swaps. With
// TAVRIN_BENCH_FRAMES=N the program exits normally after N frames; at exit
// the count and the time between the first and the last swap go to the file
// named by TAVRIN_BENCH_STATS.

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long frames = 0;
long limit = -1;
double firstSwap = 0;
double lastSwap = 0;

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

__attribute__((constructor)) void start() {
    if (const char* n = std::getenv("TAVRIN_BENCH_FRAMES")) {
        limit = std::atol(n);
    }
}

__attribute__((destructor)) void report() {
    const char* path = std::getenv("TAVRIN_BENCH_STATS");
    if (path == nullptr) {
        return;
    }
    if (FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "%ld %.9f\n", frames, lastSwap - firstSwap);
        std::fclose(out);
    }
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(display, drawable);
    lastSwap = now();
    if (frames++ == 0) {
        firstSwap = lastSwap;
    }
    if (frames == limit) {
        std::exit(0);
    }
}
