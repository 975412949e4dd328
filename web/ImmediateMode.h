// SPDX-License-Identifier: MIT
#pragma once
// Force-included into the viewer's and the shapes' sources in the web build
// only, so that they stay as they are. The browser's immediate-mode
// emulation has no GL_POLYGON, and a colour given after glBegin but before
// the first vertex makes it miscount the vertices; these hand a primitive
// on in a form the emulation draws as GL does. They take what the viewer
// and the shapes give: a primitive's colour before its first vertex, and
// no colour or vertex outside glBegin and glEnd.
#include <GL/gl.h>

void webBegin(GLenum mode);
void webColor3f(GLfloat r, GLfloat g, GLfloat b);
void webVertex2f(GLfloat x, GLfloat y);
void webEnd();

#define glBegin webBegin
#define glColor3f webColor3f
#define glVertex2f webVertex2f
#define glEnd webEnd
