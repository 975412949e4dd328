// SPDX-License-Identifier: MIT
// Tavrin's required per-frame work and nothing else, written inline:
// the floor's clear and swap plus both matrix rebuilds and the scene's two
// primitives. Tavrin at rest issues the same GL calls; the difference
// between the two is what Tavrin's own structure costs. Key presses and
// releases print Tavrin's report line, so that input latency has a floor too.

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <iostream>

#include "bench/FloorWindow.h"

namespace {

int width = INITIAL_WIDTH;
int height = INITIAL_HEIGHT;

void display() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const int left = -width / 2;
    const int bottom = -height / 2;
    gluOrtho2D(left, width + left, bottom, height + bottom);
    glTranslatef(0.0f, 0.0f, 0.0f);
    glRotatef(0.0f, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 0.0f);
    glRotatef(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_POLYGON);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(10.0f, 10.0f);
    glVertex2f(100.0f, 20.0f);
    glVertex2f(50.0f, 50.0f);
    glVertex2f(50.0f, 100.0f);
    glVertex2f(20.0f, 30.0f);
    glEnd();
    glPopMatrix();
    glPushMatrix();
    glBegin(GL_LINE_STRIP);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(-200.0f, -200.0f);
    glVertex2f(400.0f, -200.0f);
    glVertex2f(400.0f, 200.0f);
    glVertex2f(-200.0f, 200.0f);
    glVertex2f(-200.0f, -200.0f);
    glEnd();
    glPopMatrix();

    glutSwapBuffers();
}

void reshape(int w, int h) {
    width = w;
    height = h;
    glViewport(0, 0, w, h);
}

void idle() { glutPostRedisplay(); }

void keyDown(unsigned char key, int, int) { std::cout << "KEY " << key << " down" << std::endl; }
void keyUp(unsigned char key, int, int) { std::cout << "KEY " << key << " up" << std::endl; }

}  // namespace

int main(int argc, char** argv) {
    openFloorWindow(&argc, argv);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyDown);
    glutKeyboardUpFunc(keyUp);
    glutIdleFunc(idle);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glutMainLoop();
    return 0;
}
