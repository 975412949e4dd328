// SPDX-License-Identifier: MIT
// tavrin-snap: waits for the Tavrin window to show a drawn frame, saves it
// as a PNG and, with --close, asks the window to close as a window manager
// would; --check-display tells whether an X display can be opened. Used
// by the run script on machines without a display of their own.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tools/XSession.h"

namespace {

// A point well inside the marker polygon at rest, in window pixels from the
// top-left: world (40, 25) lands at column w/2 + 40, row h/2 - 25 - 1.
bool showsMarker(const Image& image) {
    const int x = image.width / 2 + 40;
    const int y = image.height - 1 - (image.height / 2 + 25);
    return image.contains(x, y) && image.at(x, y) == Rgb{255, 0, 0};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [--close] | --check-display\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "--check-display") == 0) {
        return XSession().connected() ? 0 : 1;
    }
    const bool close = argc > 2 && std::strcmp(argv[2], "--close") == 0;
    XSession x;
    if (!x.connected()) {
        std::fprintf(stderr, "tavrin-snap: cannot open the X display\n");
        return 1;
    }
    const Window window = x.findWindow("Tavrin", std::chrono::seconds(60));
    if (window == 0) {
        std::fprintf(stderr, "tavrin-snap: no window titled Tavrin appeared\n");
        return 1;
    }
    // Without a window manager the window starts a pixel off screen.
    x.move(window, 0, 0);
    Image image;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!showsMarker(image = x.capture(window)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool drawn = showsMarker(image);
    if (!drawn) {
        std::fprintf(stderr, "tavrin-snap: the window never showed the marker; saving what it shows\n");
    }
    if (!writePng(argv[1], image)) {
        std::fprintf(stderr, "tavrin-snap: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("Screenshot of the Tavrin window (%d x %d) saved to %s\n", image.width, image.height,
                argv[1]);
    if (close) {
        x.requestClose(window);
    }
    return drawn ? 0 : 1;
}
