// SPDX-License-Identifier: MIT
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tools/Image.h"

// A client connection to an X server that looks at and drives another
// program's window from outside: what a user or window manager would do.
class XSession {
public:
    explicit XSession(const char* displayName = nullptr);
    ~XSession();

    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return display != nullptr; }
    // Drops the connection without a word to the server, for when the server
    // is about to die: Xlib would end the process on the next request.
    void abandon() { display = nullptr; }

    // A mapped window with this title, or 0 once the timeout passes.
    Window findWindow(const std::string& title, std::chrono::milliseconds timeout);
    std::string title(Window window);
    // WM_CLASS as "name/class", or "" where the window has none.
    std::string windowClass(Window window);
    bool clientSize(Window window, int& width, int& height);
    Image capture(Window window);
    // One pixel of the screen under a window pixel: cheap, and works for a
    // window partly off screen.
    Rgb screenPixel(Window window, int x, int y);
    bool screenSize(int& width, int& height);
    // A mapped window with this title where it will stay, or 0 once the
    // timeout passes: under a window manager (it owns WM_S0) once it has
    // taken the window on; on a bare server moved to the top left, since the
    // toolkit's default leaves it a pixel off screen, where the server keeps
    // no pixels.
    Window settledWindow(const std::string& title, std::chrono::milliseconds timeout);
    // The window that shows a window's GL pixels: itself, or where the
    // toolkit draws into a child of it (Wine's does), that child, which may
    // be smaller where the toolkit keeps the client within its own limits.
    Window drawn(Window window);
    // What the GL visual of the drawn window holds; -1 for what cannot be
    // read.
    struct GlVisual {
        int rgba = -1;  // 1 for an RGBA visual, 0 for colour index
        int doubleBuffer = -1;
        int redBits = -1;
        int greenBits = -1;
        int blueBits = -1;
        int alphaBits = -1;
        int depthBits = -1;
    };
    GlVisual glVisual(Window window);

    // Whether someone owns the selection, e.g. "WM_S0" (a window manager)
    // or "_NET_WM_CM_S0" (a compositor) on screen 0.
    bool selectionOwned(const char* selection);
    // Whether a window manager has taken the window on (it set WM_STATE).
    bool managed(Window window);
    // The window's top-left on the screen, in root coordinates.
    bool rootPosition(Window window, int& x, int& y);
    // Whether the window has kept its place on the screen for `quiet`,
    // waiting up to `timeout` for that.
    bool standsStill(Window window, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
    // Whether the pointer is over the window's client area.
    bool pointerInside(Window window);
    // Whether a key pressed now goes to the window: the input focus is on
    // it or inside it, or follows the pointer and the pointer is over it.
    bool keyboardGoesTo(Window window);

    void resize(Window window, int width, int height);
    void move(Window window, int x, int y);
    // The WM_DELETE_WINDOW request a window manager sends on close.
    void requestClose(Window window);

    // The least a window manager does, for a display that has none: maps
    // and configures the windows that ask, as the requests come, reading
    // each window's WM_CLASS (see windowClass) at its map request, when a
    // window manager takes the window on. serveRequests handles what has
    // come so far and appends the classes seen; stopManaging gives the
    // requests back to the server.
    bool manageWindows();
    void serveRequests(std::vector<std::string>& classesAtMap);
    void stopManaging();

    // Real input through the XTEST extension; positions are window pixels.
    bool hasXTest();
    void pointerTo(Window window, int x, int y);
    void button(unsigned int button, bool press);
    // A key pressed or released as the keyboard would.
    void key(unsigned long keysym, bool press);
    // The server's key auto-repeat, which Xvfb may start with off.
    void autoRepeat(bool on);
    bool autoRepeating();
    // Counts, on this connection, the key presses the server delivers to
    // the window from now on; keyPresses() takes the count so far.
    void watchKeys(Window window);
    int keyPresses();
    // The key of a keysym; one that no key has is given a spare keycode, as
    // a user's layout would give it one. Clients learn of the new binding
    // from an event, so bind before the keys are pressed.
    KeyCode keycodeFor(unsigned long keysym);
    void focus(Window window);

private:
    KeyCode spareKeycode(unsigned long keysym);
    Window search(Window parent, const std::string& wanted);

    Display* display = nullptr;
    std::map<unsigned long, KeyCode> spareKeycodes;
};
