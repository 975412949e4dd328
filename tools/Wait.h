// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <thread>

// Asks `ready` every `poll` until it holds or `bound` has passed, and says
// whether it held. It sleeps between looks, leaving the cores to the
// program being watched.
template <typename Ready>
bool waitUntil(Ready ready, std::chrono::steady_clock::duration bound,
               std::chrono::steady_clock::duration poll = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}
