// SPDX-License-Identifier: MIT
#include "tests/viewer/MarkPixels.h"

#include <GL/gl.h>

namespace {

// The pixels from (x0, y0) to (x1, y1), world units, each by its centre.
void quad(float x0, float y0, float x1, float y1) {
    // Only the outline is inset, so a strip many pixels long still covers the centre of each pixel
    // along it.
    constexpr float inset = 0.25f;
    glVertex2f(x0 + inset, y0 + inset);
    glVertex2f(x1 - inset, y0 + inset);
    glVertex2f(x1 - inset, y1 - inset);
    glVertex2f(x0 + inset, y1 - inset);
}

}  // namespace

void MarkPixels::draw() {
    glBegin(GL_QUADS);
    glColor3f(0.0f, 0.0f, 1.0f);
    if (what == What::originSquare) {
        quad(0, 0, 1, 1);
        glEnd();
        return;
    }
    // The window's edges in world units, from its centre pixel.
    const float left = static_cast<float>(-width / 2);
    // Integer division drops the half: height 601 gives -300 here and 301 for the top, so world 0
    // stays on a pixel edge at odd sizes too.
    const float bottom = static_cast<float>(-height / 2);
    if (what == What::dots) {
        for (const Dot& d : dots(width, height)) {
            const float x = left + static_cast<float>(d.x);
            // Dot rows count down and world y counts up: at height 600, row 0 becomes -300 + 599 =
            // 299.
            const float y = bottom + static_cast<float>(height - 1 - d.y);
            quad(x, y, x + 1, y + 1);
        }
        glEnd();
        return;
    }
    const float right = left + static_cast<float>(width);
    const float top = bottom + static_cast<float>(height);
    quad(left, top - 1, right, top);
    // The columns leave out both end rows, so the bottom corners are drawn in yellow alone.
    quad(left, bottom + 1, left + 1, top - 1);
    quad(right - 1, bottom + 1, right, top - 1);
    glColor3f(1.0f, 1.0f, 0.0f);
    quad(left, bottom, right, bottom + 1);
    glEnd();
}

std::vector<MarkPixels::Dot> MarkPixels::dots(int width, int height) {
    const int right = width - 1;
    const int bottom = height - 1;
    // Halves round down from the top left: the centre dot's row is 300 at height 600, drawn at
    // world y -1, but 225 at height 451, drawn at 0.
    return {{0, 0, "top left corner"},          {right, 0, "top right corner"},
            {0, bottom, "bottom left corner"},  {right, bottom, "bottom right corner"},
            {width / 2, 0, "top edge"},         {width / 2, bottom, "bottom edge"},
            {0, height / 2, "left edge"},       {right, height / 2, "right edge"},
            {width / 2, height / 2, "centre"}};
}
