// The price list: it loads quietly when good, is named on standard error when
// not, and never changes the echo.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "run_program.hpp"

using namespace std::string_literals;
using transakcje_test::cennikPath;
using transakcje_test::cukierPath;
using transakcje_test::echoOf;
using transakcje_test::message;
using transakcje_test::oneLine;
using transakcje_test::oneLineWords;
using transakcje_test::Result;
using transakcje_test::Sandbox;
using transakcje_test::target;

namespace {

struct PriceCase {
    const char* name;
    std::string file;
    std::string error; // what follows the file's name on standard error; empty for a good list
    // What a Windows build says instead, where its text mode differs.
    std::optional<std::string> windowsError = std::nullopt;
};

void PrintTo(const PriceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PriceList : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceList, IsReportedWithoutChangingTheEcho)
{
    const PriceCase& c = GetParam();
    const Sandbox box;
    box.write("cukier.txt", oneLine);
    box.write("cennik.txt", c.file);
    const Result r = box.run();
    const std::string error = target().windows ? c.windowsError.value_or(c.error) : c.error;
    EXPECT_EQ(r.out, echoOf(oneLineWords));
    if (error.empty()) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    } else {
        EXPECT_EQ(r.err, message(cennikPath, error));
        EXPECT_EQ(r.status, 1);
    }
}

// clang-format off
const PriceCase goodLists[] = {
    {"OneLine", "159 194 215 237 249 263 277 290 305 318\n", ""},
    {"TenLines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", ""},
    {"MixedLayout", "\t 1 2\r\n\n3\v4\f5\r\n6 7 8\n  9\n10", ""},
    {"SignsAndLimits", "+1 -2 2147483647 -2147483648 +2147483647 -0 +0 007 0 -1\n", ""},
    // Saved as "UTF-8 with BOM", as editors on Windows do.
    {"ByteOrderMark", "\xEF\xBB\xBF" "1 2 3 4 5 6 7 8 9 10\r\n", ""},
    {"AnythingAfterTheTenth", "1 2 3 4 5 6 7 8 9 10 11 abc 99999999999 1,5", ""},
};

const PriceCase badLists[] = {
    {"Empty", "", "price 1: missing"},
    {"OnlyWhiteSpace", " \n\t\r\n", "price 1: missing"},
    {"NineNumbers", "1 2 3 4 5 6 7 8 9\n", "price 10: missing"},
    {"Word", "1 2 abc 4 5 6 7 8 9 10\n", "price 3: not an integer"},
    {"OnlyTheFirstOfTwoBadPrices", "1 abc 3 4 5 6.5 7 8 9 10\n", "price 2: not an integer"},
    {"DecimalPoint", "1.5 2 3 4 5 6 7 8 9 10\n", "price 1: not an integer"},
    {"DecimalComma", "1 2 3 4 5 6 7 8 9,5 10\n", "price 9: not an integer"},
    {"TrailingLetters", "1 2 3 4 5 6 7 8 9 10zl\n", "price 10: not an integer"},
    {"LoneSign", "1 - 3 4 5 6 7 8 9 10\n", "price 2: not an integer"},
    {"SignAtTheEnd", "1 2 3 4 5 6 7 8 9 +", "price 10: not an integer"},
    {"AboveTheRange", "2147483648 2 3 4 5 6 7 8 9 10\n", "price 1: out of range"},
    {"BelowTheRange", "1 -2147483649 3 4 5 6 7 8 9 10\n", "price 2: out of range"},
    {"FarAboveTheRange", "1 2 3 4 5 6 7 8 9 99999999999999999999999", "price 10: out of range"},
    // Too big, but not a number at all: the word is what counts.
    {"LettersAfterTooBigANumber", "2147483648x 2 3 4 5 6 7 8 9 10\n", "price 1: not an integer"},
    {"DecimalPointAfterTooBigANumber", "1 2 3 4 5 6 7 8 9 99999999999.5", "price 10: not an integer"},
    // Only a whole byte order mark, once, is skipped.
    {"PartOfAByteOrderMark", "\xEF\xBB" "1 2 3 4 5 6 7 8 9 10\n", "price 1: not an integer"},
    {"FirstByteOfAByteOrderMark", "\xEF" "1 2 3 4 5 6 7 8 9 10\n", "price 1: not an integer"},
    {"ByteOrderMarkThenNul", "\xEF\xBB\xBF\0" "1 2 3 4 5 6 7 8 9 10\n"s, "price 1: not an integer"},
    // Nothing more is read after a partial mark: not "price 4: missing".
    {"PartOfAByteOrderMarkThenThreePrices", "\xEF\xBB" "1 2 3\n", "price 1: not an integer"},
    {"TwoByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF" "1 2 3 4 5 6 7 8 9 10\n", "price 1: not an integer"},
    // In a text-mode read on Windows, Ctrl-Z ends the file.
    {"CtrlZ", "1 2 3\x1a 4 5 6 7 8 9 10\n", "price 3: not an integer", "price 4: missing"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Good, PriceList, ::testing::ValuesIn(goodLists),
                         ::testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Bad, PriceList, ::testing::ValuesIn(badLists),
                         ::testing::PrintToStringParamName());

// In the order of the run: the transactions file is opened before the price
// list, and read after it.
TEST(PriceListFile, BothFilesFailingAreReportedInTheOrderOfTheRun)
{
    const Sandbox box;
    const Result missing = box.run();
    EXPECT_EQ(missing.out, echoOf({}));
    EXPECT_EQ(missing.err, message(cukierPath, "No such file or directory") +
                               message(cennikPath, "No such file or directory"));
    EXPECT_EQ(missing.status, 1);

    if (!target().windows) { // where a folder can be opened, and fails when read
        std::filesystem::create_directory(box.data("cukier.txt"));
        const Result folder = box.run();
        EXPECT_EQ(folder.out, echoOf({}));
        EXPECT_EQ(folder.err, message(cennikPath, "No such file or directory") +
                                  message(cukierPath, "Is a directory"));
        EXPECT_EQ(folder.status, 1);
    }
}

} // namespace
