// SPDX-License-Identifier: MIT
// Not force-included: here the names are the emulation's own.
#include <GL/gl.h>

#include <vector>

void webBegin(GLenum mode);
void webColor3f(GLfloat r, GLfloat g, GLfloat b);
void webVertex2f(GLfloat x, GLfloat y);
void webEnd();

namespace {

struct Call {
    bool colour;
    GLfloat a;
    GLfloat b;
    GLfloat c;
};

bool inPrimitive = false;
GLenum primitive = GL_POINTS;
std::vector<Call> calls;

}  // namespace

void webBegin(GLenum mode) {
    inPrimitive = true;
    primitive = mode;
    calls.clear();
}

void webColor3f(GLfloat r, GLfloat g, GLfloat b) {
    if (!inPrimitive) {
        glColor3f(r, g, b);
        return;
    }
    calls.push_back({true, r, g, b});
}

void webVertex2f(GLfloat x, GLfloat y) {
    if (!inPrimitive) {
        glVertex2f(x, y);
        return;
    }
    calls.push_back({false, x, y, 0.0f});
}

void webEnd() {
    inPrimitive = false;
    // Colours before the first vertex are the current colour of the whole
    // primitive: set them first, as GL would have them at that vertex.
    std::size_t first = 0;
    while (first < calls.size() && calls[first].colour) {
        glColor3f(calls[first].a, calls[first].b, calls[first].c);
        ++first;
    }
    // A convex polygon is the fan from its first vertex; for a concave one
    // GL leaves the fill to the implementation, and a fan is what Mesa does.
    glBegin(primitive == GL_POLYGON ? GL_TRIANGLE_FAN : primitive);
    for (std::size_t i = first; i < calls.size(); ++i) {
        if (calls[i].colour) {
            glColor3f(calls[i].a, calls[i].b, calls[i].c);
        } else {
            glVertex2f(calls[i].a, calls[i].b);
        }
    }
    glEnd();
}
