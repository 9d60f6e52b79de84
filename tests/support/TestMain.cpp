/*
 * Prepares GoogleTest and the program folder, then runs the tests.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kt::InstallTestEnvironment();
    return RUN_ALL_TESTS();
}
