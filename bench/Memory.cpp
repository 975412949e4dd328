// SPDX-License-Identifier: MIT
#include "bench/Memory.h"

#include <thread>

// Reads resident memory from outside the measured process, in KiB, and gives it in MiB: 51200 KiB
// is 50 MiB.
double peakResidentMiB(pid_t pid) { return static_cast<double>(procStatusKiB(pid, "VmHWM:")) / 1024.0; }

void residentGrowth(BenchRig& rig, const Program& p, double seconds, double& earlyMiB, double& lateMiB) {
    Running r = rig.launch(p, {});
    if (!rig.firstFrame(p, r)) {
        // Both results keep the caller's values when no first frame came.
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    earlyMiB = static_cast<double>(r.child->residentKiB()) / 1024.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    lateMiB = static_cast<double>(r.child->residentKiB()) / 1024.0;
    rig.close(r);
}
