// SPDX-License-Identifier: MIT
#pragma once

// The size in pixels of the window every Tavrin program opens, until the
// first reshape arrives; apart from the toolkit, for the programs that
// watch the window from outside.
constexpr int INITIAL_WIDTH = 1270;
constexpr int INITIAL_HEIGHT = 600;
