// SPDX-License-Identifier: MIT
#include "shapes/MarkerShape.h"

#include <GL/gl.h>

namespace {

struct Vertex {
    float x;
    float y;
};

// Local to the pose. The outline is simple but not convex (it turns back at
// (50, 50) and slightly at (20, 30)), so GL decides the fill near those.
constexpr Vertex kPolygon[] = {
    {10.0f, 10.0f}, {100.0f, 20.0f}, {50.0f, 50.0f}, {50.0f, 100.0f}, {20.0f, 30.0f}};

// World coordinates; an open strip whose last vertex closes the rectangle.
constexpr Vertex kFrame[] = {
    {-200.0f, -200.0f}, {400.0f, -200.0f}, {400.0f, 200.0f}, {-200.0f, 200.0f}, {-200.0f, -200.0f}};

}  // namespace

void MarkerShape::setPose(double newX, double newY, double newAngle) {
    x = newX;
    y = newY;
    angle = newAngle;
}

void MarkerShape::draw() {
    glPushMatrix();
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
    glRotatef(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
    glBegin(GL_POLYGON);
    glColor3f(1.0f, 0.0f, 0.0f);
    for (const Vertex& v : kPolygon) {
        glVertex2f(v.x, v.y);
    }
    glEnd();
    glPopMatrix();

    // Pushed and popped although untransformed, so a frame drawn after a
    // future transform still lands in plain world coordinates.
    glPushMatrix();
    glBegin(GL_LINE_STRIP);
    glColor3f(0.0f, 1.0f, 0.0f);
    for (const Vertex& v : kFrame) {
        glVertex2f(v.x, v.y);
    }
    glEnd();
    glPopMatrix();
}
