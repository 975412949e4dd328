// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <list>

class Drawable;
class MarkerShape;

// Shape and view commands move by this many world units (pixels) or degrees.
constexpr float MOVE_STEP = 10.0f;

// Their product, 0.24, is the pan in world units per pixel of pointer travel.
constexpr float PAN_SPEED = 0.004f;
constexpr double PAN_RATE = 60.0;

// The exit status once a report line could not be written: sysexits'
// EX_IOERR, apart from the toolkit's and Xlib's 1 and from 128 + a signal,
// so that a caller can tell a session whose report is incomplete.
constexpr int REPORT_LOST_STATUS = 74;

// All state the viewer keeps between events, and the operations that the
// toolkit callbacks forward to. The program uses the one from instance();
// tests build their own and point the console at a file of their choice.
// The report goes through stdio: iostreams would be most of the web page.
//
// Keys (already folded to lower case), tested in this order:
//   i / k   move the marker up / down by MOVE_STEP
//   j / l   move the marker left / right
//   o / u   turn the marker counter-clockwise / clockwise about its pose point
//   e / d   pan the view up / down
//   s / f   pan the view left / right
//   w / r   turn the view counter-clockwise / clockwise about the world origin
//   q       report "Exit" and end the process with exitStatus()
// Pointer: a left press probes the pixel under it, a right drag pans.
class SceneViewer {
public:
    explicit SceneViewer(std::FILE* console);
    SceneViewer();
    ~SceneViewer();

    SceneViewer(const SceneViewer&) = delete;
    SceneViewer& operator=(const SceneViewer&) = delete;

    // The process-wide viewer, built on first use and destroyed at exit.
    static SceneViewer& instance();

    bool init(const int& width, const int& height);
    void buildScene();
    void render();
    void reshape(const int& width, const int& height);
    void update(float dt);

    void onKey(char key, bool pressed);
    void onMouseButton(int button, int state, int x, int y);
    void onMouseMotion(int x, int y);
    void pan(float dx, float dy);

    // Everything render() draws, without the swap: the probe reads this.
    void drawScene();

    // Appends to the scene, which takes ownership.
    void addDrawable(Drawable* drawable);

    // 0 while every report line got through, else REPORT_LOST_STATUS.
    int exitStatus() const;

    int width = 0;
    int height = 0;
    float viewScale = 1.0f;  // kept for the view model; rendering ignores it
    float viewX = 0.0f;
    float viewY = 0.0f;
    float viewAngle = 0.0f;
    float shapeX = 0.0f;
    float shapeY = 0.0f;
    float shapeAngle = 0.0f;
    MarkerShape* controlled = nullptr;  // owned by scene
    int lastPointerX = 0;
    int lastPointerY = 0;
    int dragging = 0;
    std::list<Drawable*> scene;

private:
    void probePixel(int x, int y);
    // Ends a report line. The first one that cannot be written is said on
    // stderr, once; the session goes on without its report.
    void endLine();

    std::FILE* console;
    bool reportLost = false;
};
