// SPDX-License-Identifier: MIT
// The real binary under valgrind's memcheck, driven through a short session
// of every kind of input and closed by the window manager: no error may
// come from Tavrin's own code, and nothing it allocated may be left at
// exit, reachable or not, which shows that the close destroyed the viewer.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/TavrinProcess.h"

namespace {

using namespace std::chrono_literals;

// Memcheck's report split into error records: a record starts at a line
// "==pid== <text>" after a blank "==pid== " line.
std::vector<std::string> errorRecords(const std::string& log) {
    std::vector<std::string> records;
    std::istringstream in(log);
    std::string line;
    std::string current;
    bool inSummary = false;
    while (std::getline(in, line)) {
        const auto body = line.find("== ");
        const std::string text = body == std::string::npos ? line : line.substr(body + 3);
        if (text.rfind("HEAP SUMMARY", 0) == 0 || text.rfind("LEAK SUMMARY", 0) == 0) {
            inSummary = text.rfind("LEAK", 0) == 0;
        }
        if (text.empty()) {
            if (!current.empty()) {
                records.push_back(current);
            }
            current.clear();
        } else if (!inSummary) {
            current += text + "\n";
        }
    }
    if (!current.empty()) {
        records.push_back(current);
    }
    return records;
}

// A record is Tavrin's when its innermost frame past the allocator and the
// C and C++ standard libraries is in Tavrin's sources: those libraries do
// what their caller asks, so an error inside them (printing an unset byte)
// is the caller's. Tavrin is built with debug information, so an unnamed
// frame there is the driver's or its generated code.
bool fromTavrin(const std::string& record) {
    static const char* const ours[] = {"SceneViewer.cpp", "MarkerShape.cpp", "FrameClock.cpp", "main.cpp"};
    static const char* const passThrough[] = {"vgpreload", "libstdc++.so", "libc.so", "libc++.so"};
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        const bool frame =
            line.find(" at 0x") != std::string::npos || line.find(" by 0x") != std::string::npos;
        if (!frame) {
            continue;
        }
        // Standard library code inlined into an unnamed frame is named by
        // its symbol only; its own frames name the library.
        bool skip = false;
        for (const char* lib : passThrough) {
            skip = skip || line.find(lib) != std::string::npos;
        }
        if (skip) {
            continue;
        }
        for (const char* file : ours) {
            if (line.find(std::string("(") + file + ":") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    return false;
}

TEST(MemcheckE2E, ASessionOfEveryInputHasNoErrorInTavrinsCode) {
    // A directory of this run's own: other users and runs use the same
    // temporary directory.
    std::string dir = ::testing::TempDir() + "tavrin-memcheck.XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr) << "cannot make a directory from " << dir;
    // Gone on every way out, a failed assertion included.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removeDir(
        &dir, [](const std::string* d) { std::filesystem::remove_all(*d); });
    const std::string log = dir + "/memcheck.log";
    TavrinProcess tavrin({VALGRIND, "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=all",
                          "--num-callers=30",
                          "--keep-debuginfo=yes", "--log-file=" + log});
    ASSERT_TRUE(tavrin.start());
    ASSERT_TRUE(tavrin.showsScene({}, 120s));
    for (const auto key : {XK_l, XK_i, XK_o, XK_f, XK_w, XK_Escape}) {
        tavrin.tap(key);
        ASSERT_TRUE(tavrin.line(60s).has_value());
        ASSERT_TRUE(tavrin.line(60s).has_value());
    }
    tavrin.click(1, screen::kInsidePolygonAtRest.x, screen::kInsidePolygonAtRest.y);
    ASSERT_TRUE(tavrin.line(60s).has_value());
    tavrin.x.pointerTo(tavrin.window, 300, 300);
    tavrin.x.button(3, true);
    tavrin.x.pointerTo(tavrin.window, 320, 310);
    tavrin.x.pointerTo(tavrin.window, 340, 290);
    EXPECT_TRUE(tavrin.line(60s).has_value());
    EXPECT_TRUE(tavrin.line(60s).has_value());
    // Left presses past the window's edge, which the drag's grab still
    // delivers: the read there leaves the probe's buffer as it was, so an
    // unset byte in it is reported whatever the stack held.
    for (const auto& [px, py] : {std::pair{1500, 300}, std::pair{300, 900}}) {
        tavrin.x.pointerTo(tavrin.window, px, py);
        EXPECT_TRUE(tavrin.line(60s).has_value());
        tavrin.x.button(1, true);
        tavrin.x.button(1, false);
        const auto probe = tavrin.line(60s);
        ASSERT_TRUE(probe.has_value());
        EXPECT_TRUE(lines::matches(lines::Expected::probeAt(px, py), *probe));
    }
    tavrin.x.button(3, false);
    tavrin.x.resize(tavrin.window, 900, 500);
    tavrin.captureUntil([](const Image& i) { return i.width == 900; }, 60s);
    tavrin.click(1, 450, 250);
    ASSERT_TRUE(tavrin.line(60s).has_value());

    // The toolkit ends the process on a close through exit(), which runs
    // the viewer's destruction (its default, which main also asks for).
    tavrin.x.requestClose(tavrin.window);
    EXPECT_EQ(tavrin.linesUntilEnd(120s), std::vector<std::string>{}) << "a close reports nothing";
    const auto status = tavrin.wait(120s);
    ASSERT_TRUE(status.has_value()) << "still running after WM_DELETE_WINDOW";
    ASSERT_TRUE(status->exited && status->code == 0) << toString(*status);

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_NE(text.str().find("ERROR SUMMARY"), std::string::npos) << "no memcheck report in " << log;
    int ours = 0;
    for (const auto& record : errorRecords(text.str())) {
        if (fromTavrin(record)) {
            ++ours;
            ADD_FAILURE() << "memcheck error in Tavrin's code, or a block it allocated left at exit:\n" << record;
        }
    }
    EXPECT_EQ(ours, 0);
}

// The attribution rule on small reports, ours and the driver's.
TEST(MemcheckE2E, ErrorsAreAttributedByTheirInnermostKnownFrame) {
    const std::string log =
        "==1== \n"
        "==1== 56 bytes in 1 blocks are definitely lost in loss record 1 of 2\n"
        "==1==    at 0x1: operator new(unsigned long) (in "
        "/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
        "==1==    by 0x2: SceneViewer::buildScene() (SceneViewer.cpp:52)\n"
        "==1==    by 0x3: main (main.cpp:57)\n"
        "==1== \n"
        "==1== 3,072,000 bytes in 1 blocks are definitely lost in loss record 2 of 2\n"
        "==1==    at 0x1: malloc (in /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so)\n"
        "==1==    by 0x4: ???\n"
        "==1==    by 0x5: ??? (in /usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0)\n"
        "==1==    by 0x6: fgCreateWindow (in /usr/lib/x86_64-linux-gnu/libglut.so.3.12.0)\n"
        "==1==    by 0x3: main (main.cpp:46)\n"
        "==1== \n"
        "==1== Conditional jump or move depends on uninitialised value(s)\n"
        "==1==    at 0x7: std::ostreambuf_iterator<char> std::num_put<char>::_M_insert_int<long>(...) const "
        "(in "
        "/usr/lib/x86_64-linux-gnu/libstdc++.so.6.0.30)\n"
        "==1==    by 0x8: std::ostream& std::ostream::_M_insert<long>(long) (in "
        "/usr/lib/x86_64-linux-gnu/libstdc++.so.6.0.30)\n"
        "==1==    by 0x9: SceneViewer::probePixel(int, int) (SceneViewer.cpp:158)\n"
        "==1==    by 0xa: main (main.cpp:56)\n"
        "==1== \n"
        "==1== Conditional jump or move depends on uninitialised value(s)\n"
        "==1==    at 0xb: ??? (in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so)\n"
        "==1==    by 0xc: glutInit (in /usr/lib/x86_64-linux-gnu/libglut.so.3.12.0)\n"
        "==1==    by 0xd: main (main.cpp:38)\n"
        "==1== \n";
    const auto records = errorRecords(log);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(fromTavrin(records[0])) << "allocated by Tavrin";
    EXPECT_FALSE(fromTavrin(records[1])) << "allocated by the driver";
    EXPECT_TRUE(fromTavrin(records[2])) << "an unset byte Tavrin handed to the stream";
    EXPECT_FALSE(fromTavrin(records[3])) << "the driver's own, under Tavrin's call";
}

}  // namespace
