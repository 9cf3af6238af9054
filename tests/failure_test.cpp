// Failures of the system under the program: each read and each allocation
// failed in turn, and files that the program has no right to read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "run_program.hpp"

using transakcje_test::cennikPath;
using transakcje_test::cukierPath;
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

TEST_P(FailEachCall, KeepsTheEchoAndReportsInTheDocumentedForm)
{
    if (target().failLibrary.empty()) {
        GTEST_SKIP() << "calls can be made to fail only in a dynamically linked Linux build "
                        "without AddressSanitizer";
    }
    const FailedCall& c = GetParam();
    const Sandbox box;
    const std::vector<std::string> words = mixedWords();
    box.write("cukier.txt", fileOf(words));
    box.write("cennik.txt", goodPrices);
    const std::string echo = echoOf(words);
    const fs::path fired = box.data("fired");
    const std::vector<std::string> allowed = {
        message(cukierPath, c.reason),
        message(cennikPath, c.reason),
    };
    // Memory that runs out before the standard streams are made leaves the
    // program nothing to echo with.
    const std::string noStreams = "transakcje: Cannot allocate memory\n";

    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE(std::string(c.variable) + "=" + std::to_string(n));
        RunOptions options;
        options.limitable = true;
        options.env = {"LD_PRELOAD=" + target().failLibrary,
                       std::string(c.variable) + "=" + std::to_string(n),
                       "TRANSAKCJE_FAIL_FIRED=" + fired.string()};
        const Result r = box.run(options);
        const bool didFire = fs::remove(fired);
        if (!didFire || r.status == 0) {
            // Nothing failed, or the failure was one the program could
            // work around: then nothing may show.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, echo);
            EXPECT_EQ(r.err, "");
        } else if (r.err == noStreams && r.out.empty()) {
            EXPECT_EQ(r.status, 1);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(isEchoOfAPrefix(r.out, words));
            EXPECT_FALSE(r.err.empty());
            std::istringstream lines(r.err);
            std::string line;
            while (std::getline(lines, line)) {
                line += '\n';
                EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), line) != allowed.end())
                    << "not in the documented form: " << line;
            }
        }
        ASSERT_TRUE(didFire || n > 1) << "the preload library failed nothing";
        if (!didFire || HasFailure()) {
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

struct Unreadable {
    const char* name;
    const char* file; // the one that cannot be read
    bool echoed;      // whether the echo still holds the transactions
};

void PrintTo(const Unreadable& c, std::ostream* os)
{
    *os << c.name;
}

class NoRightToRead : public ::testing::TestWithParam<Unreadable> {};

TEST_P(NoRightToRead, IsReported)
{
    if (target().windows) {
        GTEST_SKIP() << "Wine's prefix belongs to the user that made it, so the program cannot "
                        "run as another user";
    }
    const Unreadable& c = GetParam();
    const Sandbox box;
    box.write("cukier.txt", "2024-01-05 Nowak 12\n");
    box.write("cennik.txt", goodPrices);
    fs::permissions(box.data(c.file), fs::perms::none);
    RunOptions options;
    options.unprivileged = true;
    const Result r = box.run(options);
    if (r.status == transakcje_test::cannotDropPrivileges) {
        GTEST_SKIP() << "cannot run the program as user nobody";
    }
    if (r.status == transakcje_test::cannotExec) {
        GTEST_SKIP() << "user nobody cannot start " << target().program;
    }
    EXPECT_EQ(r.out, c.echoed ? echoOf({"2024-01-05", "Nowak", "12"}) : echoOf({}));
    EXPECT_EQ(r.err, message("./Dane_PR2/" + std::string(c.file), "Permission denied"));
    EXPECT_EQ(r.status, 1);
}

const Unreadable unreadableFiles[] = {
    {"Transactions", "cukier.txt", false},
    {"PriceList", "cennik.txt", true},
};

INSTANTIATE_TEST_SUITE_P(Files, NoRightToRead, ::testing::ValuesIn(unreadableFiles),
                         transakcje_test::CaseName());

} // namespace
