// SPDX-License-Identifier: MIT
#pragma once

// One element of the scene. The viewer calls draw() once per frame with the
// model-view matrix current and set to identity.
class Drawable {
public:
    virtual void draw() = 0;
    virtual ~Drawable() = default;

    Drawable() = default;
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;
};
