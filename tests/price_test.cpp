// The price list: it loads quietly when good, is named on standard error when
// not, and never changes the echo.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "case_name.hpp"
#include "run_program.hpp"

using transakcje_test::echoOf;
using transakcje_test::eol;
using transakcje_test::Result;
using transakcje_test::Sandbox;
using transakcje_test::target;

namespace {

const std::string transactions = "2024-01-05 Nowak 12\n";
const std::string cennikMessage = "transakcje: ./Dane_PR2/cennik.txt: ";

std::string goodEcho()
{
    return echoOf({"2024-01-05", "Nowak", "12"});
}

struct PriceCase {
    const char* name;
    std::string file;
    std::string error; // what follows the file's name on standard error; empty for a good list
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
    box.write("cukier.txt", transactions);
    box.write("cennik.txt", c.file);
    const Result r = box.run();
    EXPECT_EQ(r.out, goodEcho());
    if (c.error.empty()) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    } else {
        EXPECT_EQ(r.err, cennikMessage + c.error + eol());
        EXPECT_EQ(r.status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Good, PriceList,
    ::testing::Values(PriceCase{"OneLine", "159 194 215 237 249 263 277 290 305 318\n", ""},
                      PriceCase{"TenLines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", ""},
                      PriceCase{"MixedLayout", "\t 1 2\r\n\n3\v4\f5\r\n6 7 8\n  9\n10", ""},
                      PriceCase{"SignsAndLimits",
                                "+1 -2 2147483647 -2147483648 +2147483647 -0 +0 007 0 -1\n", ""},
                      // Saved as "UTF-8 with BOM", as editors on Windows do.
                      PriceCase{"ByteOrderMark",
                                "\xEF\xBB\xBF"
                                "1 2 3 4 5 6 7 8 9 10\r\n",
                                ""},
                      PriceCase{"AnythingAfterTheTenth",
                                "1 2 3 4 5 6 7 8 9 10 11 abc 99999999999 1,5", ""}),
    transakcje_test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Bad, PriceList,
    ::testing::Values(
        PriceCase{"Empty", "", "price 1: missing"},
        PriceCase{"OnlyWhiteSpace", " \n\t\r\n", "price 1: missing"},
        PriceCase{"NineNumbers", "1 2 3 4 5 6 7 8 9\n", "price 10: missing"},
        PriceCase{"Word", "1 2 abc 4 5 6 7 8 9 10\n", "price 3: not an integer"},
        PriceCase{"DecimalPoint", "1.5 2 3 4 5 6 7 8 9 10\n", "price 1: not an integer"},
        PriceCase{"DecimalComma", "1 2 3 4 5 6 7 8 9,5 10\n", "price 9: not an integer"},
        PriceCase{"TrailingLetters", "1 2 3 4 5 6 7 8 9 10zl\n", "price 10: not an integer"},
        PriceCase{"LoneSign", "1 - 3 4 5 6 7 8 9 10\n", "price 2: not an integer"},
        PriceCase{"SignAtTheEnd", "1 2 3 4 5 6 7 8 9 +", "price 10: not an integer"},
        PriceCase{"AboveTheRange", "2147483648 2 3 4 5 6 7 8 9 10\n", "price 1: out of range"},
        PriceCase{"BelowTheRange", "1 -2147483649 3 4 5 6 7 8 9 10\n", "price 2: out of range"},
        PriceCase{"LettersAfterTooBigANumber", "2147483648x 2 3 4 5 6 7 8 9 10\n",
                  "price 1: not an integer"},
        PriceCase{"DecimalPointAfterTooBigANumber", "1 2 3 4 5 6 7 8 9 99999999999.5",
                  "price 10: not an integer"},
        PriceCase{"PartOfAByteOrderMark",
                  "\xEF\xBB"
                  "1 2 3 4 5 6 7 8 9 10\n",
                  "price 1: not an integer"},
        PriceCase{"TwoByteOrderMarks",
                  "\xEF\xBB\xBF\xEF\xBB\xBF"
                  "1 2 3 4 5 6 7 8 9 10\n",
                  "price 1: not an integer"},
        PriceCase{"FarAboveTheRange", "1 2 3 4 5 6 7 8 9 99999999999999999999999",
                  "price 10: out of range"}),
    transakcje_test::CaseName());

TEST(PriceListFile, MissingIsReported)
{
    const Sandbox box;
    box.write("cukier.txt", transactions);
    const Result r = box.run();
    EXPECT_EQ(r.out, goodEcho());
    EXPECT_EQ(r.err, cennikMessage + "No such file or directory" + eol());
    EXPECT_EQ(r.status, 1);
}

TEST(PriceListFile, FolderIsReported)
{
    const Sandbox box;
    box.write("cukier.txt", transactions);
    std::filesystem::create_directory(box.data("cennik.txt"));
    const Result r = box.run();
    EXPECT_EQ(r.out, goodEcho());
    EXPECT_EQ(r.err,
              cennikMessage + (target().windows ? "Permission denied" : "Is a directory") + eol());
    EXPECT_EQ(r.status, 1);
}

TEST(PriceListFile, BothFilesMissingAreBothReported)
{
    const Sandbox box;
    const Result r = box.run();
    EXPECT_EQ(r.out, echoOf({}));
    EXPECT_EQ(r.err, "transakcje: ./Dane_PR2/cukier.txt: No such file or directory" + eol() +
                         cennikMessage + "No such file or directory" + eol());
    EXPECT_EQ(r.status, 1);
}

} // namespace
