// SPDX-License-Identifier: MIT
// The console as a hostile caller leaves it: standard streams closed, a
// report that cannot be written, a reader that goes away.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/TavrinProcess.h"

namespace {

using namespace std::chrono_literals;

const std::string kCannotWrite = "tavrin: cannot write the report to standard output: ";
// The documented status of a session whose report was lost.
constexpr int kReportLost = 74;

// What a descriptor of the running process refers to, as /proc shows it.
std::string descriptorTarget(pid_t pid, int fd) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char target[256];
    const ssize_t got = readlink(path.c_str(), target, sizeof target - 1);
    return got < 0 ? "nothing: no " + path : std::string(target, static_cast<std::size_t>(got));
}

// How many lines of the text are exactly this one, or, with `prefix`, begin
// with it; a line may end in "\r\n", as Windows writes stderr.
std::size_t linesOf(const std::string& text, const std::string& line, bool prefix = false) {
    std::size_t count = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') {
            l.pop_back();
        }
        count += prefix ? l.compare(0, line.size(), line) == 0 : l == line;
    }
    return count;
}

struct ClosedCase {
    const char* name;
    bool stdinClosed;
    bool stdoutClosed;
    bool stderrClosed;
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

class TavrinClosedStreams : public ::testing::TestWithParam<ClosedCase> {};

// Nothing else may take a closed standard descriptor: the X connection on
// descriptor 1 took the report and the window hung, black. Each is
// /dev/null, and the program runs as with that stream discarded.
TEST_P(TavrinClosedStreams, EachIsDevNullAndTheProgramRunsAsWithItDiscarded) {
    const ClosedCase& c = GetParam();
    TavrinProcess tavrin;
    if (tavrin.windowsProgram()) {
        GTEST_SKIP()
            << "under Wine the process's descriptors are Wine's, taken before the program starts (with "
               "stdout closed it puts a directory there; with stdin and stderr closed it ends at once)";
    }
    tavrin.streams.closeStdin = c.stdinClosed;
    tavrin.streams.closeStdout = c.stdoutClosed;
    tavrin.streams.closeStderr = c.stderrClosed;
    ASSERT_TRUE(tavrin.start());
    const bool closed[] = {c.stdinClosed, c.stdoutClosed, c.stderrClosed};
    for (int fd = 0; fd < 3; ++fd) {
        if (closed[fd]) {
            EXPECT_EQ(descriptorTarget(tavrin.child->pid(), fd), "/dev/null") << "descriptor " << fd;
        }
    }
    EXPECT_TRUE(tavrin.showsScene());
    tavrin.tap(XK_l);
    if (!c.stdoutClosed) {
        EXPECT_EQ(tavrin.line(), "KEY l down");
        EXPECT_EQ(tavrin.line(), "KEY l up");
    }
    EXPECT_TRUE(tavrin.showsScene({.shapeX = 10}));
    if (!c.stdoutClosed) {
        EXPECT_TRUE(tavrin.quit());
        return;
    }
    tavrin.tap(XK_q);
    const auto status = tavrin.wait(60s);
    ASSERT_TRUE(status.has_value()) << "still running a minute after q";
    EXPECT_TRUE(status->exited && status->code == 0)
        << toString(*status) << "; stderr: " << tavrin.child->errors();
    EXPECT_EQ(linesOf(tavrin.child->errors(), kCannotWrite, true), 0u) << tavrin.child->errors();
}

INSTANTIATE_TEST_SUITE_P(Console, TavrinClosedStreams,
                         ::testing::Values(ClosedCase{"Stdout", false, true, false},
                                           ClosedCase{"StdinAndStderr", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LostCase {
    const char* name;
    bool readerGoes;             // else stdout is /dev/full
    bool closedByWindowManager;  // else q
    const char* reason;
    const char* windowsReason;  // what the Windows C runtime says, under Wine
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class TavrinLostReport : public ::testing::TestWithParam<LostCase> {};

// A report that cannot be written is a failure, not a success: said once on
// stderr with the reason, the window working on, and a status that says so
// on q and on a close alike.
TEST_P(TavrinLostReport, IsSaidOnceTheWindowWorksOnAndTheStatusIs74) {
    const LostCase& c = GetParam();
    TavrinProcess tavrin;
    if (c.readerGoes) {
        tavrin.streams.ignoreSigpipe = true;
    } else {
        tavrin.streams.stdoutFile = "/dev/full";
    }
    ASSERT_TRUE(tavrin.start());
    ASSERT_TRUE(tavrin.showsScene());
    if (c.readerGoes) {
        tavrin.child->closeOutput();
    }
    // The first l's line is the first that fails where the reader goes; the
    // second l comes after the failure.
    tavrin.tap(XK_l);
    tavrin.tap(XK_l);
    EXPECT_TRUE(tavrin.showsScene({.shapeX = 20})) << "the window after the report failed";
    if (c.closedByWindowManager) {
        tavrin.x.requestClose(tavrin.window);
    } else {
        tavrin.tap(XK_q);
    }
    const auto status = tavrin.wait(60s);
    ASSERT_TRUE(status.has_value()) << "still running a minute after "
                                    << (c.closedByWindowManager ? "the close" : "q");
    const std::string& errors = tavrin.child->errors();
    EXPECT_TRUE(status->exited && status->code == kReportLost) << toString(*status) << "; stderr: " << errors;
    const std::string reason = tavrin.windowsProgram() ? c.windowsReason : c.reason;
    EXPECT_EQ(linesOf(errors, kCannotWrite + reason), 1u) << "stderr: " << errors;
    EXPECT_EQ(linesOf(errors, kCannotWrite, true), 1u)
        << "the failure is said once, not again for each lost line; stderr: " << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Console, TavrinLostReport,
    ::testing::Values(
        LostCase{"DevFullThenQ", false, false, "No space left on device", "No space left on device"},
        LostCase{"DevFullThenClose", false, true, "No space left on device", "No space left on device"},
        LostCase{"ReaderGoneThenQ", true, false, "Broken pipe", "Invalid argument"},
        LostCase{"ReaderGoneThenClose", true, true, "Broken pipe", "Invalid argument"}),
    [](const auto& info) { return std::string(info.param.name); });

// With SIGPIPE at its default, as a shell leaves it, a reader that goes away
// ends Tavrin by the signal, as it ends any writer of a pipeline.
TEST(TavrinLostReader, WithSigpipeAtItsDefaultEndsItByTheSignal) {
    TavrinProcess tavrin;
    if (tavrin.windowsProgram()) {
        GTEST_SKIP() << "Windows has no SIGPIPE: there the write fails, as the lost-report cases prove";
    }
    ASSERT_TRUE(tavrin.start());
    ASSERT_TRUE(tavrin.showsScene());
    tavrin.child->closeOutput();
    tavrin.tap(XK_l);
    const auto status = tavrin.wait(60s);
    ASSERT_TRUE(status.has_value()) << "still running a minute after its reader went";
    EXPECT_TRUE(!status->exited && status->signal == SIGPIPE)
        << toString(*status) << "; stderr: " << tavrin.child->errors();
    EXPECT_EQ(linesOf(tavrin.child->errors(), kCannotWrite, true), 0u) << tavrin.child->errors();
}

}  // namespace
