// SPDX-License-Identifier: MIT
#include "tools/XSession.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <bit>

#include "tools/Wait.h"

namespace {

// Windows of other programs come and go while we look at them: a request
// about one that has just gone fails, and must not end the process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// An unreachable server leaves display null, which connected() reports; the methods that make
// requests need a connection. Xlib keeps one error handler per process, so this one also covers
// connections opened elsewhere in the program.
XSession::XSession(const char* displayName) : display(XOpenDisplay(displayName)) {
    XSetErrorHandler(ignoreErrors);
}

XSession::~XSession() {
    // Null after a failed open and after abandon(); XCloseDisplay would talk to the server.
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

std::string XSession::title(Window window) {
    char* name = nullptr;
    std::string result;
    // Xlib allocates the name, so it is copied before XFree. A window without a title gives an
    // empty string.
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

std::string XSession::windowClass(Window window) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return "";
    }
    // Either half may be missing, and a std::string must not be built from null. Name "demo" and
    // class "Demo" give "demo/Demo".
    std::string result = std::string(hint.res_name != nullptr ? hint.res_name : "") + "/" +
                         (hint.res_class != nullptr ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

// Looks depth first through the whole tree below parent, not just its direct children, because a
// window manager usually puts a client inside a frame of its own. 0 stands both for no match and
// for a parent that vanished during the search.
Window XSession::search(Window parent, const std::string& wanted) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        // The attributes are filled in only if the call succeeds, so that test comes first.
        // IsViewable also requires every ancestor to be mapped. A child that fails any test is
        // still searched for a match further down.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && title(children[i]) == wanted) {
            found = children[i];
        } else {
            found = search(children[i], wanted);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

Window XSession::findWindow(const std::string& wanted, std::chrono::milliseconds timeout) {
    Window found = 0;
    // The lambda stores each result as it tests it, so the match is still there after the wait,
    // and a timeout leaves the 0 of the last search. Even a zero timeout gets one search.
    waitUntil([&] { return (found = search(DefaultRootWindow(display), wanted)) != 0; }, timeout,
              std::chrono::milliseconds(2));
    return found;
}

bool XSession::clientSize(Window window, int& width, int& height) {
    XWindowAttributes attributes;
    // On failure width and height keep the caller's values. The size leaves out the window's
    // border.
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool XSession::screenSize(int& width, int& height) {
    // Answered from what Xlib holds about the connection, without asking the server.
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    return true;
}

// Goes down one level at a time while the window has exactly one child, viewable and at (0, 0). A
// second child, or a single one at (0, 20), ends the descent at the current window.
Window XSession::drawn(Window window) {
    for (;;) {
        Window rootWindow = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &rootWindow, &parent, &children, &count) == 0) {
            return window;
        }
        XWindowAttributes child{};
        // The count is tested first, so children[0] is read only where it exists.
        const bool inside = count == 1 && XGetWindowAttributes(display, children[0], &child) != 0 &&
                            child.x == 0 && child.y == 0 && child.map_state == IsViewable;
        // Copied out now, since the list is freed before the next round needs the child.
        const Window only = count == 1 ? children[0] : 0;
        if (children != nullptr) {
            XFree(children);
        }
        if (!inside) {
            return window;
        }
        window = only;
    }
}

XSession::GlVisual XSession::glVisual(Window window) {
    GlVisual v;
    XWindowAttributes attributes;
    // Asks about the drawn child, whose visual may differ from that of its parent.
    if (XGetWindowAttributes(display, drawn(window), &attributes) == 0) {
        return v;
    }
    XVisualInfo wanted{};
    // glXGetConfig wants an XVisualInfo, while the attributes hold only a Visual; the ID, unique
    // on a screen, leads from one to the other.
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (info == nullptr) {
        return v;
    }
    const auto get = [&](int attribute, int& into) {
        // glXGetConfig returns 0 on success, so any other result marks the field as unreadable.
        if (glXGetConfig(display, info, attribute, &into) != 0) {
            into = -1;
        }
    };
    get(GLX_RGBA, v.rgba);
    get(GLX_DOUBLEBUFFER, v.doubleBuffer);
    get(GLX_RED_SIZE, v.redBits);
    get(GLX_GREEN_SIZE, v.greenBits);
    get(GLX_BLUE_SIZE, v.blueBits);
    get(GLX_ALPHA_SIZE, v.alphaBits);
    get(GLX_DEPTH_SIZE, v.depthBits);
    XFree(info);
    return v;
}

Window XSession::settledWindow(const std::string& title, std::chrono::milliseconds timeout) {
    // One deadline covers both waits: with a timeout of 5 s, a window found after 2 s leaves 3 s
    // for the window manager to take it on.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Window window = findWindow(title, timeout);
    if (window == 0) {
        return 0;
    }
    if (!selectionOwned("WM_S0")) {
        move(window, 0, 0);
        return window;
    }
    // If the search used up the time, the remainder is zero or negative, and waitUntil still asks
    // once before giving up.
    return waitUntil([&] { return managed(window); }, deadline - std::chrono::steady_clock::now()) ? window : 0;
}

Image XSession::capture(Window window) {
    Image image;
    int width = 0;
    int height = 0;
    if (!clientSize(window, width, height)) {
        return image;
    }
    // The server refuses an area that reaches outside the window or the screen, for instance when
    // the window shrank after its size was read. The result is then null and the caller gets an
    // empty image.
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned int>(width),
                             static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return image;
    }
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // Shifts the masked bits down to bit 0: pixel 0x123456 with mask 0xff00 gives 0x3400, then
        // 0x34.
        return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
    };
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    // The usual 24-bit visual, read straight from the image: a pixel at a
    // time through XGetPixel is most of a full-screen comparison's cost.
    const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst &&
                        shot->red_mask == 0xff0000 && shot->green_mask == 0xff00 && shot->blue_mask == 0xff;
    for (int y = 0; y < height; ++y) {
        Rgb* out = &image.pixels[static_cast<std::size_t>(y) * width];
        if (direct) {
            // Rows start bytes_per_line apart, which may be more than 4 * width because of
            // padding.
            const auto* row = reinterpret_cast<const unsigned char*>(shot->data) +
                              static_cast<std::size_t>(y) * static_cast<std::size_t>(shot->bytes_per_line);
            for (int x = 0; x < width; ++x) {
                // With the low byte first, 0x00RRGGBB lies in memory as blue, green, red, unused,
                // so red is at offset 2.
                out[x] = {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            out[x] = {channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                      channel(pixel, shot->blue_mask)};
        }
    }
    // Frees the pixel data along with the structure, so it comes after the last read.
    XDestroyImage(shot);
    return image;
}

Rgb XSession::screenPixel(Window window, int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The pixel is read from the root window, so the point is first turned into screen
    // coordinates. Whatever covers the window there is what gets read.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    if (shot == nullptr) {
        // A failed read, as for a point off the screen, comes back as black.
        return {};
    }
    const unsigned long pixel = XGetPixel(shot, 0, 0);
    const auto channel = [&](unsigned long mask) {
        return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
    };
    const Rgb c{channel(shot->red_mask), channel(shot->green_mask), channel(shot->blue_mask)};
    XDestroyImage(shot);
    return c;
}

bool XSession::selectionOwned(const char* selection) {
    // False lets XInternAtom create a name the server does not know yet; such a new atom has no
    // owner, so the answer is false.
    return XGetSelectionOwner(display, XInternAtom(display, selection, False)) != None;
}

bool XSession::managed(Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The call also returns Success for a window that lacks the property, so type and count
    // decide.
    const bool got = XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format,
                                        &count, &after, &data) == Success &&
                     type == wmState && count > 0;
    // Xlib may allocate data even where the property does not qualify, so it is freed whatever the
    // answer.
    if (data != nullptr) {
        XFree(data);
    }
    return got;
}

bool XSession::rootPosition(Window window, int& x, int& y) {
    Window child = 0;
    // Translates the window's own (0, 0), which stays right however deeply it is nested in frames;
    // its attributes would give a position relative to the parent only.
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

bool XSession::standsStill(Window window, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    int x = 0;
    int y = 0;
    if (!rootPosition(window, x, y)) {
        return false;
    }
    auto since = std::chrono::steady_clock::now();
    return waitUntil(
        [&] {
            int nowX = 0;
            int nowY = 0;
            const auto now = std::chrono::steady_clock::now();
            // Any move, or a failed look, starts the quiet period again. With quiet at 100 ms, a
            // move seen at 80 ms puts the earliest success at 180 ms, so timeout has to leave room
            // for that.
            if (!rootPosition(window, nowX, nowY) || nowX != x || nowY != y) {
                x = nowX;
                y = nowY;
                since = now;
                return false;
            }
            return now - since >= quiet;
        },
        timeout);
}

bool XSession::pointerInside(Window window) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    int width = 0;
    int height = 0;
    // x and y are relative to the window, so a width of 100 accepts 0 to 99. This is geometry
    // only: another window on top does not change the answer. The query itself fails when the
    // pointer is on another screen.
    return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) != 0 &&
           clientSize(window, width, height) && x >= 0 && y >= 0 && x < width && y < height;
}

bool XSession::keyboardGoesTo(Window window) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot is a special value, not a window, so it is handled before the walk up the tree.
    if (focus == PointerRoot) {
        return pointerInside(window);
    }
    const Window rootWindow = DefaultRootWindow(display);
    // Climbs from the focus towards the root, so focus on a descendant counts, while focus on a
    // frame around the window does not.
    while (focus != None && focus != rootWindow) {
        if (focus == window) {
            return true;
        }
        Window root = 0;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        focus = parent;
    }
    return false;
}

void XSession::resize(Window window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    // XSync waits until the server has processed the request. Under a window manager that may only
    // mean the request was passed on, with the new size still to come.
    XSync(display, False);
}

void XSession::move(Window window, int x, int y) {
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

void XSession::requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Format 32 data is passed as longs, whatever the size of a long.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

bool XSession::manageWindows() {
    if (selectionOwned("WM_S0")) {
        return false;
    }
    // The server grants this mask to one client at a time. From here on, other clients' windows
    // stay unmapped until serveRequests answers them, so it has to be called repeatedly.
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);
    return true;
}

void XSession::serveRequests(std::vector<std::string>& classesAtMap) {
    // XPending does not block, so the loop ends once the queue is empty. It takes events of every
    // kind: key presses meant for keyPresses() are dropped if they are read here.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            // Read before the map, to record the class the window had when it asked.
            classesAtMap.push_back(windowClass(event.xmaprequest.window));
            XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            // All fields are filled in, but only those named in value_mask take effect, so the
            // request is granted exactly as made.
            XConfigureWindow(display, request.window, static_cast<unsigned int>(request.value_mask),
                             &changes);
        }
    }
    XFlush(display);
}

void XSession::stopManaging() {
    // Replaces this connection's whole mask on the root, after which the server maps and
    // configures windows by itself again.
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    XSync(display, False);
}

bool XSession::hasXTest() {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) != 0;
}

void XSession::pointerTo(Window window, int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    // XTEST takes screen positions: for a window at (100, 50), pixel (10, 20) becomes (110, 70).
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

void XSession::button(unsigned int which, bool press) {
    // A press holds the button down until a matching call with press false.
    XTestFakeButtonEvent(display, which, press ? True : False, CurrentTime);
    XSync(display, False);
}

void XSession::key(unsigned long keysym, bool press) {
    // The first use of a keysym without a key changes the server's keyboard mapping.
    const KeyCode code = keycodeFor(keysym);
    XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    XSync(display, False);
}

void XSession::autoRepeat(bool on) {
    if (on) {
        XAutoRepeatOn(display);
    } else {
        XAutoRepeatOff(display);
    }
    // The setting belongs to the server's keyboard, so it affects every client, not just this
    // connection.
    XSync(display, False);
}

bool XSession::autoRepeating() {
    XKeyboardState state;
    XGetKeyboardControl(display, &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

void XSession::watchKeys(Window window) {
    // Sets only this connection's mask, so the program that owns the window still receives its
    // keys.
    XSelectInput(display, window, KeyPressMask);
    XSync(display, False);
}

int XSession::keyPresses() {
    // Brings in the events the server has already sent, so that presses made just before are
    // counted.
    XSync(display, False);
    int presses = 0;
    XEvent event;
    // Takes key presses out of the queue and leaves other events there, so the next call starts
    // from zero.
    while (XCheckTypedEvent(display, KeyPress, &event)) {
        ++presses;
    }
    return presses;
}

KeyCode XSession::keycodeFor(unsigned long keysym) {
    // Finds the key that carries the keysym at any shift level: "a" and "A" normally give the same
    // keycode, and Shift has to be pressed separately.
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code != 0) {
        return code;
    }
    // Xlib's own keymap is not refreshed here, so remember the binding.
    auto bound = spareKeycodes.find(keysym);
    if (bound == spareKeycodes.end()) {
        // A second request for the same keysym gets the same keycode instead of using up another.
        bound = spareKeycodes.emplace(keysym, spareKeycode(keysym)).first;
    }
    return bound->second;
}

KeyCode XSession::spareKeycode(unsigned long keysym) {
    // A keysym the layout lacks (é on a US keyboard, say) is bound to a
    // keycode that has none, as a user's layout would bind it. The lowest
    // such keycode: Wine gives keys their Windows key codes in keycode
    // order from a short list, and the list runs out before the top.
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    KeyCode spare = 0;
    for (int code = first; code <= last && spare == 0 && map != nullptr; ++code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) {
            // Each keycode has perCode entries in a row: with first 8 and perCode 7, keycode 10
            // has entries 14 to 20. It is spare only if all of them are NoSymbol.
            empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        }
        if (empty) {
            spare = static_cast<KeyCode>(code);
        }
    }
    if (map != nullptr) {
        XFree(map);
    }
    if (spare != 0) {
        // The same keysym in both columns gives the same character with or without Shift.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, spare, 2, both, 1);
        // Makes sure the server has the binding before a key press can use it.
        XSync(display, False);
    }
    return spare;
}

void XSession::focus(Window window) {
    // If the window later stops being viewable, the focus falls back to following the pointer, a
    // case keyboardGoesTo handles.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}
