// SPDX-License-Identifier: MIT
#include "app/WindowClass.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

void setWindowClass() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) {
        return;
    }
    char name[] = "tavrin";
    char windowClass[] = "Tavrin";
    XClassHint hint{name, windowClass};
    XSetClassHint(display, window, &hint);
    // The toolkit has already sent the map, and a window manager reads the
    // class only when it takes a window on: withdrawn and mapped again, the
    // window is taken on anew, class and all, before its first frame. Sent
    // at once, so that nobody who has read a report line meets the first map.
    XWithdrawWindow(display, window, DefaultScreen(display));
    XMapWindow(display, window);
    XFlush(display);
}
