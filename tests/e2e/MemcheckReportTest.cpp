// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/e2e/MemcheckReport.h"

namespace {

using memcheck::errorRecords;
using memcheck::fromTavrin;

// The attribution rule on small reports, ours and the driver's.
TEST(MemcheckReport, ErrorsAreAttributedByTheirInnermostKnownFrame) {
    // Adjacent literals join, so a frame split over several source lines is still one log line;
    // only "\n" ends one. The "==1== " lines strip to empty text, which is what closes a record.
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
    // The leading blank line adds no record, because nothing has been collected yet, and the last
    // one closes the fourth. This must be an ASSERT: the indexing below would run past the end of
    // a shorter vector.
    ASSERT_EQ(records.size(), 4u);
    // The vgpreload frame is skipped, so SceneViewer.cpp:52 decides.
    EXPECT_TRUE(fromTavrin(records[0])) << "allocated by Tavrin";
    EXPECT_FALSE(fromTavrin(records[1])) << "allocated by the driver";
    // Both libstdc++ frames are passed over before SceneViewer.cpp:158 matches.
    EXPECT_TRUE(fromTavrin(records[2])) << "an unset byte Tavrin handed to the stream";
    // swrast_dri.so is not a pass-through library, so the first frame already decides.
    EXPECT_FALSE(fromTavrin(records[3])) << "the driver's own, under Tavrin's call";
}

}  // namespace
