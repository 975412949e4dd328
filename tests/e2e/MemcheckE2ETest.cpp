// The real binary under valgrind's memcheck, driven through a short session
// of every kind of input: no error may come from Tavrin's own code.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <fstream>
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

// A record is Tavrin's when its innermost frame past the allocator is in
// Tavrin's sources; Tavrin is built with debug information, so an unnamed
// frame there is the driver's or its generated code.
bool fromTavrin(const std::string& record) {
    static const char* const ours[] = {"SceneViewer.cpp", "MarkerShape.cpp", "FrameClock.cpp", "main.cpp"};
    std::istringstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        const bool frame =
            line.find(" at 0x") != std::string::npos || line.find(" by 0x") != std::string::npos;
        if (!frame || line.find("vgpreload") != std::string::npos) {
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
    const std::string log = ::testing::TempDir() + "tavrin-memcheck.log";
    TavrinProcess tavrin({VALGRIND, "--tool=memcheck", "--leak-check=full", "--num-callers=30",
                          "--keep-debuginfo=yes", "--log-file=" + log});
    ASSERT_TRUE(tavrin.start());
    ASSERT_TRUE(tavrin.showsScene(0, 0, 0, 0, 120s));
    for (const auto key : {XK_l, XK_i, XK_o, XK_f, XK_w, XK_Escape}) {
        tavrin.tap(key);
        ASSERT_TRUE(tavrin.line(60s).has_value());
        ASSERT_TRUE(tavrin.line(60s).has_value());
    }
    tavrin.click(1, 675, 274);
    ASSERT_TRUE(tavrin.line(60s).has_value());
    tavrin.click(1, 5000 % 1270, 10);
    ASSERT_TRUE(tavrin.line(60s).has_value());
    tavrin.x.pointerTo(tavrin.window, 300, 300);
    tavrin.x.button(3, true);
    tavrin.x.pointerTo(tavrin.window, 320, 310);
    tavrin.x.pointerTo(tavrin.window, 340, 290);
    tavrin.x.button(3, false);
    EXPECT_TRUE(tavrin.line(60s).has_value());
    EXPECT_TRUE(tavrin.line(60s).has_value());
    tavrin.x.resize(tavrin.window, 900, 500);
    tavrin.captureUntil([](const Image& i) { return i.width == 900; }, 60s);
    tavrin.click(1, 450, 250);
    ASSERT_TRUE(tavrin.line(60s).has_value());

    tavrin.tap(XK_q);
    const auto rest = tavrin.linesUntilEnd(120s);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), "Exit");
    const auto status = tavrin.child->wait(120s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0) << toString(*status);

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_NE(text.str().find("ERROR SUMMARY"), std::string::npos) << "no memcheck report in " << log;
    int ours = 0;
    for (const auto& record : errorRecords(text.str())) {
        if (fromTavrin(record)) {
            ++ours;
            ADD_FAILURE() << "memcheck error in Tavrin's code:\n" << record;
        }
    }
    EXPECT_EQ(ours, 0);
}

// The attribution rule on two small reports: one of ours, one of the driver.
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
        "==1== \n";
    const auto records = errorRecords(log);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(fromTavrin(records[0]));
    EXPECT_FALSE(fromTavrin(records[1]));
}

}  // namespace
