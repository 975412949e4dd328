// SPDX-License-Identifier: MIT
// tavrin-snap: waits for the Tavrin window to show a drawn frame, saves it
// as a PNG and, with --close, asks the window to close as a window manager
// would; --check-display tells whether an X display can be opened. Used
// by the run script on machines without a display of their own.

#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/Wait.h"
#include "tools/WindowPixel.h"
#include "tools/XSession.h"

namespace {

bool showsMarker(const Image& image) {
    const auto [x, y] = screen::kInsidePolygonAtRest;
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
    const Window window = x.settledWindow("Tavrin", std::chrono::seconds(60));
    if (window == 0) {
        std::fprintf(stderr, "tavrin-snap: no window titled Tavrin appeared\n");
        return 1;
    }
    Image image;
    const bool drawn = waitUntil([&] { return showsMarker(image = x.capture(window)); }, std::chrono::seconds(60),
                                 std::chrono::milliseconds(20));
    if (!drawn) {
        std::fprintf(stderr, "tavrin-snap: the window never showed the marker; saving what it shows\n");
    }
    const bool written = writePng(argv[1], image);
    if (written) {
        std::printf("Screenshot of the Tavrin window (%d x %d) saved to %s\n", image.width, image.height,
                    argv[1]);
    } else {
        std::fprintf(stderr, "tavrin-snap: cannot write %s\n", argv[1]);
    }
    // Closed whatever became of the screenshot: nobody else will close it.
    if (close) {
        x.requestClose(window);
    }
    return drawn && written ? 0 : 1;
}
