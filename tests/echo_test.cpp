// The transaction echo: what the program prints for a transactions file, and
// how it reports the failures around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "run_program.hpp"

using namespace std::string_literals;
using transakcje_test::echoOf;
using transakcje_test::eol;
using transakcje_test::Result;
using transakcje_test::RunOptions;
using transakcje_test::Sandbox;
using transakcje_test::Stdout;
using transakcje_test::target;

namespace {

const std::string goodPrices = "10 20 30 40 50 60 70 80 90 100\n";
const std::string cukierMessage = "transakcje: ./Dane_PR2/cukier.txt: ";

// A sandbox with a good price list, so that only the transactions matter.
class Echo : public ::testing::Test {
protected:
    void SetUp() override { box.write("cennik.txt", goodPrices); }
    Sandbox box;
};

struct EchoCase {
    const char* name;
    std::string file;
    std::vector<std::string> words;
    // What a Windows build reads instead, where its text mode differs.
    std::vector<std::string> windowsWords;
    bool windowsDiffers = false;
};

// Names the case in test output, in place of a dump of its bytes.
void PrintTo(const EchoCase& c, std::ostream* os)
{
    *os << c.name;
}

class EchoFile : public Echo, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EchoFile, PrintsEachWordOnALineOfItsOwn)
{
    const EchoCase& c = GetParam();
    box.write("cukier.txt", c.file);
    const Result r = box.run();
    const auto& words = target().windows && c.windowsDiffers ? c.windowsWords : c.words;
    EXPECT_EQ(r.out, echoOf(words));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EchoFile,
    ::testing::Values(
        EchoCase{"Empty", "", {}, {}}, EchoCase{"OnlyWhiteSpace", " \t\n\r\n\v\f  \n\n", {}, {}},
        EchoCase{"SeparatorsAndBlankLines",
                 "  alpha\tbeta\r\ngamma\v\fdelta\n\n\n   \t\nepsilon",
                 {"alpha", "beta", "gamma", "delta", "epsilon"},
                 {}},
        EchoCase{"CarriageReturnLineEnds", "one\r\ntwo\rthree\r\n", {"one", "two", "three"}, {}},
        EchoCase{"FieldsOfEachLineInTurn",
                 "2024-01-05 cukier 12\n2024-01-06 maka 7\n",
                 {"2024-01-05", "cukier", "12", "2024-01-06", "maka", "7"},
                 {}},
        // Bytes that are not white space belong to the word, whatever they
        // are: NUL, UTF-8, Latin-1 no-break space, C1 next line, separators.
        EchoCase{"OtherBytesKept",
                 "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 a\0b\n\xa0\x85\x1c\x1f\n"s,
                 {"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", "a\0b"s, "\xa0\x85\x1c\x1f"},
                 {}},
        // In a text-mode read on Windows, Ctrl-Z ends the file.
        EchoCase{"CtrlZ",
                 "ab\x1a"
                 "cd ef\n",
                 {"ab\x1a"
                  "cd",
                  "ef"},
                 {"ab"},
                 true}),
    transakcje_test::CaseName());

std::string numberedWords(int count, const std::string& separator)
{
    std::string file;
    for (int i = 1; i <= count; ++i) {
        file += "w" + std::to_string(i) + separator;
    }
    return file;
}

TEST_F(Echo, KeepsOnlyTheFirst2162Words)
{
    std::vector<std::string> first2162;
    for (int i = 1; i <= 2162; ++i) {
        first2162.push_back("w" + std::to_string(i));
    }
    const std::string expected = echoOf(first2162);

    box.write("cukier.txt", numberedWords(2162, "\n"));
    const Result exact = box.run();
    EXPECT_EQ(exact.out, expected);
    EXPECT_EQ(exact.status, 0);

    box.write("cukier.txt", numberedWords(2163, " "));
    const Result oneMore = box.run();
    EXPECT_EQ(oneMore.out, expected);
    EXPECT_EQ(oneMore.status, 0);

    box.write("cukier.txt", numberedWords(50000, "\t"));
    const Result many = box.run();
    EXPECT_EQ(many.out, expected);
    EXPECT_EQ(many.err, "");
    EXPECT_EQ(many.status, 0);
}

TEST_F(Echo, TakesALongWordWhole)
{
    const std::string longWord(3'000'000, 'x');
    box.write("cukier.txt", "short " + longWord + "\nlast");
    const Result r = box.run();
    EXPECT_EQ(r.out, echoOf({"short", longWord, "last"}));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Echo, MissingFileIsReported)
{
    const Result r = box.run();
    EXPECT_EQ(r.out, echoOf({}));
    EXPECT_EQ(r.err, cukierMessage + "No such file or directory" + eol());
    EXPECT_EQ(r.status, 1);
}

TEST_F(Echo, FolderInPlaceOfTheFileIsReported)
{
    std::filesystem::create_directory(box.data("cukier.txt"));
    const Result r = box.run();
    EXPECT_EQ(r.out, echoOf({}));
    // Linux opens a folder and fails the first read; Windows refuses the open.
    EXPECT_EQ(r.err,
              cukierMessage + (target().windows ? "Permission denied" : "Is a directory") + eol());
    EXPECT_EQ(r.status, 1);
}

TEST_F(Echo, WordTooLongForMemoryIsReportedAndNotEchoed)
{
    if (target().windows) {
        GTEST_SKIP() << "Wine gives no way to limit the memory of a Windows program";
    }
    if (target().limitableProgram.empty()) {
        GTEST_SKIP() << "this build has no copy of the program that can run under a memory limit";
    }
    // Two words, then 256 MiB of NUL bytes: a single word that cannot fit
    // in the 128 MiB of address space the program is given.
    box.write("cukier.txt", "first second ");
    std::filesystem::resize_file(box.data("cukier.txt"), 256U << 20U);
    RunOptions options;
    options.limitable = true;
    options.addressSpace = 128U << 20U;
    const Result r = box.run(options);
    EXPECT_EQ(r.out, echoOf({"first", "second"}));
    EXPECT_EQ(r.err, cukierMessage + "Cannot allocate memory" + eol());
    EXPECT_EQ(r.status, 1);
}

struct WriteFailure {
    const char* name;
    Stdout out;
    const char* reason;
};

void PrintTo(const WriteFailure& c, std::ostream* os)
{
    *os << c.name;
}

class EchoWriteFailure : public Echo, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(EchoWriteFailure, IsReported)
{
    box.write("cukier.txt", "one two\n");
    RunOptions options;
    options.out = GetParam().out;
    const Result r = box.run(options);
    EXPECT_EQ(r.err, std::string("transakcje: standard output: ") + GetParam().reason + eol());
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, EchoWriteFailure,
    ::testing::Values(WriteFailure{"FullDisk", Stdout::DevFull, "No space left on device"},
                      WriteFailure{"Closed", Stdout::Closed, "Bad file descriptor"}),
    transakcje_test::CaseName());

} // namespace
