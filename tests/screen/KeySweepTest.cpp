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
#include <sstream>
#include <string>
#include <vector>

#include "app/Window.h"
#include "tests/viewer/GlRig.h"

namespace {

// What each command key adds to the state, in units of its step.
struct KeyStep {
    char key;
    double screen::State::*field;
    int sign;
};
constexpr KeyStep kSteps[] = {
    {'l', &screen::State::shapeX, 1},    {'j', &screen::State::shapeX, -1},  {'i', &screen::State::shapeY, 1},
    {'k', &screen::State::shapeY, -1},   {'o', &screen::State::shapeAngle, 1}, {'u', &screen::State::shapeAngle, -1},
    {'f', &screen::State::viewX, 1},     {'s', &screen::State::viewX, -1},   {'e', &screen::State::viewY, 1},
    {'d', &screen::State::viewY, -1},    {'w', &screen::State::viewAngle, 1}, {'r', &screen::State::viewAngle, -1},
};

unsigned long fromEnv(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::stoul(text) : fallback;
}

// A state's keys: for each of the six quantities a number of steps, the
// marker and the view kept mostly in the window, every angle reachable;
// the presses shuffled, since each key adds to its own quantity alone.
std::string keysFor(std::mt19937& random) {
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int counts[] = {uniform(-60, 60), uniform(-30, 30), uniform(-18, 18),
                          uniform(-40, 40), uniform(-25, 25), uniform(-18, 18)};
    std::string keys;
    for (int q = 0; q < 6; ++q) {
        const char key = counts[q] >= 0 ? kSteps[2 * q].key : kSteps[2 * q + 1].key;
        keys.append(static_cast<std::size_t>(std::abs(counts[q])), key);
    }
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

screen::State stateAfter(const std::string& keys) {
    screen::State state;
    for (const char key : keys) {
        const auto* step = std::find_if(std::begin(kSteps), std::end(kSteps), [&](const KeyStep& s) { return s.key == key; });
        state.*(step->field) += step->sign * MOVE_STEP;
    }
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
    for (unsigned long n = 0; n < count; ++n) {
        const std::string keys = keysFor(random);
        std::ostringstream console;
        SceneViewer viewer{console};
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
