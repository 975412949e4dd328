// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "tests/viewer/GlRig.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no window, and runs without the test
    // environment.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "These tests draw into a real window: run them under an X display "
                     "(scripts/test.sh starts a virtual one).\n";
        return 1;
    }
    rig::createWindow(&argc, argv);
    return RUN_ALL_TESTS();
}
