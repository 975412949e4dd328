// SPDX-License-Identifier: MIT
#pragma once

#include "bench/BenchRig.h"

// Start-up of a program just launched: from exec until the X server shows
// its first frame. Milliseconds, or a negative value if no frame came.
double startupMillis(BenchRig& rig, const Program& p, Running& r);
