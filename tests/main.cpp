/*
 * Starts the test runner: GoogleTest takes its own options first, then the skip and slow-test
 * tables are checked, and the arguments left over name the program under test, unless tests are
 * only being listed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

#include "run_program.hpp"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!transakcje_test::rowsNameTests(std::cerr)) {
        return 2;
    }
    // Listing the tests, as CTest does to find them, needs no program.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const bool listLabels = argc > 1 && std::strcmp(argv[argc - 1], "--list-labels") == 0;
    if (!transakcje_test::setTarget(listLabels ? argc - 1 : argc, argv)) {
        return 2;
    }
    if (listLabels) {
        transakcje_test::listLabels(std::cout);
        return 0;
    }
    return RUN_ALL_TESTS();
}
