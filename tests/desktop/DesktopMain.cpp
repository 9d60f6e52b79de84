/*
 * Prepares the test environment and an X server before running the desktop tests against it.
 */
#include "DesktopSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kt::InstallTestEnvironment();
    // Listing the tests needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (!listing)
        dt::StartXServer();
    // Returning from main runs the exit handler StartXServer registered, which terminates Xvfb.
    return RUN_ALL_TESTS();
}
