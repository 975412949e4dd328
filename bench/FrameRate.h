// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// What the preloaded swap counter wrote about one run of continuous redraw.
struct FrameTimes {
    double perSecond = 0;         // swaps after the first, over the time since it
    std::vector<double> frameMs;  // every interval between two swaps
};

// The environment that makes the swap counter record into `statsFile`.
std::vector<std::string> frameRecording(const std::string& swapcount, const std::string& statsFile);

// Reads and removes the record; false if there is none or it holds under two frames.
bool readFrameTimes(const std::string& statsFile, FrameTimes& out);
