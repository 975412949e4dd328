// SPDX-License-Identifier: MIT
#pragma once

// Seconds between two readings of the toolkit's millisecond clock. The
// difference is taken modulo 2^32, so it stays defined when the clock is
// reset at toolkit start-up or wraps after about 24.8 days.
float frameInterval(int nowMs, int lastMs);
