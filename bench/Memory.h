// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include "bench/BenchRig.h"

// Peak resident memory of a running process so far (VmHWM), MiB; negative if unknown.
double peakResidentMiB(pid_t pid);

// Resident memory (VmRSS) 1 s after the first frame and `seconds` later, MiB.
void residentGrowth(BenchRig& rig, const Program& p, double seconds, double& earlyMiB, double& lateMiB);
