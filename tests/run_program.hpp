// Runs the built program in a scratch folder of its own and collects what it
// wrote, for the end-to-end tests.
//
// CTest names the program under test on the test's command line, after
// GoogleTest's own flags:
//   --program=PATH            the program (required)
//   --launcher=WORD           a word of the command that starts it, such as
//                             wine; repeated for each word
//   --platform=windows        for a Windows build
//   --faults-program=PATH     a build of it that fails its Nth read or
//                             allocation when told to (fail_one_call.c)
//   --bits=32                 for a program built for a 32-bit platform
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace transakcje_test {

struct Target {
    std::vector<std::string> launcher;
    std::string program;
    std::string faultsProgram;
    bool windows = false;
    int bits = 64; // of the program's addresses
};

const Target& target();

// Reads the options above; false, with a message, on a word it does not know.
bool setTarget(int argc, char** argv);

// Why the running test cannot run against the target, or null when it can.
// The tests that cannot run on a platform, and why, are one table, in
// run_program.cpp; the slow ones another.
const char* cannotRunHere();
// Prints the labels that CTest gives the tests, as "NAME\tLABEL" lines, a
// test's in turn: "skips here: REASON" for one that cannot run against the
// target, "slow" for a slow one (--list-labels).
void listLabels(std::ostream& out);
// False, with a line on `err` for each, when a row of those tables names no
// test: a renamed test would run where it cannot, or lose its label.
bool rowsNameTests(std::ostream& err);

// The lines the program always writes.
constexpr std::size_t rows = 2162;

// What its messages name.
inline const std::string cukierPath = "./Dane_PR2/cukier.txt";
inline const std::string cennikPath = "./Dane_PR2/cennik.txt";
inline const std::string stdoutName = "standard output";

// Data that many tests share: a good price list, and a transactions file of
// one line with the words it holds.
inline const std::string goodPrices = "10 20 30 40 50 60 70 80 90 100\n";
inline const std::string oneLine = "2024-01-05 Nowak 12\n";
inline const std::vector<std::string> oneLineWords = {"2024-01-05", "Nowak", "12"};

// The line end the program writes, on standard output and standard error
// alike: CR LF on Windows, where both are in text mode.
std::string eol();

// The bytes of a file.
std::string slurp(const std::filesystem::path& path);

// One line on standard error as the program writes it, "transakcje: WHAT:
// reason", line end included.
std::string message(const std::string& what, const std::string& reason);

// What the program must print for these words: one a line, then empty lines
// up to `rows`.
std::string echoOf(const std::vector<std::string>& words);

// `count` words, `prefix` followed by the numbers from `first` on.
std::vector<std::string> numberedWords(std::size_t count, const std::string& prefix = "w",
                                       std::size_t first = 1);

// A file of these words, each followed by the next of `separators` in turn.
std::string fileOf(const std::vector<std::string>& words,
                   const std::vector<std::string>& separators = {"\n"});

// What the faults build says of the call it failed, in the file named by
// TRANSAKCJE_FAIL_FIRED.
struct Fired {
    std::string file;      // the name of the file the program was at; empty for none
    std::size_t size = 0;  // the bytes that a failed read asked for
    bool afterEnd = false; // a read of a file that had already met its end
};

Fired firedAt(const std::filesystem::path& fired);

// The bytes that the program asks for in a read of the transactions, as the
// faults build sees the first one; 0 when it reads none.
std::size_t transactionsReadSize();

// Standard output for Sandbox::run; Sandbox::start gives it a pipe that the
// test reads as the program writes.
enum class Stdout {
    File,            // a file, read once the program has ended
    DevFull,         // /dev/full: every write fails
    Closed,          // descriptor 1 closed at the start
    NonBlockingPipe, // a small pipe in non-blocking mode, read once the program has ended
};

struct RunOptions {
    Stdout out = Stdout::File;
    rlim_t addressSpace = 0;       // bytes; 0 for no limit; under qemu, of the program's own
    rlim_t stack = 0;              // bytes; 0 for the inherited limit
    bool faults = false;           // run the build that fails a call on request
    bool unprivileged = false;     // run as user nobody when the tests run as root
    bool stderrToStdout = false;   // as 2>&1: both streams into Result::out
    bool sigpipe = false;          // Sandbox::start: SIGPIPE left at its default
    std::vector<std::string> env;  // NAME=value, in place of any inherited NAME
    std::vector<std::string> args; // the words after the program's name
};

// The exit statuses of a child that did not get as far as the program.
constexpr int cannotDropPrivileges = 125;
constexpr int cannotSetUp = 126; // its folder, descriptors or limits
constexpr int cannotExec = 127;
// A program that Child::wait gave up on.
constexpr int timedOut = -2;

struct Result {
    std::string out;
    std::string err;
    int status = -1; // exit status, or 128 + the signal that ended it
};

// Whether Wine gave up before the program ran: now and then it cannot map
// the page that every Windows process shares with the system, says so on
// standard error, and exits with 1.  The
// program's own messages start "transakcje: ".
bool wineDidNotStart(const Result& r);

// A program started by Sandbox::start: the test reads its output as it
// comes, and may stop reading and go away.
class Child {
public:
    Child(pid_t pid, int out, std::filesystem::path dir)
        : pid_(pid), out_(out), dir_(std::move(dir))
    {
    }
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&&) = delete;
    Child& operator=(Child&&) = delete;

    // Reads until the output holds `lines` lines in all or ends; false when
    // that takes longer than `seconds`.
    bool readLines(std::size_t lines, int seconds = 30);
    // What has been read so far.
    [[nodiscard]] const std::string& out() const { return read_; }
    // The reader goes away: writes to the pipe fail from now on.
    void closeOutput();
    // Reads whatever is left, if the pipe is still open, and waits for the
    // program to end; kills it when that takes longer than `seconds`, and
    // the status is then `timedOut`.
    Result wait(int seconds = 60);

private:
    pid_t pid_;
    int out_;
    std::filesystem::path dir_;
    std::string read_;
    bool waited_ = false;
};

// A fresh temporary folder holding an empty Dane_PR2, removed afterwards.
// Its folders and files have the modes of a umask of 022, whatever the umask.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    Sandbox(Sandbox&&) = delete;
    Sandbox& operator=(Sandbox&&) = delete;

    // Dane_PR2/name
    [[nodiscard]] std::filesystem::path data(const std::string& name) const;
    // Writes Dane_PR2/name with exactly these bytes, readable by all.
    void write(const std::string& name, const std::string& bytes) const;
    // Runs the program and waits for it; a run that Wine did not start is
    // made again, twice at most.
    [[nodiscard]] Result run(const RunOptions& options = {}) const;
    // Starts the program with its output to a small pipe (options.out is
    // ignored); SIGPIPE is ignored, so that a write after the reader has
    // gone fails with EPIPE, unless options.sigpipe.
    [[nodiscard]] std::unique_ptr<Child> start(const RunOptions& options = {}) const;

private:
    // The program to start: for a run as another user, a copy that user
    // can reach.
    [[nodiscard]] std::string programFor(const RunOptions& options) const;
    [[nodiscard]] Result runOnce(const RunOptions& options) const;
    // Forks and starts the program in the sandbox; `pipeOut`, when not -1,
    // is the write end of a pipe for its output, in place of options.out.
    [[nodiscard]] pid_t spawn(const RunOptions& options, int pipeOut) const;

    std::filesystem::path dir_;
};

} // namespace transakcje_test
