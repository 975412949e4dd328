// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "bench/BenchRig.h"

// Function name → instructions (per frame, once divided by the frames counted).
using Profile = std::map<std::string, double>;

// Instructions per frame under callgrind, counted from the `shortFrames`-th
// buffer swap to the `longFrames`-th of one run, so that start-up and exit
// are left out. With `perFrame`, the same for every function. 0 if the run
// failed.
double instructionsPerFrame(BenchRig& rig, const Program& p, int shortFrames, int longFrames, Profile* perFrame);
// The same count, measured until two measurements agree within 0.1 % (at
// most four); 0 when none do or a run fails.
double agreedInstructionsPerFrame(BenchRig& rig, const Program& p, int shortFrames, int longFrames);

// A function's object as callgrind names it, "[/abs/path/lib.so.1]", made
// readable on any machine: relative to `buildDir` for our own programs, the
// file name alone for the system's libraries.
std::string shortObject(const std::string& entry, const std::string& buildDir);
