#include <gtest/gtest.h>

#include "run_program.hpp"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests, as CTest does to find them, needs no program.
    if (!GTEST_FLAG_GET(list_tests) && !transakcje_test::setTarget(argc, argv)) {
        return 2;
    }
    return RUN_ALL_TESTS();
}
