// SPDX-License-Identifier: MIT
// The screen model against the GL at hand over many states the keys reach,
// seeded: the real viewer draws each into the real window, the model of
// its geometry judges every pixel. Run on a second rasteriser (softpipe)
// it finds the model's false alarms; the seed and the number of states
// come from TAVRIN_SWEEP_SEED and TAVRIN_SWEEP_STATES, so a longer run,
// on llvmpipe and on softpipe, is
//   TAVRIN_SWEEP_SEED=9 TAVRIN_SWEEP_STATES=5000 bash scripts/test.sh default -R ViewerSweep

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/Window.h"
#include "tests/support/KeyCommands.h"
#include "tests/viewer/GlRig.h"

namespace {

unsigned long fromEnv(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::stoul(text) : fallback;
}

// A state's keys: for each of the six quantities a number of presses of
// one of its two keys (the table's neighbours), the marker and the view
// kept mostly in the window, every angle reachable; the presses shuffled,
// since each key adds to its own quantity alone.
std::string keysFor(std::mt19937& random) {
    // The most presses of each pair: shape y, x, angle, view y, x, angle.
    constexpr int kMost[] = {30, 60, 18, 25, 40, 18};
    std::string keys;
    for (std::size_t q = 0; q < 6; ++q) {
        const int count = std::uniform_int_distribution<int>(-kMost[q], kMost[q])(random);
        const keys::Command& first = keys::kCommands[2 * q];
        const keys::Command& second = keys::kCommands[2 * q + 1];
        const keys::Change& c = first.change;
        const bool firstAdds = c.viewX + c.viewY + c.viewAngle + c.shapeX + c.shapeY + c.shapeAngle > 0;
        keys.append(static_cast<std::size_t>(std::abs(count)), (count >= 0) == firstAdds ? first.key : second.key);
    }
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

screen::State stateAfter(const std::string& keys) {
    keys::Sum sum;
    for (const char key : keys) {
        sum.press(key);
    }
    screen::State state;
    state.viewX = sum.viewX;
    state.viewY = sum.viewY;
    state.viewAngle = sum.viewAngle;
    state.shapeX = sum.shapeX;
    state.shapeY = sum.shapeY;
    state.shapeAngle = sum.shapeAngle;
    return state;
}

TEST(ViewerSweep, EveryStateTheKeysReachShowsItsScene) {
    const unsigned long seed = fromEnv("TAVRIN_SWEEP_SEED", 1);
    const unsigned long count = fromEnv("TAVRIN_SWEEP_STATES", 300);
    ASSERT_TRUE(rig::resizeWindow(INITIAL_WIDTH, INITIAL_HEIGHT));
    std::cout << "judged as drawn by " << glGetString(GL_RENDERER) << ": " << count << " states of seed " << seed
              << std::endl;
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    int failed = 0;
    CapturedConsole console;
    for (unsigned long n = 0; n < count; ++n) {
        const std::string keys = keysFor(random);
        SceneViewer viewer{console.file()};
        ASSERT_TRUE(viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT));
        viewer.buildScene();
        for (const char key : keys) {
            viewer.onKey(key, true);
        }
        viewer.drawScene();
        const ::testing::AssertionResult shown = rig::showsScene(stateAfter(keys));
        // The first few in full; the count says how many more.
        if (!shown && ++failed <= 3) {
            ADD_FAILURE() << "seed " << seed << ", state " << n << ", keys \"" << keys << "\": " << shown.message();
        }
    }
    EXPECT_EQ(failed, 0) << "states of seed " << seed << " that do not show their scene, of " << count;
}

}  // namespace
