#include "bench/Memory.h"

#include <fstream>
#include <string>
#include <thread>

namespace {

long statusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (in >> field) {
        if (field == name) {
            long kib = -1;
            in >> kib;
            return kib;
        }
    }
    return -1;
}

}  // namespace

double peakResidentMiB(pid_t pid) { return static_cast<double>(statusField(pid, "VmHWM:")) / 1024.0; }

void residentGrowth(BenchRig& rig, const Program& p, double seconds, double& earlyMiB, double& lateMiB) {
    Running r = rig.launch(p, {});
    if (!rig.firstFrame(p, r)) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    earlyMiB = static_cast<double>(statusField(r.child->pid(), "VmRSS:")) / 1024.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    lateMiB = static_cast<double>(statusField(r.child->pid(), "VmRSS:")) / 1024.0;
    rig.close(r);
}
