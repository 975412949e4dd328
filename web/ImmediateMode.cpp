// SPDX-License-Identifier: MIT
// Not force-included: here the names are the emulation's own.
#include <GL/gl.h>

void webBegin(GLenum mode);
void webColor3f(GLfloat r, GLfloat g, GLfloat b);
void webVertex2f(GLfloat x, GLfloat y);
void webEnd();

namespace {

GLenum primitive = GL_POINTS;
bool begun = false;

}  // namespace

// A convex polygon is the fan from its first vertex; for a concave one GL
// leaves the fill to the implementation, and a fan is what Mesa does.
void webBegin(GLenum mode) {
    primitive = mode == GL_POLYGON ? GL_TRIANGLE_FAN : mode;
    begun = false;
}

// Given before the first vertex, the colour is the whole primitive's: set
// before the emulation's glBegin, it is the current colour at each vertex.
void webColor3f(GLfloat r, GLfloat g, GLfloat b) { glColor3f(r, g, b); }

void webVertex2f(GLfloat x, GLfloat y) {
    if (!begun) {
        glBegin(primitive);
        begun = true;
    }
    glVertex2f(x, y);
}

void webEnd() { glEnd(); }
