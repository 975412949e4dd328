// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ConsoleLines.h"
#include "tests/screen/ScreenModel.h"
#include "tools/ChildProcess.h"
#include "tools/Wait.h"
#include "tools/XSession.h"
#include "tools/XvfbServer.h"

// How the end-to-end tests find and run Tavrin, from the environment:
//   TAVRIN_E2E_DISPLAY     an X display to use (a desktop) instead of a
//                          private virtual one per test
//   TAVRIN_E2E_BINARY      the program to run instead of the one built here
//   TAVRIN_EMULATOR        a command to run it under, e.g. "qemu-aarch64 -L ROOT"
//   TAVRIN_E2E_TIME_SCALE  a factor for every bound, for slow emulation
namespace e2e {

// A bound of the tests, scaled by TAVRIN_E2E_TIME_SCALE.
std::chrono::milliseconds scaled(std::chrono::milliseconds bound);

}  // namespace e2e

namespace lines {

// The line is what is expected; the failure says why not.
inline ::testing::AssertionResult matches(const Expected& want, const std::string& got) {
    const std::string why = whyNot(want, got);
    if (why.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << why;
}

}  // namespace lines

// The tavrin binary running on an X display, stdout on a pipe, seen and
// driven from outside through a separate X connection, as a user would: the
// pointer over the window, the window clicked once to take the keyboard.
class TavrinProcess {
public:
    // `wrapper` runs in front of the binary, e.g. valgrind and its options.
    explicit TavrinProcess(std::vector<std::string> wrapper = {});
    ~TavrinProcess();
    TavrinProcess(const TavrinProcess&) = delete;
    TavrinProcess& operator=(const TavrinProcess&) = delete;

    // Starts it with `arguments` and `streams` and waits for the two start-up
    // lines (where stdout is piped here) and the window, settled where the
    // window manager (if any) put it, clicked and with the keyboard.
    ::testing::AssertionResult start(const std::vector<std::string>& arguments = {});

    // Captures the window's GL pixels until `ready` holds for a capture,
    // within a bound.
    template <typename Pred>
    Image captureUntil(Pred ready, std::chrono::milliseconds bound = std::chrono::seconds(30));

    // Captures until every pixel of the window is what the screen model
    // gives for this view and marker pose at the size the window shows (the
    // state's own size is ignored); the failure lists the first faults.
    ::testing::AssertionResult showsScene(screen::State scene = {},
                                          std::chrono::milliseconds bound = std::chrono::seconds(30));

    std::optional<std::string> line(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        return child->readLine(e2e::scaled(bound));
    }
    std::vector<std::string> linesUntilEnd(std::chrono::milliseconds bound = std::chrono::seconds(60));
    // Presses q: the only lines left must be "KEY q down" and "Exit", in that
    // order, and the process must end with status 0.
    ::testing::AssertionResult quit(std::chrono::milliseconds bound = std::chrono::seconds(60));
    std::optional<ExitStatus> wait(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        return child->wait(e2e::scaled(bound));
    }

    // A key tapped, with an optional modifier held, as the keyboard would;
    // the pointer is brought over the window first if it has left it.
    void tap(unsigned long keysym, unsigned long modifier = 0);
    void click(unsigned int button, int x, int y);
    // A key held down this long, as a user holds it, then released.
    void hold(unsigned long keysym, std::chrono::milliseconds duration);

    // Asks for a new client size from outside and waits, with a bound, until
    // the window has it: a window manager applies the request in its own time.
    ::testing::AssertionResult resize(int width, int height);
    // Makes sure window pixel (px, py), which may lie past the window's
    // edge, is on the screen: if not, the window is moved to the top left
    // and the move waited for, as a user would drag it there first.
    ::testing::AssertionResult makeRoom(int px, int py);

    // The size of what shows the window's GL pixels: the client, or the part
    // of it that a toolkit keeps within limits of its own.
    bool drawnSize(int& width, int& height);
    // Whether it is a Windows program (run under Wine): its console and
    // its window follow Windows' rules.
    bool windowsProgram() const;
    // The smallest and largest client sizes the window can take: the
    // screen's on X; a Windows program (run under Wine) is kept within
    // limits of Windows' own (a least width, the screen less a margin),
    // found here by asking for the extremes.
    void sizeLimits(int& minW, int& minH, int& maxW, int& maxH);

    // What the pan line of one drag step may be, given the exact line for
    // the offset so far. Exactly that on a bare server; under a window
    // manager's button grab the server hands on the held motion with
    // repeated positions, so any pan line, the drag's last near the exact.
    lines::Expected panLine(const std::string& exact, bool lastOfDrag) const;
    // The same for a drag sent faster than Tavrin reads it. Windows merges
    // the motion that piles up before a program takes it into one move, so
    // there a drag gives one run of pan lines, the last near the exact
    // line, and nothing is expected of the steps before.
    std::optional<lines::Expected> fastPanLine(const std::string& exact, bool lastOfDrag) const;
    // Whether one action's lines must be read before the next action is
    // sent: events sent during a window manager's grab of a press overtake
    // the press, and merged motion leaves a drag's count of lines open.
    bool readLinesBeforeNextAction() const { return managedDesktop || windowsProgram(); }
    // How many KiB the resident size may grow over a storm when Tavrin's
    // own growth may be `ownKiB`, and why, where more is allowed.
    struct Allowance {
        long kib;
        std::string why;
    };
    Allowance residentGrowthAllowance(long ownKiB) const;
    // Whether this test has the X server to itself, and so may kill it.
    bool ownsServer() const { return server != nullptr; }
    // Ends the private X server at once, as a crash would.
    void killServer();

    std::unique_ptr<XvfbServer> server;
    std::string display;
    std::unique_ptr<XSession> xs;
    XSession& x;
    std::unique_ptr<ChildProcess> child;
    Window window = 0;
    std::vector<std::string> startupLines;
    // The window's top-left on the screen when it first showed, before
    // start() moved it (on a bare server it moves it to the top left).
    int placedX = 0;
    int placedY = 0;
    std::vector<std::string> wrapper;
    // What DISPLAY is set to for the program: the test's display unless set.
    std::optional<std::string> displayVariable;
    ChildStreams streams;

private:
    // Whether no window titled Tavrin is left on the display, within the bound.
    bool windowGone(std::chrono::milliseconds bound);

    bool managedDesktop = false;
};

template <typename Pred>
Image TavrinProcess::captureUntil(Pred ready, std::chrono::milliseconds bound) {
    Image image;
    waitUntil([&] { return ready(image = x.capture(x.drawn(window))); }, e2e::scaled(bound),
              std::chrono::milliseconds(10));
    return image;
}
