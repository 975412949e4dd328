// SPDX-License-Identifier: MIT
// What GL is handed, read back through its feedback mode: the vertices in
// window coordinates, before any pixel is decided. The pixels cannot show
// every vertex: the marker's (20, 30) lies inside the fan triangle that GL
// fills from the first vertex, so moving it by a unit changes no pixel on
// Mesa, though another GL, splitting the outline otherwise, would show it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/KeyCommands.h"
#include "tests/viewer/GlRig.h"

namespace {

using ViewerGeometry = ViewerFixture;

struct Handed {
    std::vector<screen::Vertex> polygon;
    std::vector<screen::Vertex> lines;
};

// The scene's primitives as GL's feedback gives them, each vertex once.
::testing::AssertionResult feedback(SceneViewer& viewer, Handed& handed) {
    std::vector<GLfloat> buffer(1 << 14);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    viewer.drawScene();
    const GLint n = glRenderMode(GL_RENDER);
    if (n < 0) {
        return ::testing::AssertionFailure() << "the feedback overflowed " << buffer.size() << " values";
    }
    const auto keep = [](std::vector<screen::Vertex>& into, GLfloat x, GLfloat y) {
        for (const auto& v : into) {
            if (v.x == x && v.y == y) {
                return;
            }
        }
        into.push_back({"", x, y});
    };
    for (GLint i = 0; i < n;) {
        const auto token = static_cast<GLenum>(buffer[static_cast<std::size_t>(i++)]);
        const auto take = [&](std::vector<screen::Vertex>& into, GLint count) {
            for (GLint k = 0; k < count; ++k, i += 2) {
                keep(into, buffer[static_cast<std::size_t>(i)], buffer[static_cast<std::size_t>(i + 1)]);
            }
        };
        if (token == GL_POLYGON_TOKEN) {
            take(handed.polygon, static_cast<GLint>(buffer[static_cast<std::size_t>(i++)]));
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            take(handed.lines, 2);
        } else {
            return ::testing::AssertionFailure() << "an unexpected feedback token " << token;
        }
    }
    return ::testing::AssertionSuccess();
}

// A vertex lies where the geometry puts it to within the float rounding of
// GL's matrices, far below the unit a moved vertex is off.
constexpr double kRounding = 1.0 / 1024;

// Each expected vertex is handed to GL, and nothing else is.
std::string compare(const std::vector<screen::Vertex>& expected, const std::vector<screen::Vertex>& observed,
                    const char* primitive) {
    std::ostringstream why;
    const auto nearest = [](const screen::Vertex& v, const std::vector<screen::Vertex>& among) {
        const screen::Vertex* best = nullptr;
        for (const auto& o : among) {
            if (best == nullptr || std::hypot(o.x - v.x, o.y - v.y) < std::hypot(best->x - v.x, best->y - v.y)) {
                best = &o;
            }
        }
        return best;
    };
    for (const auto& e : expected) {
        const screen::Vertex* o = nearest(e, observed);
        if (o == nullptr || std::hypot(o->x - e.x, o->y - e.y) > kRounding) {
            why << "\n  " << e.name << ": expected at window (" << e.x << ", " << e.y << "), nearest in the "
                << primitive;
            if (o == nullptr) {
                why << ": none";
            } else {
                why << " at (" << o->x << ", " << o->y << ")";
            }
        }
    }
    for (const auto& o : observed) {
        const screen::Vertex* e = nearest(o, expected);
        if (e == nullptr || std::hypot(o.x - e->x, o.y - e->y) > kRounding) {
            why << "\n  a " << primitive << " vertex at window (" << o.x << ", " << o.y << ") the geometry has not";
        }
    }
    return why.str();
}

// At rest and after each command key: the polygon's five vertices and the
// frame's four corners, where the state puts them.
TEST_F(ViewerGeometry, GlIsHandedTheMarkerAndFrameVerticesOfEveryKeyState) {
    std::vector<std::pair<char, keys::Change>> states{{0, {}}};
    for (const auto& c : keys::kCommands) {
        states.emplace_back(c.key, c.change);
    }
    for (const auto& [key, change] : states) {
        SceneViewer fresh(console.file());
        ASSERT_TRUE(fresh.init(INITIAL_WIDTH, INITIAL_HEIGHT));
        fresh.buildScene();
        if (key != 0) {
            fresh.onKey(key, true);
        }
        takeConsole();
        const std::string when = key == 0 ? "at rest" : std::string("after ") + key;
        Handed handed;
        ASSERT_TRUE(feedback(fresh, handed)) << when;
        const auto all = screen::vertices({.width = INITIAL_WIDTH,
                                           .height = INITIAL_HEIGHT,
                                           .viewX = change.viewX,
                                           .viewY = change.viewY,
                                           .viewAngle = change.viewAngle,
                                           .shapeX = change.shapeX,
                                           .shapeY = change.shapeY,
                                           .shapeAngle = change.shapeAngle});
        const std::vector<screen::Vertex> marker(all.begin(), all.begin() + 5);
        const std::vector<screen::Vertex> frame(all.begin() + 5, all.end());
        const std::string why = compare(marker, handed.polygon, "polygon") + compare(frame, handed.lines, "frame");
        EXPECT_TRUE(why.empty()) << when << ":" << why;
    }
}

}  // namespace
