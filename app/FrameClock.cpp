// SPDX-License-Identifier: MIT
#include "app/FrameClock.h"

#include <cstdint>

// Subtracts as unsigned, where wraparound is defined, then reads the result as signed: 5 after
// 2000 gives -1.995 s.
float frameInterval(int nowMs, int lastMs) {
    const auto elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(nowMs) - static_cast<std::uint32_t>(lastMs));
    return static_cast<float>(elapsed) * 0.001f;
}
