// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>

#include "tools/ChildProcess.h"

namespace {

using namespace std::chrono_literals;

TEST(ChildProcess, AProgramThatCannotBeRunSaysWhyAndExits127) {
    ChildProcess child({"/nonexistent/tavrin-test-program", "--flag"});
    // Starting succeeds even though the program cannot be run; the failure arrives later, as exit
    // code 127, the shell's own code for a command not found, and as text on the error stream.
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.readLine(30s), std::nullopt) << "no console at all, and no wait for one";
    const auto status = child.wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 127) << toString(*status);
    EXPECT_EQ(child.errors(), "cannot run /nonexistent/tavrin-test-program: No such file or directory\n");
}

TEST(ChildProcess, LinesAndStatusOfAProgramThatRuns) {
    // The script writes to both streams and leaves "four" without a newline, so the test covers
    // line splitting, stream separation and a nonzero exit code together.
    ChildProcess child({"/bin/sh", "-c", "echo one; echo two >&2; printf 'three\\nfour'; exit 3"});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.readLine(30s), "one");
    EXPECT_EQ(child.readLine(30s), "three");
    EXPECT_EQ(child.readLine(30s), std::nullopt) << "an unterminated last line is not a line";
    const auto status = child.wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 3) << toString(*status);
    EXPECT_EQ(child.errors(), "two\n");
}

}  // namespace
