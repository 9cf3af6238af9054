// Failures of the system under the program: each read and each allocation
// failed in turn, and data files that cannot be opened or read.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.hpp"

using transakcje_test::echoOf;
using transakcje_test::Fired;
using transakcje_test::firedAt;
using transakcje_test::goodPrices;
using transakcje_test::message;
using transakcje_test::oneLine;
using transakcje_test::oneLineWords;
using transakcje_test::Result;
using transakcje_test::RunOptions;
using transakcje_test::Sandbox;
using transakcje_test::target;

namespace fs = std::filesystem;

namespace {

// Short words, words too long for a string's in-place buffer, and one of
// 50 KB, which grows its string many times over: hundreds of allocations.
std::vector<std::string> mixedWords()
{
    std::vector<std::string> words;
    for (int i = 0; i < 400; ++i) {
        if (i == 200) {
            words.emplace_back(50'000, 'L');
        } else if (i % 3 == 0) {
            words.push_back("w" + std::to_string(i));
        } else {
            words.emplace_back(16 + (i * 37) % 300, static_cast<char>('a' + i % 26));
        }
    }
    return words;
}

// The walks' transactions, with line ends and runs of blanks among the words.
std::string walkFile(const std::vector<std::string>& words)
{
    return transakcje_test::fileOf(words, {" ", "\n", "  ", "\t", "\r\n\n"});
}

// How many words `out` echoes, when it is the echo of the first k words, for
// some k, followed by empty lines up to the full count; -1 when it is not.
long echoedPrefix(const std::string& out, const std::vector<std::string>& words)
{
    const std::string eol = transakcje_test::eol();
    std::size_t taken = 0;
    std::size_t at = 0;
    while (taken < words.size() &&
           out.compare(at, words[taken].size() + eol.size(), words[taken] + eol) == 0 &&
           !words[taken].empty()) {
        at += words[taken].size() + eol.size();
        ++taken;
    }
    const std::vector<std::string> prefix(words.begin(),
                                          words.begin() + static_cast<std::ptrdiff_t>(taken));
    return out == echoOf(prefix) ? static_cast<long>(taken) : -1;
}

// A price list that takes several reads, so that a read can fail while white
// space is skipped and inside a number: reads are 8191 bytes on Linux, the
// second price spans the first boundary, white space the second, and the
// fourth price ends at the third.  No line end after the last.
std::string longPriceList()
{
    std::string list = "1";
    const auto padTo = [&list](std::size_t size) {
        while (list.size() < size) {
            list += list.size() % 61 == 0 ? '\n' : list.size() % 17 == 0 ? '\t' : ' ';
        }
    };
    padTo(8186);
    list += "1000000002";
    padTo(16000);
    list += "3";
    padTo(24569);
    list += "4444";
    list += "\n5 6 7 8 9 10";
    return list;
}

struct Walk {
    const char* name;
    const char* variable; // what tells the faults build which call to fail
    const char* reason;   // what the program must say of it, on Windows too
    std::vector<std::string> words;
    std::string prices;
    // What the price list gives when nothing fails: empty for a good one.
    // Such a list is only walked with reads, which all come after the
    // transactions file is opened, so its message always comes first.
    std::string priceError;
};

void PrintTo(const Walk& c, std::ostream* os)
{
    *os << c.name;
}

class FailEachCall : public ::testing::TestWithParam<Walk> {};

TEST_P(FailEachCall, ReportsItAgainstItsFileAndKeepsTheEcho)
{
    const Walk& c = GetParam();
    const Sandbox box;
    box.write("cukier.txt", walkFile(c.words));
    box.write("cennik.txt", c.prices);
    const std::string echo = echoOf(c.words);
    const std::string priceError =
        c.priceError.empty() ? "" : message(transakcje_test::cennikPath, c.priceError);
    // Named relative to the program's folder, which Wine takes as it is.
    const std::string firedName = "Dane_PR2/fired";
    const fs::path fired = box.data("fired");
    // Memory that runs out before the standard streams are made leaves the
    // program nothing to echo with.
    const std::string noStreams = "transakcje: Cannot allocate memory" + transakcje_test::eol();

    bool pastTheStart = false;
    bool orderChecked = false;
    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE(std::string(c.variable) + "=" + std::to_string(n));
        RunOptions options;
        options.faults = true;
        options.env = {std::string(c.variable) + "=" + std::to_string(n),
                       "TRANSAKCJE_FAIL_FIRED=" + firedName};
        const Result r = box.run(options);
        if (!fs::exists(fired)) {
            ASSERT_GT(n, 1) << "the faults build failed nothing";
            EXPECT_EQ(r.status, priceError.empty() ? 0 : 1);
            EXPECT_TRUE(r.out == echo) << "not the whole echo";
            EXPECT_EQ(r.err, priceError);
            break;
        }
        SCOPED_TRACE("the faults build failed: " + transakcje_test::slurp(fired));
        const Fired at = firedAt(fired);
        fs::remove(fired);
        EXPECT_FALSE(at.afterEnd) << "read " << at.file << " again after its end";
        EXPECT_EQ(r.status, 1);
        if (at.file.empty()) {
            EXPECT_FALSE(pastTheStart) << "no output, after runs that had some";
            EXPECT_EQ(r.err, noStreams);
            EXPECT_EQ(r.out, "");
        } else if (at.file == "cennik.txt") {
            pastTheStart = true;
            EXPECT_EQ(r.err, message(transakcje_test::cennikPath, c.reason));
            EXPECT_TRUE(r.out == echo) << "not the whole echo";
        } else {
            pastTheStart = true;
            EXPECT_EQ(at.file, "cukier.txt");
            const std::string error = message(transakcje_test::cukierPath, c.reason);
            EXPECT_EQ(r.err, priceError + error);
            const long echoed = echoedPrefix(r.out, c.words);
            EXPECT_GE(echoed, 0) << "not the echo of some first words";
            // Once, with both streams to one file, as on a terminal: the
            // message comes in its place among the lines.
            if (echoed > 0 && !orderChecked) {
                orderChecked = true;
                options.stderrToStdout = true;
                const Result both = box.run(options);
                fs::remove(fired);
                std::size_t wordsBefore = 0;
                for (long i = 0; i < echoed; ++i) {
                    wordsBefore +=
                        c.words[static_cast<std::size_t>(i)].size() + transakcje_test::eol().size();
                }
                std::string inPlace = priceError;
                inPlace += r.out.substr(0, wordsBefore);
                inPlace += error;
                inPlace += r.out.substr(wordsBefore);
                EXPECT_EQ(both.out, inPlace) << "the message is not in its place among the lines";
            }
        }
        if (HasFailure()) {
            break;
        }
    }
    if (!HasFailure()) {
        EXPECT_TRUE(orderChecked || c.words.size() < 2) << "no failure came among the lines";
        std::cout << "failed " << n - 1 << " calls, one a run\n";
    }
}

// A read that fails after part of a byte order mark is a read error, not a
// bad first price.
const Walk walks[] = {
    {"Read", "TRANSAKCJE_FAIL_READ", "Input/output error", mixedWords(), longPriceList(), ""},
    {"ReadAfterPartOfAByteOrderMark", "TRANSAKCJE_FAIL_READ", "Input/output error", oneLineWords,
     "\xEF\xBB", "price 1: not an integer"},
    {"ReadAfterFirstByteOfAByteOrderMark", "TRANSAKCJE_FAIL_READ", "Input/output error",
     oneLineWords, "\xEF", "price 1: not an integer"},
    {"Allocation", "TRANSAKCJE_FAIL_ALLOC", "Cannot allocate memory", mixedWords(), longPriceList(),
     ""},
};

INSTANTIATE_TEST_SUITE_P(Each, FailEachCall, ::testing::ValuesIn(walks),
                         ::testing::PrintToStringParamName());

enum class Wrong : unsigned char {
    Missing,
    Folder,   // a folder in its place
    NoRight,  // no right to read it
    SelfLink, // a symbolic link to itself
};

struct Unreadable {
    const char* name;
    const char* file; // the one that is wrong
    Wrong wrong;
    const char* reason;
    // What a Windows build says; null for a row that skips under Wine.
    const char* windowsReason;
};

void PrintTo(const Unreadable& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableFile : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableFile, IsReportedAndTheEchoGoesOn)
{
    const Unreadable& c = GetParam();
    if (const char* why = transakcje_test::cannotRunHere()) {
        GTEST_SKIP() << why;
    }
    const Sandbox box;
    box.write("cukier.txt", oneLine);
    box.write("cennik.txt", goodPrices);
    const fs::path wrong = box.data(c.file);
    RunOptions options;
    switch (c.wrong) {
    case Wrong::Missing:
        fs::remove(wrong);
        break;
    case Wrong::Folder:
        fs::remove(wrong);
        fs::create_directory(wrong);
        break;
    case Wrong::NoRight:
        fs::permissions(wrong, fs::perms::none);
        options.unprivileged = true;
        break;
    case Wrong::SelfLink:
        fs::remove(wrong);
        fs::create_symlink(wrong.filename(), wrong);
        break;
    }
    const Result r = box.run(options);
    if (r.status == transakcje_test::cannotDropPrivileges) {
        GTEST_SKIP() << "cannot run the program as user nobody";
    }
    if (r.status == transakcje_test::cannotExec) {
        GTEST_SKIP() << "user nobody cannot start " << target().program;
    }
    // A bad price list leaves the echo whole.
    EXPECT_EQ(r.out, c.file == std::string("cennik.txt") ? echoOf(oneLineWords) : echoOf({}));
    EXPECT_EQ(r.err, message("./Dane_PR2/" + std::string(c.file),
                             target().windows ? c.windowsReason : c.reason));
    EXPECT_EQ(r.status, 1);
}

// A failed write ends the echo before anything more is read.  The read that
// would come next, the second of the transactions, is one the faults build
// fails: a program that made it would report it too.  The FIFO tests hold
// the same where Wine cannot run them.
TEST(FailedWrite, EndsTheEchoBeforeTheNextRead)
{
    if (const char* why = transakcje_test::cannotRunHere()) {
        GTEST_SKIP() << why;
    }
    const std::size_t readSize = transakcje_test::transactionsReadSize();
    ASSERT_GT(readSize, 0U) << "the transactions were never read";
    const Sandbox box;
    box.write("cennik.txt", goodPrices);
    // The first read holds the first word, and the second word needs more.
    box.write("cukier.txt", "first\n" + std::string(2 * readSize, 'x') + "\n");
    const fs::path fired = box.data("fired");
    RunOptions options;
    options.faults = true;
    const auto failRead = [&options](long n) {
        options.env = {"TRANSAKCJE_FAIL_READ=" + std::to_string(n),
                       "TRANSAKCJE_FAIL_FIRED=Dane_PR2/fired"};
    };

    // Which read that is, counted with the echo going to a file.
    long second = 0;
    int transactionReads = 0;
    for (long n = 1; second == 0; ++n) {
        failRead(n);
        static_cast<void>(box.run(options));
        ASSERT_TRUE(fs::exists(fired)) << "fewer than two reads of the transactions";
        if (firedAt(fired).file == "cukier.txt" && ++transactionReads == 2) {
            second = n;
        }
        fs::remove(fired);
    }

    failRead(second);
    options.out = transakcje_test::Stdout::DevFull;
    const Result r = box.run(options);
    EXPECT_FALSE(fs::exists(fired)) << "read again after the failed write";
    EXPECT_EQ(r.err, message(transakcje_test::stdoutName, "No space left on device"));
    EXPECT_EQ(r.status, 1);
}

// Linux opens a folder and fails the first read; Windows refuses the open.
// The rows that Wine cannot make skip there (run_program.cpp).
// clang-format off
const Unreadable unreadableFiles[] = {
    {"TransactionsMissing", "cukier.txt", Wrong::Missing, "No such file or directory", "No such file or directory"},
    {"TransactionsFolder", "cukier.txt", Wrong::Folder, "Is a directory", "Permission denied"},
    {"TransactionsNoRight", "cukier.txt", Wrong::NoRight, "Permission denied", "Permission denied"},
    {"TransactionsSelfLink", "cukier.txt", Wrong::SelfLink, "Too many levels of symbolic links", nullptr},
    {"PriceListMissing", "cennik.txt", Wrong::Missing, "No such file or directory", "No such file or directory"},
    {"PriceListFolder", "cennik.txt", Wrong::Folder, "Is a directory", "Permission denied"},
    {"PriceListNoRight", "cennik.txt", Wrong::NoRight, "Permission denied", "Permission denied"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFile, ::testing::ValuesIn(unreadableFiles),
                         ::testing::PrintToStringParamName());

} // namespace
