// The transaction echo: what the program prints for a transactions file, and
// how it reports the failures around it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "run_program.hpp"

using namespace std::string_literals;
using transakcje_test::cukierPath;
using transakcje_test::echoOf;
using transakcje_test::eol;
using transakcje_test::fileOf;
using transakcje_test::goodPrices;
using transakcje_test::message;
using transakcje_test::oneLine;
using transakcje_test::oneLineWords;
using transakcje_test::Result;
using transakcje_test::rows;
using transakcje_test::RunOptions;
using transakcje_test::Sandbox;
using transakcje_test::Stdout;
using transakcje_test::target;

namespace fs = std::filesystem;

namespace {

// A sandbox with a good price list, so that only the transactions matter.
class Echo : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* why = transakcje_test::cannotRunHere()) {
            GTEST_SKIP() << why;
        }
        box.write("cennik.txt", goodPrices);
    }
    Sandbox box;
};

struct EchoCase {
    const char* name;
    std::string file;
    std::vector<std::string> words;
    // What a Windows build reads instead, where its text mode differs.
    std::optional<std::vector<std::string>> windowsWords = std::nullopt;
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
    EXPECT_EQ(r.out, echoOf(target().windows ? c.windowsWords.value_or(c.words) : c.words));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Bytes that are not white space belong to the word, whatever they are:
// NUL, UTF-8, Latin-1 no-break space, C1 next line, separators, and a byte
// order mark.  In a text-mode read on Windows, Ctrl-Z ends the file.
// clang-format off
const EchoCase echoCases[] = {
    {"Empty", "", {}},
    {"OnlyWhiteSpace", " \t\n\r\n\v\f  \n\n", {}},
    {"SeparatorsAndBlankLines", "  alpha\tbeta\r\ngamma\v\fdelta\n\n\n   \t\nepsilon",
     {"alpha", "beta", "gamma", "delta", "epsilon"}},
    {"CarriageReturnLineEnds", "one\r\ntwo\rthree\r\n", {"one", "two", "three"}},
    {"FieldsOfEachLineInTurn", "2024-01-05 cukier 12\n2024-01-06 maka 7\n",
     {"2024-01-05", "cukier", "12", "2024-01-06", "maka", "7"}},
    {"OtherBytesKept", "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 a\0b\n\xa0\x85\x1c\x1f\n"s,
     {"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", "a\0b"s, "\xa0\x85\x1c\x1f"}},
    {"ByteOrderMark", "\xEF\xBB\xBF" "first second\n", {"\xEF\xBB\xBF" "first", "second"}},
    {"CtrlZ", "ab\x1a" "cd ef\n", {"ab\x1a" "cd", "ef"}, {{"ab"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, EchoFile, ::testing::ValuesIn(echoCases),
                         ::testing::PrintToStringParamName());

TEST_F(Echo, KeepsOnlyTheFirst2162Words)
{
    const std::string expected = echoOf(transakcje_test::numberedWords(rows));
    for (const auto& [count, separator] :
         {std::pair{rows, "\n"}, std::pair{rows + 1, " "}, std::pair{std::size_t{50000}, "\t"}}) {
        SCOPED_TRACE(std::to_string(count) + " words");
        box.write("cukier.txt", fileOf(transakcje_test::numberedWords(count), {separator}));
        const Result r = box.run();
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(Echo, TakesALongWordWhole)
{
    const std::string longWord(3'000'000, 'x');
    box.write("cukier.txt", "short " + longWord + "\nlast");
    const Result r = box.run();
    EXPECT_EQ(r.out, echoOf({"short", longWord, "last"}));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Echo, WordTooLongForMemoryIsReportedAndNotEchoed)
{
    // Two words, then 1 GiB of NUL bytes: a single word that cannot fit in
    // the 512 MiB of address space the program is given.
    box.write("cukier.txt", "first second ");
    std::filesystem::resize_file(box.data("cukier.txt"), 1U << 30U);
    // The faults build, which fails nothing unless told to, is the one
    // without AddressSanitizer, whose reserve no such limit would allow.
    RunOptions options;
    options.faults = true;
    options.addressSpace = 512U << 20U;
    const Result r = box.run(options);
    EXPECT_EQ(r.out, echoOf({"first", "second"}));
    EXPECT_EQ(r.err, message(cukierPath, "Cannot allocate memory"));
    EXPECT_EQ(r.status, 1);
}

struct LongWord {
    const char* name;
    std::uintmax_t beyond; // bytes of the word past the longest string
    std::string after;     // what follows the word
};

void PrintTo(const LongWord& c, std::ostream* os)
{
    *os << c.name;
}

// A 32-bit program's strings hold 2^30 - 1 bytes.
constexpr std::uintmax_t longest = (std::uintmax_t{1} << 30U) - 1;

// "first ", then a sparse word of NUL bytes, which takes no room on the disk,
// then `after`.
void writeLongWord(const Sandbox& box, std::uintmax_t size, const std::string& after)
{
    const std::string first = "first ";
    box.write("cukier.txt", first);
    fs::resize_file(box.data("cukier.txt"), first.size() + size);
    std::ofstream(box.data("cukier.txt"), std::ios::app | std::ios::binary) << after;
}

// Whether `out` is the echo of "first", then of a word of `size` bytes, NUL
// but for `head` at its start and `tail` at its end, then of the words
// `after`, with the empty lines: checked in place, as a copy of such an echo
// would double the test's memory.
::testing::AssertionResult echoesLongWord(const std::string& out, std::uintmax_t size,
                                          const std::string& head, const std::string& tail,
                                          const std::vector<std::string>& after = {})
{
    const std::string start = "first" + eol() + head;
    std::string end = tail + eol();
    for (const std::string& word : after) {
        end += word + eol();
    }
    for (std::size_t line = 2 + after.size(); line < rows; ++line) {
        end += eol();
    }
    const std::size_t tailAt = start.size() - head.size() + size - tail.size();
    if (out.size() != tailAt + end.size()) {
        return ::testing::AssertionFailure()
               << "an echo of " << out.size() << " bytes, not " << tailAt + end.size();
    }
    if (out.compare(0, start.size(), start) != 0) {
        return ::testing::AssertionFailure() << "not the first word, then the long one";
    }
    if (out.find_first_not_of('\0', start.size()) != tailAt) {
        return ::testing::AssertionFailure() << "not the long word's bytes";
    }
    if (out.compare(tailAt, end.size(), end) != 0) {
        return ::testing::AssertionFailure() << "not the long word's end, then the words after "
                                                "it and the empty lines";
    }
    return ::testing::AssertionSuccess();
}

class LongestWord : public Echo, public ::testing::WithParamInterface<LongWord> {};

// A word as long as a string holds is a word like any other, however it
// ends; a longer one is never cut in two.
TEST_P(LongestWord, IsTakenWholeOrReported)
{
    const LongWord& c = GetParam();
    writeLongWord(box, longest + c.beyond, c.after);
    const Result r = box.run();
    if (c.beyond == 0) {
        EXPECT_TRUE(echoesLongWord(r.out, longest, "", "",
                                   c.after.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"last"}));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    } else {
        EXPECT_TRUE(r.out == echoOf({"first"})) << "more than the first word";
        EXPECT_EQ(r.err, message(cukierPath, "word too long"));
        EXPECT_EQ(r.status, 1);
    }
}

const LongWord longWords[] = {
    {"ThenSpace", 0, " last\n"},         {"ThenLineFeed", 0, "\nlast\n"},
    {"ThenCarriageReturn", 0, "\rlast"}, {"ThenVerticalTab", 0, "\vlast"},
    {"ThenFormFeed", 0, "\flast"},       {"EndingTheFile", 0, ""},
    {"Longer", 101, " last\n"},          {"LongerByOneByteEndingTheFile", 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Words, LongestWord, ::testing::ValuesIn(longWords),
                         ::testing::PrintToStringParamName());

// The longest word ending the file: the read that meets the end is the
// last.  That read fails, then the one after it, which must not come.
TEST_F(Echo, LongestWordEndingTheFileIsNotReadPastTheEnd)
{
    const std::uintmax_t readSize = transakcje_test::transactionsReadSize();
    ASSERT_GT(readSize, 0U) << "the transactions were never read";
    writeLongWord(box, longest, "");
    // The price list takes one read.
    const std::uintmax_t end = 2 + (6 + longest + readSize - 1) / readSize;
    const std::string firedName = "Dane_PR2/fired";
    for (std::uintmax_t n = end;; ++n) {
        SCOPED_TRACE("TRANSAKCJE_FAIL_READ=" + std::to_string(n));
        ASSERT_LE(n, end + 1) << "read again after the end";
        RunOptions options;
        options.faults = true;
        options.env = {"TRANSAKCJE_FAIL_READ=" + std::to_string(n),
                       "TRANSAKCJE_FAIL_FIRED=" + firedName};
        const Result r = box.run(options);
        if (!fs::exists(box.data("fired"))) {
            ASSERT_GT(n, end) << "the faults build failed nothing";
            EXPECT_TRUE(echoesLongWord(r.out, longest, "", ""));
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, 0);
            break;
        }
        const std::string fired = transakcje_test::slurp(box.data("fired"));
        fs::remove(box.data("fired"));
        ASSERT_EQ(fired.find("after-end"), std::string::npos) << fired;
        EXPECT_TRUE(r.out == echoOf({"first"})) << "more than the first word";
        EXPECT_EQ(r.err, message(cukierPath, "Input/output error"));
        EXPECT_EQ(r.status, 1);
    }
}

// Bytes of memory the system has free for a program, as Linux estimates it;
// 0 when it does not say.
std::uintmax_t memoryAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uintmax_t kib = 0;
    while (meminfo >> key >> kib) {
        if (key == "MemAvailable:") {
            return kib << 10U;
        }
        meminfo.ignore(64, '\n');
    }
    return 0;
}

struct HugeWordCase {
    const char* name;
    std::uintmax_t size;
};

void PrintTo(const HugeWordCase& c, std::ostream* os)
{
    *os << c.name;
}

class HugeWord : public Echo, public ::testing::WithParamInterface<HugeWordCase> {};

// The program's string grows to nearly twice the word on the way, and the
// echo is read back whole.
TEST_P(HugeWord, IsWrittenWhole)
{
    const std::uintmax_t size = GetParam().size;
    const std::uintmax_t needs = 5 * size;
    if (memoryAvailable() < needs) {
        GTEST_SKIP() << "needs " << (needs >> 30U)
                     << " GiB of free memory: the program's word and the test's copy of it";
    }
    box.write("cukier.txt", "first A");
    fs::resize_file(box.data("cukier.txt"), 6 + size - 1);
    std::ofstream(box.data("cukier.txt"), std::ios::app | std::ios::binary) << "Z last\n";
    const Result r = box.run();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(echoesLongWord(r.out, size, "A", "Z", {"last"}));
}

// 2 GiB is more than one write of Windows' C runtime takes; the program
// writes 1 GiB at a time, and a byte more ends in a write of its own.
const HugeWordCase hugeWords[] = {
    {"Of2GiB", std::uintmax_t{1} << 31U},
    {"Of1GiBAndAByte", (std::uintmax_t{1} << 30U) + 1},
};

INSTANTIATE_TEST_SUITE_P(Words, HugeWord, ::testing::ValuesIn(hugeWords),
                         ::testing::PrintToStringParamName());

// Both data files open for reading alone: the program may have no right to
// write them (root has, so the tests that run as root run it as nobody).
TEST_F(Echo, ReadsDataFilesItHasNoRightToWrite)
{
    box.write("cukier.txt", oneLine);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(box.data("cukier.txt"), readOnly);
    fs::permissions(box.data("cennik.txt"), readOnly);
    RunOptions options;
    options.unprivileged = true;
    const Result r = box.run(options);
    if (r.status == transakcje_test::cannotDropPrivileges) {
        GTEST_SKIP() << "cannot run the program as user nobody";
    }
    EXPECT_EQ(r.out, echoOf(oneLineWords));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The writing end of a FIFO in place of cukier.txt, once the program, which
// opens it first thing, is there to read it; -1 when it never is.
int openFifoWriter(const Sandbox& box)
{
    int fifo = -1;
    for (int tries = 0; fifo < 0 && tries < 3000; ++tries) {
        fifo = open(box.data("cukier.txt").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fifo < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return fifo;
}

TEST_F(Echo, WritesEachLineBeforeReadingTheNextWord)
{
    ASSERT_EQ(mkfifo(box.data("cukier.txt").c_str(), 0600), 0);
    const auto child = box.start();
    const int fifo = openFifoWriter(box);
    ASSERT_GE(fifo, 0) << "the program did not open the transactions file";
    const auto send = [fifo](const std::string& text) {
        ASSERT_EQ(write(fifo, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    send("first ");
    EXPECT_TRUE(child->readLines(1, 10)) << "no line before the next word came";
    EXPECT_EQ(child->out(), "first" + eol());
    send("second\n");
    EXPECT_TRUE(child->readLines(2, 10)) << "no line before the next word came";
    EXPECT_EQ(child->out(), "first" + eol() + "second" + eol());
    close(fifo);
    const Result r = child->wait();
    EXPECT_EQ(r.out, echoOf({"first", "second"}));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// A transactions file that never ends: once standard output has failed, the
// program must stop rather than wait for the next word.
TEST_F(Echo, StopsAtTheFirstFailedWrite)
{
    ASSERT_EQ(mkfifo(box.data("cukier.txt").c_str(), 0600), 0);
    const auto child = box.start();
    child->closeOutput();
    const int fifo = openFifoWriter(box);
    ASSERT_GE(fifo, 0) << "the program did not open the transactions file";
    const std::string words = "first second third\n";
    ASSERT_EQ(write(fifo, words.data(), words.size()), static_cast<ssize_t>(words.size()));
    const Result r = child->wait(20);
    close(fifo);
    EXPECT_EQ(r.err, message(transakcje_test::stdoutName, "Broken pipe"));
    EXPECT_EQ(r.status, 1);
}

// As for any Unix tool, `transakcje | head -n 3`: the first write after the
// reader has gone ends the program, with no message.
TEST_F(Echo, ReaderGoneEndsItBySigpipe)
{
    box.write("cukier.txt", fileOf(transakcje_test::numberedWords(rows, "word-", 100000)));
    RunOptions options;
    options.sigpipe = true;
    const auto child = box.start(options);
    EXPECT_TRUE(child->readLines(3));
    child->closeOutput();
    const Result r = child->wait();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 128 + SIGPIPE);
}

// The program takes no arguments and reads none: whatever follows its name,
// it echoes the same.
struct Arguments {
    const char* name;
    std::vector<std::string> words;
};

void PrintTo(const Arguments& c, std::ostream* os)
{
    *os << c.name;
}

class EchoWithArguments : public Echo, public ::testing::WithParamInterface<Arguments> {};

TEST_P(EchoWithArguments, IsTheUsualEcho)
{
    box.write("cukier.txt", oneLine);
    RunOptions options;
    options.args = GetParam().words;
    const Result r = box.run(options);
    EXPECT_EQ(r.out, echoOf(oneLineWords));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

const Arguments argumentLists[] = {
    {"Help", {"--help"}},
    {"Dash", {"-"}},
    {"FileNameAndEmpty", {"Dane_PR2/cennik.txt", ""}},
    {"Several", {"--version", "-x", "more words"}},
};

INSTANTIATE_TEST_SUITE_P(Arguments, EchoWithArguments, ::testing::ValuesIn(argumentLists),
                         ::testing::PrintToStringParamName());

// The table is no burden on the stack: 64 KB is enough.
TEST_F(Echo, RunsOnASmallStack)
{
    box.write("cukier.txt", oneLine);
    RunOptions options;
    options.stack = 64U << 10U;
    const Result r = box.run(options);
    EXPECT_EQ(r.out, echoOf(oneLineWords));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

struct WriteFailure {
    const char* name;
    // Where standard output goes; none for a pipe that the test reads as
    // the program writes, until it has `linesRead` lines and goes.
    std::optional<Stdout> out;
    std::size_t linesRead;
    const char* reason;
    // What a Windows build says instead, where its C runtime differs.
    std::optional<const char*> windowsReason = std::nullopt;
};

void PrintTo(const WriteFailure& c, std::ostream* os)
{
    *os << c.name;
}

class EchoWriteFailure : public Echo, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(EchoWriteFailure, StopsTheEchoAndIsReported)
{
    const WriteFailure& c = GetParam();
    // Far more output than the pipe holds, so that the program is still
    // writing when the reader goes.
    const std::vector<std::string> words = transakcje_test::numberedWords(rows, "word-", 100000);
    const std::string cukier = fileOf(words);
    box.write("cukier.txt", cukier);
    Result r;
    if (!c.out) {
        // A run that Wine did not start is made again, as Sandbox::run does.
        for (int run = 0; run < 3 && (run == 0 || transakcje_test::wineDidNotStart(r)); ++run) {
            const auto child = box.start();
            EXPECT_TRUE(child->readLines(c.linesRead));
            child->closeOutput();
            r = child->wait();
        }
    } else {
        RunOptions options;
        options.out = *c.out;
        r = box.run(options);
    }
    const std::string echo = echoOf(words);
    EXPECT_EQ(echo.compare(0, r.out.size(), r.out), 0) << "not the start of the echo";
    const char* reason = target().windows ? c.windowsReason.value_or(c.reason) : c.reason;
    EXPECT_EQ(r.err, message(transakcje_test::stdoutName, reason));
    EXPECT_EQ(r.status, 1);
    if (c.out == Stdout::Closed) {
        // The transactions file takes descriptor 1: opened for writing as
        // well, it would get the echo.
        EXPECT_EQ(transakcje_test::slurp(box.data("cukier.txt")), cukier);
    }
}

// The Windows C runtime has no name of its own for a write to a pipe that
// nobody reads.  With descriptor 1 closed at the start, the transactions
// file, opened first, takes it: the echo then goes to a read-only descriptor.
// clang-format off
const WriteFailure writeFailures[] = {
    {"FullDisk", Stdout::DevFull, 0, "No space left on device"},
    {"ReaderGoneAtOnce", std::nullopt, 0, "Broken pipe", "Invalid argument"},
    {"ReaderGoneAfterOneLine", std::nullopt, 1, "Broken pipe", "Invalid argument"},
    {"ReaderGoneAfter1000Lines", std::nullopt, 1000, "Broken pipe", "Invalid argument"},
    {"ClosedDescriptorIsNotTheDataFile", Stdout::Closed, 0, "Bad file descriptor"},
    {"NonBlockingAndFull", Stdout::NonBlockingPipe, 0, "Resource temporarily unavailable"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(StandardOutput, EchoWriteFailure, ::testing::ValuesIn(writeFailures),
                         ::testing::PrintToStringParamName());

} // namespace
