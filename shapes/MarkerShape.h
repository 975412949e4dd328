// SPDX-License-Identifier: MIT
#pragma once

#include "shapes/Drawable.h"

// The red five-point marker polygon at a pose (position and angle, world
// units and degrees), drawn with the fixed green reference frame that spans
// (-200, -200) to (400, 200) in plain world coordinates.
class MarkerShape : public Drawable {
public:
    MarkerShape() = default;

    void draw() override;

    // Stores the pose only; the viewer redraws continuously.
    void setPose(double x, double y, double angle);

    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};
