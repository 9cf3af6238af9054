// Failures of the system under the program: each read and each allocation
// failed in turn, and data files that cannot be opened or read.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "run_program.hpp"

using transakcje_test::echoOf;
using transakcje_test::message;
using transakcje_test::Result;
using transakcje_test::RunOptions;
using transakcje_test::Sandbox;
using transakcje_test::target;

namespace fs = std::filesystem;

namespace {

const std::string goodPrices = "10 20 30 40 50 60 70 80 90 100\n";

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

std::string fileOf(const std::vector<std::string>& words)
{
    std::string file;
    for (const auto& word : words) {
        file += word + (file.size() % 7 == 0 ? "\n" : " ");
    }
    return file;
}

// Whether `out` is the echo of the first k words, for some k, followed by
// empty lines up to the full count.
bool isEchoOfAPrefix(const std::string& out, const std::vector<std::string>& words)
{
    std::istringstream lines(out);
    std::string line;
    std::size_t count = 0;
    bool emptied = false;
    while (std::getline(lines, line)) {
        emptied = emptied || count >= words.size() || line != words[count];
        if (emptied && !line.empty()) {
            return false;
        }
        ++count;
    }
    return count == transakcje_test::rows && !out.empty() && out.back() == '\n';
}

// A price list that takes several reads, so that a read can fail while white
// space is skipped, inside a number, and in the peek after one: reads are
// 8191 bytes here, the second price spans the first boundary, white space the
// second, and the fourth price ends at the third.  No line end after the last.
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

// What the preload library says of the call it failed.
struct Fired {
    std::string file;      // the name of the file the program was at; empty for none
    bool afterEnd = false; // a read of a file that had already met its end
};

Fired firedAt(const fs::path& fired)
{
    std::istringstream line(transakcje_test::slurp(fired));
    std::string kind;
    std::string path;
    std::string tail;
    line >> kind >> path >> tail;
    return {fs::path(path).filename().string(), tail == "after-end"};
}

struct FailedCall {
    const char* name;
    const char* variable; // what tells the preload library which call to fail
    const char* reason;   // what the program must say of it
};

void PrintTo(const FailedCall& c, std::ostream* os)
{
    *os << c.name;
}

class FailEachCall : public ::testing::TestWithParam<FailedCall> {};

TEST_P(FailEachCall, ReportsItAgainstItsFileAndKeepsTheEcho)
{
    if (target().failLibrary.empty()) {
        GTEST_SKIP() << "calls can be made to fail only in a dynamically linked Linux build "
                        "without AddressSanitizer";
    }
    const FailedCall& c = GetParam();
    const Sandbox box;
    const std::vector<std::string> words = mixedWords();
    box.write("cukier.txt", fileOf(words));
    box.write("cennik.txt", longPriceList());
    const std::string echo = echoOf(words);
    const fs::path fired = box.data("fired");
    // Memory that runs out before the standard streams are made leaves the
    // program nothing to echo with.
    const std::string noStreams = "transakcje: Cannot allocate memory\n";

    bool pastTheStart = false;
    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE(std::string(c.variable) + "=" + std::to_string(n));
        RunOptions options;
        options.limitable = true;
        options.env = {"LD_PRELOAD=" + target().failLibrary,
                       std::string(c.variable) + "=" + std::to_string(n),
                       "TRANSAKCJE_FAIL_FIRED=" + fired.string()};
        const Result r = box.run(options);
        if (!fs::exists(fired)) {
            ASSERT_GT(n, 1) << "the preload library failed nothing";
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, echo);
            EXPECT_EQ(r.err, "");
            break;
        }
        const Fired at = firedAt(fired);
        fs::remove(fired);
        EXPECT_FALSE(at.afterEnd) << "read " << at.file << " again after its end";
        EXPECT_EQ(r.status, 1);
        if (at.file.empty()) {
            EXPECT_FALSE(pastTheStart) << "no output, after runs that had some";
            EXPECT_EQ(r.err, noStreams);
            EXPECT_EQ(r.out, "");
        } else {
            pastTheStart = true;
            EXPECT_EQ(r.err, message("./Dane_PR2/" + at.file, c.reason));
            if (at.file == "cennik.txt") {
                EXPECT_EQ(r.out, echo);
            } else {
                EXPECT_TRUE(isEchoOfAPrefix(r.out, words));
            }
        }
        if (HasFailure()) {
            break;
        }
    }
    if (!HasFailure()) {
        std::cout << "failed " << n - 1 << " calls, one a run\n";
    }
}

const FailedCall failedCalls[] = {
    {"Read", "TRANSAKCJE_FAIL_READ", "Input/output error"},
    {"Allocation", "TRANSAKCJE_FAIL_ALLOC", "Cannot allocate memory"},
};

INSTANTIATE_TEST_SUITE_P(Each, FailEachCall, ::testing::ValuesIn(failedCalls),
                         transakcje_test::CaseName());

enum class Wrong : unsigned char {
    Missing,
    Folder,   // a folder in its place
    NoRight,  // no right to read it
    SelfLink, // a symbolic link to itself
};

struct Unopenable {
    const char* name;
    const char* file; // the one that is wrong
    Wrong wrong;
    bool echoed; // whether the echo still holds the transactions
    const char* reason;
    // What a Windows build says, or null where the case cannot be made
    // under Wine.
    const char* windowsReason;
};

void PrintTo(const Unopenable& c, std::ostream* os)
{
    *os << c.name;
}

class UnopenableFile : public ::testing::TestWithParam<Unopenable> {};

TEST_P(UnopenableFile, IsReportedAndTheEchoGoesOn)
{
    const Unopenable& c = GetParam();
    if (target().windows && c.windowsReason == nullptr) {
        GTEST_SKIP() << (c.wrong == Wrong::NoRight
                             ? "Wine's prefix belongs to the user that made it, so the program "
                               "cannot run as another user"
                             : "a Linux symbolic link is not a file a Windows user meets "
                               "(Wine says Invalid argument)");
    }
    const Sandbox box;
    box.write("cukier.txt", "2024-01-05 Nowak 12\n");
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
    EXPECT_EQ(r.out, c.echoed ? echoOf({"2024-01-05", "Nowak", "12"}) : echoOf({}));
    EXPECT_EQ(r.err, message("./Dane_PR2/" + std::string(c.file),
                             target().windows ? c.windowsReason : c.reason));
    EXPECT_EQ(r.status, 1);
}

// Linux opens a folder and fails the first read; Windows refuses the open.
// clang-format off
const Unopenable unopenableFiles[] = {
    {"TransactionsMissing", "cukier.txt", Wrong::Missing, false, "No such file or directory", "No such file or directory"},
    {"TransactionsFolder", "cukier.txt", Wrong::Folder, false, "Is a directory", "Permission denied"},
    {"TransactionsNoRight", "cukier.txt", Wrong::NoRight, false, "Permission denied", nullptr},
    {"TransactionsSelfLink", "cukier.txt", Wrong::SelfLink, false, "Too many levels of symbolic links", nullptr},
    {"PriceListMissing", "cennik.txt", Wrong::Missing, true, "No such file or directory", "No such file or directory"},
    {"PriceListFolder", "cennik.txt", Wrong::Folder, true, "Is a directory", "Permission denied"},
    {"PriceListNoRight", "cennik.txt", Wrong::NoRight, true, "Permission denied", nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, UnopenableFile, ::testing::ValuesIn(unopenableFiles),
                         transakcje_test::CaseName());

} // namespace
