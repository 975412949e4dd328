// SPDX-License-Identifier: MIT
// The real binary under load and faults: input storms counted line by line,
// resize storms, a slow console reader and the X server going away.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/e2e/TavrinProcess.h"
#include "tests/support/KeyCommands.h"

namespace {

using namespace std::chrono_literals;
using lines::Expected;

struct KeyChoice {
    unsigned long keysym;
    char reported;
};

// Keys that deliver a character; q is left out, it would end the run.
std::vector<KeyChoice> reportingKeys() {
    std::vector<KeyChoice> keys;
    for (char c = 'a'; c <= 'z'; ++c) {
        if (c != 'q') {
            keys.push_back({static_cast<unsigned long>(XK_a + (c - 'a')), c});
        }
    }
    for (char c = '0'; c <= '9'; ++c) {
        keys.push_back({static_cast<unsigned long>(XK_0 + (c - '0')), c});
    }
    keys.push_back({XK_space, ' '});
    keys.push_back({XK_comma, ','});
    keys.push_back({XK_slash, '/'});
    keys.push_back({XK_Escape, '\x1b'});
    keys.push_back({XK_Return, '\r'});
    keys.push_back({XK_BackSpace, '\b'});
    keys.push_back({XK_Tab, '\t'});
    return keys;
}

// A press and its release are two requests: a test held up between them
// for longer than the server's repeat delay (660 ms on Xvfb), as a loaded
// machine can, would get repeats that a storm does not expect. Off while
// one lives, then as it was.
class NoKeyRepeat {
public:
    explicit NoKeyRepeat(XSession& session) : x(session), was(session.autoRepeating()) { x.autoRepeat(false); }
    ~NoKeyRepeat() { x.autoRepeat(was); }
    NoKeyRepeat(const NoKeyRepeat&) = delete;
    NoKeyRepeat& operator=(const NoKeyRepeat&) = delete;

private:
    XSession& x;
    bool was;
};

class TavrinStorm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrin.start());
        ASSERT_TRUE(tavrin.x.hasXTest());
        ASSERT_TRUE(tavrin.showsScene());
    }

    // Reads every line that is ready and checks it against the next expected.
    ::testing::AssertionResult drain(std::chrono::milliseconds bound) {
        while (checked < expected.size()) {
            const auto line = tavrin.line(bound);
            if (!line) {
                return ::testing::AssertionFailure()
                       << "line " << checked + 1 << " of " << expected.size() << " never came";
            }
            auto r = take(*line);
            if (!r) {
                return r;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Checks a line against the next expected one and moves on past it.
    ::testing::AssertionResult take(const std::string& line) {
        auto r = lines::matches(expected[checked], line);
        if (!r) {
            return r << " (line " << checked + 1 << ")";
        }
        lastLine = line;
        checked += lines::ends(expected[checked], line) ? 1 : 0;
        return r;
    }

    TavrinProcess tavrin;
    std::vector<Expected> expected;
    std::size_t checked = 0;
    std::string lastLine;
};

TEST_F(TavrinStorm, TenThousandInputEventsGiveOneLineEachInOrderAndNoGrowth) {
    const NoKeyRepeat noRepeat(tavrin.x);
    const auto keys = reportingKeys();
    std::mt19937 random(20261216);
    float viewX = 0;
    float viewY = 0;
    int pointerX = 0;
    int pointerY = 0;
    long eventsSent = 0;
    long residentBefore = -1;

    const auto moveTo = [&](int x, int y) {
        tavrin.x.pointerTo(tavrin.window, x, y);
        pointerX = x;
        pointerY = y;
        ++eventsSent;
    };
    const auto inside = [&](int limit) { return std::uniform_int_distribution<int>(5, limit - 5)(random); };

    for (int action = 0; eventsSent < 10000; ++action) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        if (kind < 6) {
            const KeyChoice k = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
            tavrin.x.key(k.keysym, true);
            tavrin.x.key(k.keysym, false);
            eventsSent += 2;
            expected.push_back(Expected::exactly(lines::key(k.reported, true)));
            expected.push_back(Expected::exactly(lines::key(k.reported, false)));
            if (const keys::Change* c = keys::commandOf(k.reported)) {
                viewX += c->viewX;
                viewY += c->viewY;
            }
        } else if (kind < 8) {
            moveTo(inside(1270), inside(600));
            tavrin.x.button(1, true);
            tavrin.x.button(1, false);
            eventsSent += 2;
            expected.push_back(Expected::probeAt(pointerX, pointerY));
        } else {
            moveTo(inside(1270), inside(600));
            tavrin.x.button(3, true);
            ++eventsSent;
            const int steps = std::uniform_int_distribution<int>(1, 5)(random);
            for (int s = 0; s < steps; ++s) {
                int x = inside(1270);
                int y = inside(600);
                if (x == pointerX && y == pointerY) {
                    x = x == 5 ? 6 : 5;  // no movement, no event
                }
                const int dx = x - pointerX;
                const int dy = y - pointerY;
                moveTo(x, y);
                viewX += lines::panStep(dx);
                viewY += lines::panStep(-dy);
                if (const auto want = tavrin.fastPanLine(lines::pan(viewX, viewY), s + 1 == steps)) {
                    expected.push_back(*want);
                }
            }
            tavrin.x.button(3, false);
            ++eventsSent;
        }
        if (tavrin.readLinesBeforeNextAction()) {
            ASSERT_TRUE(drain(60s)) << "after action " << action;
            // The sum's rounding depends on how the motion was split, so
            // go on from the offset Tavrin reached.
            if (kind >= 8) {
                ASSERT_TRUE(lines::readPan(lastLine, viewX, viewY)) << lastLine;
            }
        }
        // A backlog of X events waits in the toolkit's queue, in Tavrin's
        // memory: on a loaded machine an unbounded one grew it by half a
        // megabyte once. Catching up every 50 actions (about 150 events)
        // keeps the memory bound about leaks.
        if (action % 50 == 49) {
            ASSERT_TRUE(drain(60s)) << "after action " << action;
        }
        if (residentBefore < 0 && eventsSent >= 1000) {
            // Past warm-up: the first probes and drags have set up what they need.
            ASSERT_TRUE(drain(60s));
            residentBefore = tavrin.child->residentKiB();
        }
    }
    ASSERT_TRUE(drain(120s)) << "after " << eventsSent << " events";
    const long residentAfter = tavrin.child->residentKiB();
#ifndef TAVRIN_SANITIZED
    // Natively the storm's growth was at most one 4 KiB page in 21 runs, 20
    // of them in a row with both cores busy, and none in 20 more once it
    // caught up every 50 actions; four pages let that through.
    // Resident size only grows once the heap's free pages are used up: 256
    // bytes lost on every key event shows (about 400 KiB), 128 does not, and
    // is memcheck's to find.
    const auto allowance = tavrin.residentGrowthAllowance(16);
    EXPECT_LE(residentAfter - residentBefore, allowance.kib)
        << "resident memory grew from " << residentBefore << " KiB to " << residentAfter << " KiB, more than "
        << allowance.kib << " KiB" << (allowance.why.empty() ? "" : " (" + allowance.why + ")");
#else
    // The sanitizer holds freed memory in quarantine, so resident size says
    // nothing there; leaks are its own job at exit.
#endif
    std::cout << eventsSent << " X input events, " << expected.size() << " report lines checked; resident "
              << residentBefore << " KiB before, " << residentAfter << " KiB after" << std::endl;
    EXPECT_TRUE(tavrin.quit());
}

// Random sizes find what fixed ones miss: odd and even halves together,
// sizes far apart in turn, and the server's copy caught as it resizes.
TEST_F(TavrinStorm, TwoHundredResizesKeepTheOriginAtTheIntegerCentre) {
    int screenW = 0;
    int screenH = 0;
    tavrin.x.screenSize(screenW, screenH);
    // Resized within the limits the window shows at the smallest and
    // largest sizes.
    int minW = 1, minH = 1, maxW = screenW, maxH = screenH;
    tavrin.sizeLimits(minW, minH, maxW, maxH);
    ASSERT_TRUE(minW >= 1 && minH >= 1 && maxW <= screenW && maxH <= screenH && minW < 400 && maxH > 400)
        << "size limits: " << minW << " x " << minH << " to " << maxW << " x " << maxH;
    std::cout << "the window's client here: " << minW << " x " << minH << " to " << maxW << " x " << maxH
              << std::endl;
    const auto within = [&](int w, int h) {
        return std::make_pair(std::clamp(w, minW, maxW), std::clamp(h, minH, maxH));
    };
    std::vector<std::pair<int, int>> sizes = {
        within(1, 1),       within(1, 2),       within(2, 1),     within(3, 3),     within(screenW, screenH),
        within(1, screenH), within(screenW, 1), within(141, 121), within(142, 122), within(1271, 601),
        within(900, 500),   within(641, 479),   within(1270, 600)};
    std::mt19937 random(7);
    while (sizes.size() < 200) {
        sizes.emplace_back(std::uniform_int_distribution<int>(minW, maxW)(random),
                           std::uniform_int_distribution<int>(minH, maxH)(random));
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        ASSERT_TRUE(tavrin.resize(w, h)) << "resize " << i + 1;
        // Settled: the server shows the new size and the scene drawn for it.
        ASSERT_TRUE(tavrin.showsScene({}, 30s)) << "resize " << i + 1 << " to " << w << " x " << h;
        ASSERT_FALSE(tavrin.child->wait(0ms).has_value()) << "tavrin ended during resize " << i + 1;
    }
    EXPECT_EQ(tavrin.line(0ms), std::nullopt) << "a resize reports nothing";
    EXPECT_TRUE(tavrin.quit());
}

TEST_F(TavrinStorm, ASlowConsoleReaderLosesAndTearsNothing) {
    // Far more than a pipe holds, sent without reading, so tavrin blocks on
    // its console while X events keep queueing; then read it back slowly.
    const NoKeyRepeat noRepeat(tavrin.x);
    const auto keys = reportingKeys();
    for (int i = 0; i < 3000; ++i) {
        const KeyChoice k = keys[static_cast<std::size_t>(i) % keys.size()];
        tavrin.x.key(k.keysym, true);
        tavrin.x.key(k.keysym, false);
        expected.push_back(Expected::exactly(lines::key(k.reported, true)));
        expected.push_back(Expected::exactly(lines::key(k.reported, false)));
    }
    while (checked < expected.size()) {
        const auto line = tavrin.line(60s);
        ASSERT_TRUE(line.has_value()) << "line " << checked + 1 << " of " << expected.size() << " never came";
        ASSERT_TRUE(take(*line));
        if (checked % 500 == 0) {
            std::this_thread::sleep_for(50ms);  // a reader that falls behind, not a wait for anything
        }
    }
    EXPECT_TRUE(tavrin.quit());
}

TEST_F(TavrinStorm, TheXServerGoingAwayEndsItWithAnErrorNotAHang) {
    if (!tavrin.ownsServer()) {
        GTEST_SKIP() << "the X server is the desktop's, shared with other programs: not ours to kill";
    }
    // Under Wine the program never speaks X itself: this proves that what
    // users run there ends, and says why, when Wine loses the server.
    // What came on stderr before does not count: the toolkit and the GL
    // driver may write notes at start and at the first frame, so one is
    // drawn first.
    ASSERT_TRUE(tavrin.showsScene());
    const std::string before = tavrin.child->errors();
    tavrin.x.abandon();
    tavrin.killServer();
    const auto status = tavrin.wait(60s);
    ASSERT_TRUE(status.has_value()) << "still running a minute after its X server died";
    EXPECT_TRUE(status->exited) << toString(*status);
    EXPECT_NE(status->code, 0) << toString(*status);
    const std::string after = tavrin.child->errors().substr(before.size());
    EXPECT_FALSE(after.empty()) << "no message on stderr once the server died";
    std::cout << "stderr after the server died: " << after << std::endl;
}

}  // namespace
