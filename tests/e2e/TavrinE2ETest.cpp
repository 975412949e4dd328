// SPDX-License-Identifier: MIT
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/WindowSize.h"
#include "tests/e2e/TavrinProcess.h"
#include "tests/support/ProbeTargets.h"

namespace {

using namespace std::chrono_literals;

// Started, and driven through the X server's input extension.
::testing::AssertionResult startForInput(TavrinProcess& tavrin) {
    auto started = tavrin.start();
    if (!started) {
        return started;
    }
    if (!tavrin.x.hasXTest()) {
        return ::testing::AssertionFailure() << "the X server has no XTEST extension";
    }
    return ::testing::AssertionSuccess();
}

TEST(TavrinWindow, StartsWithItsTwoLinesATitledWindowAndTheScene) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    EXPECT_EQ(tavrin.startupLines, (std::vector<std::string>{"Init OpenGL", "Init Finished"}));
    EXPECT_EQ(tavrin.x.title(tavrin.window), "Tavrin");
    // What the desktop entry's StartupWMClass names; under Wine the window
    // and its class are Wine's.
    if (!tavrin.windowsProgram()) {
        EXPECT_EQ(tavrin.x.windowClass(tavrin.window), "tavrin/Tavrin") << "WM_CLASS as name/class";
    }
    int w = 0;
    int h = 0;
    ASSERT_TRUE(tavrin.x.clientSize(tavrin.window, w, h));
    EXPECT_EQ(w, 1270);
    EXPECT_EQ(h, 600);
    // The window as asked for: RGB without alpha bits (the background's
    // probe reads alpha 255), double-buffered (a single buffer would show
    // every frame while it is being drawn), with a depth buffer (what it
    // does for the picture is proved in process, over the frame line).
    const XSession::GlVisual v = tavrin.x.glVisual(tavrin.window);
    EXPECT_EQ(v.rgba, 1) << "not an RGBA visual";
    EXPECT_EQ(v.alphaBits, 0) << "alpha bits";
    EXPECT_EQ(v.doubleBuffer, 1) << "not double-buffered";
    EXPECT_GT(v.depthBits, 0) << "no depth buffer";
    EXPECT_GE(std::min({v.redBits, v.greenBits, v.blueBits}), 8)
        << "colour bits " << v.redBits << ", " << v.greenBits << ", " << v.blueBits;
    EXPECT_TRUE(tavrin.showsScene());
    EXPECT_TRUE(tavrin.quit());
}

// A window manager reads the class once, when it takes the window on at its
// map request. The toolkit has sent the map before the class can be set,
// so the last map request, the one the window stays managed from, must
// carry it.
TEST(TavrinWindow, AWindowManagerTakesTheWindowOnWithItsClass) {
    XInitThreads();  // the manager below serves requests beside the harness
    TavrinProcess tavrin;
    if (!tavrin.ownsServer() || tavrin.windowsProgram()) {
        GTEST_SKIP()
            << "needs a display of its own with no window manager, and the window of a Linux program";
    }
    XSession manager(tavrin.display.c_str());
    ASSERT_TRUE(manager.connected()) << "cannot open the X display " << tavrin.display;
    ASSERT_TRUE(manager.manageWindows()) << "the display already has a window manager";
    std::vector<std::string> classes;
    std::atomic<bool> started{false};
    std::thread serving([&] {
        while (!started) {
            manager.serveRequests(classes);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto start = tavrin.start();
    started = true;
    serving.join();
    manager.stopManaging();
    ASSERT_TRUE(start);
    std::string seen;
    for (const auto& c : classes) {
        seen += " \"" + c + "\"";
    }
    ASSERT_FALSE(classes.empty()) << "the window was never mapped";
    EXPECT_EQ(classes.back(), "tavrin/Tavrin") << "WM_CLASS at each map request, in order:" << seen;
    EXPECT_TRUE(tavrin.quit());
}

// Also proved by the memcheck session, with the viewer's destruction; this
// one runs wherever the suite does, a Windows program's close under Wine
// and a desktop's window manager included.
TEST(TavrinWindow, CloseRequestFromTheWindowManagerExitsZero) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    tavrin.x.requestClose(tavrin.window);
    const auto status = tavrin.wait(30s);
    ASSERT_TRUE(status.has_value()) << "still running after WM_DELETE_WINDOW";
    EXPECT_TRUE(status->exited && status->code == 0)
        << toString(*status) << "; stderr: " << tavrin.child->errors();
}

TEST(TavrinKeys, ShiftLIsReportedAsLAndMovesThePolygonTenPixelsRight) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    ASSERT_TRUE(tavrin.showsScene());
    tavrin.tap(XK_l, XK_Shift_L);
    EXPECT_EQ(tavrin.line(), lines::key('l', true));
    EXPECT_EQ(tavrin.line(), lines::key('l', false));
    EXPECT_TRUE(tavrin.showsScene({.shapeX = 10}));

    tavrin.tap(XK_f);
    EXPECT_EQ(tavrin.line(), lines::key('f', true));
    EXPECT_EQ(tavrin.line(), lines::key('f', false));
    EXPECT_TRUE(tavrin.showsScene({.viewX = 10, .shapeX = 10}));

    EXPECT_TRUE(tavrin.quit());
}

// A held key repeats, each repeat its own report line and another step of
// the marker. X sends each repeat as a release and a press, each its own
// line; Windows sends presses alone, and one release at the end.
TEST(TavrinKeys, AHeldKeyGivesALineForEveryRepeat) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    ASSERT_TRUE(tavrin.showsScene());
    tavrin.x.autoRepeat(true);
    tavrin.x.watchKeys(tavrin.window);
    tavrin.hold(XK_l, 1500ms);
    const int presses = tavrin.x.keyPresses();
    ASSERT_GE(presses, 3) << "the server repeated the held key fewer than twice in 1.5 s";
    const bool releasedEachTime = !tavrin.windowsProgram();
    for (int i = 1; i <= presses; ++i) {
        ASSERT_EQ(tavrin.line(), lines::key('l', true)) << "press " << i << " of " << presses;
        if (releasedEachTime || i == presses) {
            ASSERT_EQ(tavrin.line(), lines::key('l', false)) << "after press " << i << " of " << presses;
        }
    }
    EXPECT_TRUE(tavrin.showsScene({.shapeX = 10.0 * presses}));
    EXPECT_TRUE(tavrin.quit());
}

// Keys that give no character, and keys whose character has no Latin-1
// byte, reach no callback of Tavrin's. Windows would hand the toolkit's
// window a '?' or a look-alike for such a character (l for ł), so a real
// '?' goes first, and the lines after the table's keys must be x's.
TEST(TavrinKeys, KeysWithNoLatin1CharacterPrintNothing) {
    // ф arrives as '?', € as its byte in the Western code page, ł as an 'l'
    // that moves the marker. No more of them: on a shared display their keys
    // stay bound, and under Wine a spare key bound after the first six or so
    // gets no Windows key code.
    const unsigned long silent[] = {
        XK_Left, XK_Right, XK_Up,        XK_Down,        XK_F1,       XK_F5,
        XK_F12,  XK_Home,  XK_Page_Down, XK_Cyrillic_ef, XK_EuroSign, XK_lstroke,
    };
    // Bound before Tavrin starts, as a user's layout is: a program may read
    // the keymap only then.
    TavrinProcess tavrin;
    ASSERT_TRUE(tavrin.x.connected()) << "cannot open the X display";
    for (const auto keysym : silent) {
        ASSERT_NE(tavrin.x.keycodeFor(keysym), 0) << "no key for keysym 0x" << std::hex << keysym;
    }
    ASSERT_TRUE(tavrin.start());
    // Drawn first: keys sent before the window is ready may be lost.
    ASSERT_TRUE(tavrin.showsScene());
    tavrin.tap(XK_question, XK_Shift_L);
    EXPECT_EQ(tavrin.line(), lines::key('?', true));
    EXPECT_EQ(tavrin.line(), lines::key('?', false));
    for (const auto keysym : silent) {
        tavrin.tap(keysym);
    }
    // A key that reports, after them: its line must be the next.
    tavrin.tap(XK_x);
    EXPECT_EQ(tavrin.line(), lines::key('x', true)) << "a key that must print nothing printed this";
    EXPECT_EQ(tavrin.line(), lines::key('x', false)) << "a key that must print nothing printed this";
    EXPECT_TRUE(tavrin.showsScene());
    EXPECT_TRUE(tavrin.quit());
}

// The toolkit takes its own options from the command line: with DISPLAY
// naming no server, -display is the only way to the test's.
TEST(TavrinCommandLine, TheToolkitTakesItsOwnOptions) {
    TavrinProcess tavrin;
    if (tavrin.windowsProgram()) {
        GTEST_SKIP() << "a Windows program reaches X through Wine, which takes DISPLAY from the environment";
    }
    tavrin.displayVariable = "";
    ASSERT_TRUE(tavrin.start({"-display", tavrin.display}));
    EXPECT_TRUE(tavrin.showsScene());
    EXPECT_TRUE(tavrin.quit());
}

// -geometry as the toolkit's option, on a bare server, where nothing moves
// the window: its position is taken, a negative offset counting from the
// screen's far edge to the 1270 x 600 window's, and a size given there is
// ignored, drawing included.
TEST(TavrinCommandLine, GeometryPlacesTheWindowAndLeavesItsSize) {
    const struct {
        const char* geometry;
        bool fromRight;  // x counts from the right edge, y from the bottom
        int x;
        bool fromBottom;
        int y;
    } rows[] = {
        {"-0-0", true, 0, true, 0},
        {"640x480-7-3", true, 7, true, 3},
        {"300x200+40+50", false, 40, false, 50},
        {"+10-20", false, 10, true, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("-geometry ") + row.geometry);
        TavrinProcess tavrin;
        if (!tavrin.ownsServer() || tavrin.windowsProgram()) {
            GTEST_SKIP()
                << "needs a display of its own with no window manager, and the window of a Linux program";
        }
        ASSERT_TRUE(tavrin.start({"-geometry", row.geometry}));
        int screenW = 0;
        int screenH = 0;
        ASSERT_TRUE(tavrin.x.screenSize(screenW, screenH));
        const int wantX = row.fromRight ? screenW - INITIAL_WIDTH - row.x : row.x;
        const int wantY = row.fromBottom ? screenH - INITIAL_HEIGHT - row.y : row.y;
        EXPECT_EQ(tavrin.placedX, wantX) << "on a " << screenW << " x " << screenH << " screen";
        EXPECT_EQ(tavrin.placedY, wantY) << "on a " << screenW << " x " << screenH << " screen";
        int w = 0;
        int h = 0;
        ASSERT_TRUE(tavrin.x.clientSize(tavrin.window, w, h));
        EXPECT_EQ(w, INITIAL_WIDTH);
        EXPECT_EQ(h, INITIAL_HEIGHT);
        EXPECT_TRUE(tavrin.showsScene());
        EXPECT_TRUE(tavrin.quit());
    }
}

// The key byte goes out as it came, whatever the machine's char signedness:
// bytes above 127 (0xff among them, which a signed char turns into EOF) and
// control bytes, with the letters' lower-casing leaving them alone.
TEST(TavrinKeys, KeyBytesAbove127AndControlBytesAreReportedByteForByte) {
    const struct {
        unsigned long keysym;
        unsigned long modifier;
        char reported;
    } keys[] = {
        {XK_eacute, 0, '\xe9'},       {XK_Eacute, 0, '\xc9'}, {XK_ydiaeresis, 0, '\xff'},
        {XK_a, XK_Control_L, '\x01'}, {XK_Delete, 0, '\x7f'}, {XK_Escape, 0, '\x1b'},
        {XK_Return, 0, '\r'},
    };
    // The layout lacks some of these. They are bound before Tavrin starts,
    // as a user's layout is: a program may read the keymap only then.
    TavrinProcess tavrin;
    ASSERT_TRUE(tavrin.x.connected()) << "cannot open the X display";
    for (const auto& k : keys) {
        ASSERT_NE(tavrin.x.keycodeFor(k.keysym), 0) << "no key for keysym 0x" << std::hex << k.keysym;
    }
    ASSERT_TRUE(tavrin.start());
    ASSERT_TRUE(tavrin.showsScene());
    for (const auto& k : keys) {
        tavrin.tap(k.keysym, k.modifier);
        EXPECT_EQ(tavrin.line(), lines::key(k.reported, true))
            << "keysym 0x" << std::hex << k.keysym;
        EXPECT_EQ(tavrin.line(), lines::key(k.reported, false))
            << "keysym 0x" << std::hex << k.keysym;
    }
    EXPECT_TRUE(tavrin.showsScene());
    EXPECT_TRUE(tavrin.quit());
}

// At rest: the polygon, the background, and the window's corners, each of
// which has two neighbours past the window's edge, where a probe reads zero
// bytes. The window has no alpha bits, so the background reads alpha 255
// as drawn pixels do.
TEST(TavrinProbe, LeftClicksReportTheExactBytesOnScreen) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    ASSERT_TRUE(tavrin.showsScene());
    const auto [px, py] = screen::kInsidePolygonAtRest;
    const struct {
        int x;
        int y;
        Rgb colour;
    } clicks[] = {
        {px, py, colour::red},
        {100, 50, colour::black},
        {0, 0, colour::black},
        {INITIAL_WIDTH - 1, INITIAL_HEIGHT - 1, colour::black},
    };
    for (const auto& c : clicks) {
        tavrin.click(1, c.x, c.y);
        EXPECT_EQ(tavrin.line(), lines::probe(c.x, c.y, c.colour.r, c.colour.g, c.colour.b, 255));
    }
    EXPECT_TRUE(tavrin.quit());
}

// With the view turned by 40 degrees the frame's lines step nearly
// diagonally: many of their pixels, some on the window's top row where a
// line leaves it, are unlike all four neighbours, as are the polygon's at
// its sharpest tip, so a probe that reads a neighbour reports another
// colour. The picture on screen is judged by the model first; each click
// must then report its pixel's colour.
TEST(TavrinProbe, PixelsUnlikeTheirNeighboursOnTheTurnedFrameReadAsThemselves) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    ASSERT_TRUE(tavrin.showsScene());
    for (int turn = 10; turn <= probes::kTurnedView; turn += 10) {
        tavrin.tap(XK_w);
        ASSERT_EQ(tavrin.line(), lines::key('w', true));
        ASSERT_EQ(tavrin.line(), lines::key('w', false));
    }
    screen::State turned{.viewAngle = probes::kTurnedView};
    ASSERT_TRUE(tavrin.showsScene(turned));
    const Image shot = tavrin.x.capture(tavrin.x.drawn(tavrin.window));
    turned.width = shot.width;
    turned.height = shot.height;
    ASSERT_EQ(screen::Model(turned).mismatches(shot), "") << "the picture the clicks are chosen from";
    const auto targets = probes::unlikeTheirNeighbours(shot);
    ASSERT_EQ(probes::lacking(targets), "");
    for (const auto& t : targets) {
        tavrin.click(1, t.x, t.y);
        EXPECT_EQ(tavrin.line(), lines::probe(t.x, t.y, t.colour.r, t.colour.g, t.colour.b, 255)) << t.where;
    }
    EXPECT_TRUE(tavrin.quit());
}

TEST(TavrinProbe, ClicksOutsideTheWindowDuringADragReportZeroBytes) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    ASSERT_TRUE(tavrin.showsScene());
    // The right button's grab sends the left press to the window even with
    // the pointer past its edge, where the framebuffer has no pixel; on the
    // screen, though, or the server keeps the pointer at its edge.
    ASSERT_TRUE(tavrin.makeRoom(1500, 900));
    tavrin.x.pointerTo(tavrin.window, 1200, 300);
    tavrin.x.button(3, true);
    tavrin.x.pointerTo(tavrin.window, 1500, 300);
    // The pan lines say the motion has arrived before each press (the pan
    // itself is proved by the drag test below).
    EXPECT_EQ(tavrin.line(), "( 72, 0 )");
    tavrin.x.button(1, true);
    tavrin.x.button(1, false);
    EXPECT_EQ(tavrin.line(), lines::probe(1500, 300, 0, 0, 0, 0));
    tavrin.x.pointerTo(tavrin.window, 1500, 900);
    EXPECT_EQ(tavrin.line(), "( 72, -144 )");
    tavrin.x.button(1, true);
    tavrin.x.button(1, false);
    EXPECT_EQ(tavrin.line(), lines::probe(1500, 900, 0, 0, 0, 0));
    tavrin.x.button(3, false);
    EXPECT_TRUE(tavrin.quit());
}

TEST(TavrinPointer, RightDragPansAndTheWindowShowsTheReportedOffset) {
    TavrinProcess tavrin;
    ASSERT_TRUE(startForInput(tavrin));
    ASSERT_TRUE(tavrin.showsScene());
    tavrin.x.pointerTo(tavrin.window, 300, 300);
    tavrin.x.button(3, true);
    // Ten steps of 5 right and 2 up: each a motion event and a pan line of
    // the offset so far, as the harness allows for the desktop.
    float viewX = 0;
    float viewY = 0;
    for (int i = 1; i <= 10; ++i) {
        tavrin.x.pointerTo(tavrin.window, 300 + 5 * i, 300 - 2 * i);
        viewX += lines::panStep(5);
        viewY += lines::panStep(2);
        const auto l = tavrin.line();
        ASSERT_TRUE(l.has_value()) << "no pan line for motion " << i;
        EXPECT_TRUE(lines::matches(tavrin.panLine(lines::pan(viewX, viewY), i == 10), *l)) << "motion " << i;
    }
    tavrin.x.button(3, false);
    EXPECT_TRUE(tavrin.showsScene({.viewX = viewX, .viewY = viewY}));
    EXPECT_TRUE(tavrin.quit());
}

}  // namespace
