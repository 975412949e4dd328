// SPDX-License-Identifier: MIT
// Waits, with a bound, until someone owns each named selection on the
// display in DISPLAY, and says who. A desktop run uses it to prove that a
// window manager and a compositor really are there before trusting results.
//   tavrin_desktop_check SELECTION...
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>

#include "tools/Wait.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SELECTION...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display %s\n", argv[0], XDisplayName(nullptr));
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const Atom selection = XInternAtom(display, argv[i], False);
        Window owner = None;
        waitUntil([&] { return (owner = XGetSelectionOwner(display, selection)) != None; },
                  deadline - std::chrono::steady_clock::now(), std::chrono::milliseconds(50));
        if (owner == None) {
            std::fprintf(stderr, "%s: nobody owns %s on %s after a minute\n", argv[0], argv[i],
                         XDisplayName(nullptr));
            status = 1;
        } else {
            std::printf("%s is owned by window 0x%lx\n", argv[i], owner);
        }
    }
    XCloseDisplay(display);
    return status;
}
