// SPDX-License-Identifier: MIT
#pragma once

// The real window that a test program draws its viewer into: Tavrin's
// initial size and display mode, nothing drawn until the test draws.
namespace rig {

void openTestWindow(int* argc, char** argv, const char* title);

}  // namespace rig
