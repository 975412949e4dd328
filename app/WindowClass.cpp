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
}
