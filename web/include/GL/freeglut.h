// SPDX-License-Identifier: MIT
#pragma once
// The page's toolkit is Emscripten's GLUT, which has the classic header
// only; the viewer uses nothing of freeglut's own API.
#include <GL/glut.h>
