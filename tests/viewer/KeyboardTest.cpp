// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <iostream>

#include "shapes/Drawable.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/KeyCommands.h"
#include "tests/viewer/GlRig.h"

// Found by the test's printer, beside the type.
namespace keys {
void PrintTo(const Command& c, std::ostream* out) { *out << "key " << c.key; }
}  // namespace keys

namespace {

using ViewerKeys = ViewerFixture;

using keys::Command;

class ViewerCommandKeys : public ViewerFixture, public ::testing::WithParamInterface<Command> {};

TEST_P(ViewerCommandKeys, PressReportsAndMovesThePixelsAndTheReleaseOnlyReports) {
    const Command c = GetParam();
    const screen::State after{.viewX = c.change.viewX,
                              .viewY = c.change.viewY,
                              .viewAngle = c.change.viewAngle,
                              .shapeX = c.change.shapeX,
                              .shapeY = c.change.shapeY,
                              .shapeAngle = c.change.shapeAngle};
    viewer.onKey(c.key, true);
    EXPECT_EQ(takeConsole(), lines::key(c.key, true) + "\n");
    drawFrame();
    EXPECT_TRUE(rig::showsScene(after)) << "after pressing " << c.key;

    viewer.onKey(c.key, false);
    EXPECT_EQ(takeConsole(), lines::key(c.key, false) + "\n");
    drawFrame();
    EXPECT_TRUE(rig::showsScene(after)) << "a release changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerCommandKeys, ::testing::ValuesIn(keys::kCommands),
                         [](const auto& info) { return std::string(1, info.param.key); });

TEST_F(ViewerKeys, KeysOutsideTheTableOnlyReportEvenAsRawControlCharacters) {
    for (int value = 0; value < 256; ++value) {
        const char key = static_cast<char>(value);
        if (keys::commandOf(key) != nullptr || key == 'q') {
            continue;
        }
        viewer.onKey(key, true);
        viewer.onKey(key, false);
        ASSERT_EQ(takeConsole(), lines::key(key, true) + "\n" + lines::key(key, false) + "\n") << "byte " << value;
    }
    drawFrame();
    EXPECT_TRUE(rig::showsScene({})) << "after every byte outside the table";
}

TEST_F(ViewerKeys, NineTurnsOfTheShapeMakeAQuarterTurnAboutItsPosePoint) {
    viewer.onKey('l', true);
    viewer.onKey('l', true);  // pose point at (20, 0), so the turn is not about the origin
    for (int i = 0; i < 9; ++i) {
        viewer.onKey('o', true);
    }
    drawFrame();
    EXPECT_TRUE(rig::showsScene({.shapeX = 20, .shapeAngle = 90}));
}

TEST_F(ViewerKeys, NineViewTurnsTurnTheWholeSceneAndPanStaysInWindowUnits) {
    for (int i = 0; i < 9; ++i) {
        viewer.onKey('w', true);
    }
    drawFrame();
    EXPECT_TRUE(rig::showsScene({.viewAngle = 90}));
    viewer.onKey('f', true);
    drawFrame();
    EXPECT_TRUE(rig::showsScene({.viewX = 10, .viewAngle = 90})) << "f moves the turned scene right on screen";
}

// The end-to-end quit sees the lines and the status; only in process can a
// drawable say that the scene was deleted on the way out.
TEST(ViewerQuit, QReportsExitLastAndExitsZeroThroughNormalExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Normal exit destroys statics, so the viewer's scene is deleted on the
    // way out; the drawable says so after "Exit".
    struct Goodbye : Drawable {
        ~Goodbye() override { std::cerr << "scene deleted" << std::endl; }
        void draw() override {}
    };
    EXPECT_EXIT(
        {
            static SceneViewer viewer(stderr);
            viewer.buildScene();
            viewer.addDrawable(new Goodbye);
            viewer.onKey('q', true);
            std::cerr << "still running" << std::endl;
        },
        ::testing::ExitedWithCode(0), "^KEY q down\nExit\nscene deleted\n$");
}

}  // namespace
