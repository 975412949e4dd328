// SPDX-License-Identifier: MIT
#pragma once

// The seven toolkit callbacks, each a one-line forwarder to the viewer, and
// the frame clock that drives the idle redisplay. Shared by every entry
// point, so that the desktop and the web page react to input alike.
//
// Registers them for the current window, in this order: display, reshape,
// key down, key up, mouse button, motion, idle.
void registerCallbacks();
