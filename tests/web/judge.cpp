// SPDX-License-Identifier: MIT
// The native tests' screen model and console lines, for the browser tests
// in node: one source of truth for what the canvas and the console must
// show.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "tests/support/ConsoleLines.h"
#include "tests/support/KeyCommands.h"
#include "tests/screen/ScreenModel.h"

namespace {

// The rules for the browser's GL: its lines as the renderer WebGL reports
// draws them; the polygon is the fan the page hands WebGL, filled exactly.
screen::State stateOf(int width, int height, double viewX, double viewY, double viewAngle, double shapeX,
                      double shapeY, double shapeAngle, const char* renderer) {
    return {width,  height, viewX, viewY, viewAngle, shapeX, shapeY, shapeAngle,
            screen::Rules{screen::rulesFor(renderer).lines, screen::ConcaveFill::fanFromFirstVertex}};
}

const char* kept(std::string text) {
    static std::string held;
    held = std::move(text);
    return held.c_str();
}

}  // namespace

extern "C" {

// "" when the captured canvas (RGBA, rows top-down as on screen) shows the
// state, else the model's account of the faults.
const char* judge(int width, int height, double viewX, double viewY, double viewAngle, double shapeX, double shapeY,
                  double shapeAngle, const char* renderer, const std::uint8_t* rgba, int shown) {
    const screen::Model model(stateOf(width, height, viewX, viewY, viewAngle, shapeX, shapeY, shapeAngle, renderer));
    Image shot{width, height, {}};
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    shot.pixels.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        shot.pixels.push_back({rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]});
    }
    return kept(model.mismatches(shot, shown));
}

// The colours a pixel may show for a state: a bit set of screen::Allowed.
int allowed(int width, int height, double viewX, double viewY, double viewAngle, double shapeX, double shapeY,
            double shapeAngle, const char* renderer, int x, int y) {
    const screen::Model model(stateOf(width, height, viewX, viewY, viewAngle, shapeX, shapeY, shapeAngle, renderer));
    return model.allowed(x, height - 1 - y);
}

float pan_step(int pixels) { return lines::panStep(pixels); }
const char* pan_line(float viewX, float viewY) { return kept(lines::pan(viewX, viewY)); }
const char* probe_line(int x, int y, int r, int g, int b, int a) { return kept(lines::probe(x, y, r, g, b, a)); }

// The window pixel inside the polygon at rest: x for axis 0, y for 1.
EMSCRIPTEN_KEEPALIVE int inside_polygon_at_rest(int axis) {
    return axis == 0 ? screen::kInsidePolygonAtRest.x : screen::kInsidePolygonAtRest.y;
}

// What each command key's press changes, as JSON: {"i": {"viewX": 0, ...}, ...}.
EMSCRIPTEN_KEEPALIVE const char* key_commands() {
    std::ostringstream json;
    const char* sep = "{";
    for (const keys::Command& c : keys::kCommands) {
        const keys::Change& d = c.change;
        json << sep << "\"" << c.key << "\": {\"viewX\": " << d.viewX << ", \"viewY\": " << d.viewY
             << ", \"viewAngle\": " << d.viewAngle << ", \"shapeX\": " << d.shapeX << ", \"shapeY\": " << d.shapeY
             << ", \"shapeAngle\": " << d.shapeAngle << "}";
        sep = ", ";
    }
    json << "}";
    return kept(json.str());
}
}
