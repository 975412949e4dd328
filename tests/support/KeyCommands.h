// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// What each command key does to the viewer's state when pressed, in the
// viewer's single-precision units: ten pixels or ten degrees a press. The
// one table every test that follows keys sums from; q, which ends the
// program, is not in it.
namespace keys {

struct Change {
    float viewX = 0;
    float viewY = 0;
    float viewAngle = 0;
    float shapeX = 0;
    float shapeY = 0;
    float shapeAngle = 0;
};

struct Command {
    char key;
    Change change;
};

inline constexpr std::array<Command, 12> kCommands{{
    {'i', {.shapeY = 10}},    {'k', {.shapeY = -10}},    {'j', {.shapeX = -10}},
    {'l', {.shapeX = 10}},    {'o', {.shapeAngle = 10}}, {'u', {.shapeAngle = -10}},
    {'e', {.viewY = 10}},     {'d', {.viewY = -10}},     {'s', {.viewX = -10}},
    {'f', {.viewX = 10}},     {'w', {.viewAngle = 10}},  {'r', {.viewAngle = -10}},
}};

// The command of a key, or null for a key that only reports.
constexpr const Change* commandOf(char key) {
    for (const Command& c : kCommands) {
        if (c.key == key) {
            return &c.change;
        }
    }
    return nullptr;
}

// A state that follows the keys: each pressed command key added in the
// viewer's float arithmetic.
struct Sum : Change {
    void press(char key) {
        if (const Change* c = commandOf(key)) {
            viewX += c->viewX;
            viewY += c->viewY;
            viewAngle += c->viewAngle;
            shapeX += c->shapeX;
            shapeY += c->shapeY;
            shapeAngle += c->shapeAngle;
        }
    }
};

}  // namespace keys
