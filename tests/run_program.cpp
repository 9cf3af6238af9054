/*
 * Runs the program under test in a throwaway folder and hands back its exit status, output and
 * error text. The command line is parsed into a single Target, which decides launcher, line ends,
 * skips and memory limits, so setTarget must come before any run. Each run builds its argument and
 * environment arrays, forks, sets up streams and limits in the child, and execs; a failed setup
 * comes back as a reserved exit status. Output is collected from files after the child ends, or
 * from a small pipe. The tables of skips and slow tests are matched against GoogleTest's
 * registered names.
 */
#include "run_program.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace transakcje_test {

namespace {

Target& mutableTarget()
{
    static Target t;
    return t;
}

// Reads errno only when it throws, so nothing that may change errno should come between the failed
// call and this one.
[[noreturn]] void fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// The user that a test of missing rights runs the program as.
constexpr uid_t nobody = 65534;

// Whether the program runs under qemu-user.
bool underQemu()
{
    return !target().windows && !target().launcher.empty();
}

// Whether it runs under this one of qemu's emulators (qemu-arm-static, say).
bool underQemu(const std::string& emulator)
{
    // Finding the name at position 0 makes this a prefix test: qemu-mips64el-static matches
    // qemu-mips64el but not qemu-mipsel.
    return underQemu() &&
           fs::path(target().launcher.front()).filename().string().rfind(emulator, 0) == 0;
}

// In the child, between fork and exec: only async-signal-safe calls.
// `pipeOut`, when not -1, is the write end of the output pipe.
[[noreturn]] void execChild(const fs::path& dir, const RunOptions& options, int pipeOut,
                            char* const* argv, char* const* envp)
{
    // Comes first because stdout.txt, stderr.txt and the program's ./Dane_PR2 paths are relative
    // to the sandbox. A relative program path with a slash in it is looked up from here too.
    if (chdir(dir.c_str()) != 0) {
        _exit(cannotSetUp);
    }
    const int in = open("/dev/null", O_RDONLY);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A closed output has no descriptor, so fd stays -1 and the check below lets only this case
    // through without one. Together with stderrToStdout it ends in cannotSetUp, since -1 cannot be
    // duplicated.
    const bool closed = pipeOut < 0 && options.out == Stdout::Closed;
    int fd = pipeOut;
    if (pipeOut < 0) {
        switch (options.out) {
        case Stdout::File:
            fd = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            break;
        case Stdout::DevFull:
            fd = open("/dev/full", O_WRONLY);
            break;
        case Stdout::NonBlockingPipe: // run() passes the pipe
        case Stdout::Closed:
            break;
        }
    }
    // With stderrToStdout, both streams are copies of one descriptor and share its file offset, so
    // messages and lines land in the order they were written. The empty stderr.txt is still made,
    // and the result's `err` is then empty.
    if (in < 0 || err < 0 || (!closed && fd < 0) || dup2(in, 0) < 0 ||
        dup2(options.stderrToStdout ? fd : err, 2) < 0 || (fd >= 0 && dup2(fd, 1) < 0)) {
        _exit(cannotSetUp);
    }
    if (closed) {
        close(1);
    }
    // Had the tests been started with a standard stream closed, open could have returned 0, 1 or
    // 2. Those numbers are now the program's own streams, so only higher ones are closed.
    for (const int extra : {in, err, fd}) {
        if (extra > 2) {
            close(extra);
        }
    }
    if (pipeOut >= 0) {
        // So that a write after the reader has gone fails with EPIPE,
        // which the program must report, in place of killing it.
        struct sigaction action = {};
        // Both of these dispositions survive exec, where a handler function would not, so the
        // program starts with the one set here.
        action.sa_handler = options.sigpipe ? SIG_DFL : SIG_IGN;
        sigaction(SIGPIPE, &action, nullptr);
    }
    // qemu-user gives the program a stack and an address space of their own
    // size (commandFor); a limit here would hold qemu's own memory too.
    const rlim_t addressSpace = underQemu() ? 0 : options.addressSpace;
    const rlim_t stack = underQemu() ? 0 : options.stack;
    for (const auto& [resource, bytes] :
         {std::pair{RLIMIT_AS, addressSpace}, std::pair{RLIMIT_STACK, stack}}) {
        const rlimit limit{bytes, bytes};
        if (bytes != 0 && setrlimit(resource, &limit) != 0) {
            _exit(cannotSetUp);
        }
    }
    // The groups are changed first because setuid gives up the right to change them. The output
    // files are already open, as nobody could not create them in the sandbox. Tests not run as
    // root keep their own user, whom missing rights stop as well.
    if (options.unprivileged && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
            _exit(cannotDropPrivileges);
        }
    }
    execvpe(argv[0], argv, envp);
    _exit(cannotExec);
}

// What a child needs that must be made before the fork: exec allocates
// nothing, and the child must not either.
struct Command {
    std::vector<std::string> words;
    std::vector<std::string> env;
    // These point into the strings of `words` and `env`. Moving a Command keeps them valid,
    // because the vectors hand over their storage; a copy would still point at the strings of the
    // original.
    std::vector<char*> argv;
    std::vector<char*> envp;
};

Command commandFor(const RunOptions& options, const std::string& program)
{
    Command c;
    c.words = target().launcher;
    c.words.push_back(program);
    c.words.insert(c.words.end(), options.args.begin(), options.args.end());
    // The test's own settings replace inherited ones of the same name: of
    // two, the dynamic loader would take the last, getenv the first.
    c.env = options.env;
    if (options.stack != 0 && underQemu()) {
        c.env.push_back("QEMU_STACK_SIZE=" + std::to_string(options.stack));
    }
    if (options.addressSpace != 0 && underQemu()) {
        c.env.push_back("QEMU_RESERVED_VA=" + std::to_string(options.addressSpace));
    }
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var = *e;
        // The name keeps its '=', so a setting A=1 replaces an inherited A=2 but leaves AB=3
        // alone. The list searched also holds the inherited variables taken so far, so of two with
        // one name the first stays.
        const std::string name = var.substr(0, var.find('=') + 1);
        if (std::none_of(c.env.begin(), c.env.end(),
                         [&name](const std::string& own) { return own.rfind(name, 0) == 0; })) {
            c.env.push_back(var);
        }
    }
    // Pointers are taken only once both lists are complete: a later push_back could move the
    // strings, and short ones keep their characters inside the string object.
    for (auto& word : c.words) {
        c.argv.push_back(word.data());
    }
    c.argv.push_back(nullptr);
    for (auto& var : c.env) {
        c.envp.push_back(var.data());
    }
    c.envp.push_back(nullptr);
    return c;
}

// Result::status for what waitpid says of an ended child.
int exitStatus(int wstatus)
{
    // A program killed by a signal gets 128 plus the signal's number, as in a shell: SIGKILL, 9,
    // gives 137.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

int waitFor(pid_t pid)
{
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    return exitStatus(wstatus);
}

} // namespace

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Sized first: an echo of several GiB is read once, into no more room.
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // A missing file ends up here and reads as an empty string, since a stream that did not open
    // yields no characters.
    if (error) {
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

const Target& target()
{
    return mutableTarget();
}

namespace {

// WineAsRoot: under Wine, with the tests run as root.
enum class Platform : unsigned char {
    Wine,
    WineAsRoot,
    QemuArm,
    QemuMipsel,
    QemuMips64el,
    Bits64,
    Bits32
};

struct Skip {
    Platform where;
    const char* test; // a test's whole name, or the start of some followed by *
    const char* reason;
};

// A final * is dropped and the rest must start the test's name: for Words/HugeWord.* the first 15
// characters are compared. A shorter test name does not match, a star elsewhere stands for itself,
// and a row without a final star must equal the whole name.
bool names(const char* row, const std::string& test)
{
    const std::string pattern = row;
    if (!pattern.empty() && pattern.back() == '*') {
        return test.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    }
    return test == pattern;
}

// Counts the registered tests, filtered out or not. Call it after InitGoogleTest, which is where
// the parameterized tests get registered.
std::vector<std::string> allTests()
{
    std::vector<std::string> tests;
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const auto& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            tests.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(j)->name());
        }
    }
    return tests;
}

constexpr const char* asNobody = "the tests run as root, and Wine's prefix belongs to the user "
                                 "that made it, so the program cannot run as another user";
constexpr const char* fifo = "under Wine a FIFO reads as an empty file";
constexpr const char* longestString =
    "a 64-bit program's strings hold any word that its memory holds";
constexpr const char* mipselMemory =
    "under qemu-mipsel the program runs out of memory before a word is as long as a string holds";

// A parameterized test is named by instantiation, suite, test and parameter, as in
// Files/UnreadableFile.IsReportedAndTheEchoGoesOn/PriceListNoRight. Renaming any of these means
// changing the row too, or rowsNameTests stops the whole run. Platforms overlap, and the first
// matching row gives the reason.
const Skip skips[] = {
    {Platform::Wine, "Echo.WordTooLongForMemoryIsReportedAndNotEchoed",
     "Wine gives no way to limit the memory of a Windows program"},
    {Platform::QemuArm, "Echo.WordTooLongForMemoryIsReportedAndNotEchoed",
     "qemu-arm 7.2 aborts on a program's start when given an address space of its own"},
    {Platform::QemuMips64el, "Echo.WordTooLongForMemoryIsReportedAndNotEchoed",
     "a MIPS64 program is linked at 4.5 GiB, so the address space qemu gives it cannot be small"},
    {Platform::Bits64, "Words/LongestWord.*", longestString},
    {Platform::Bits64, "Echo.LongestWordEndingTheFileIsNotReadPastTheEnd", longestString},
    {Platform::QemuMipsel, "Words/LongestWord.*", mipselMemory},
    {Platform::Bits32, "Words/HugeWord.*", "a 32-bit program's strings hold less than 1 GiB"},
    {Platform::QemuMipsel, "Echo.LongestWordEndingTheFileIsNotReadPastTheEnd", mipselMemory},
    {Platform::Wine, "Echo.WritesEachLineBeforeReadingTheNextWord", fifo},
    {Platform::Wine, "Echo.StopsAtTheFirstFailedWrite", fifo},
    {Platform::Wine, "Echo.ReaderGoneEndsItBySigpipe", "Windows has no SIGPIPE"},
    {Platform::Wine, "Echo.RunsOnASmallStack",
     "Wine gives no way to limit the stack of a Windows program"},
    {Platform::Wine, "StandardOutput/EchoWriteFailure.StopsTheEchoAndIsReported/NonBlockingAndFull",
     "under Wine a write to a full pipe waits, non-blocking or not"},
    {Platform::WineAsRoot, "Files/UnreadableFile.IsReportedAndTheEchoGoesOn/TransactionsNoRight",
     asNobody},
    {Platform::WineAsRoot, "Files/UnreadableFile.IsReportedAndTheEchoGoesOn/PriceListNoRight",
     asNobody},
    {Platform::WineAsRoot, "Echo.ReadsDataFilesItHasNoRightToWrite", asNobody},
    {Platform::Wine, "Files/UnreadableFile.IsReportedAndTheEchoGoesOn/TransactionsSelfLink",
     "a Linux symbolic link is not a file a Windows user meets (Wine says Invalid argument)"},
};

// The tests of the longest words, named as in `skips`: where they run, each
// holds GiBs of memory for many seconds.
const char* const slowTests[] = {
    "Words/HugeWord.*",
    "Words/LongestWord.*",
    "Echo.LongestWordEndingTheFileIsNotReadPastTheEnd",
};

bool isHere(Platform where)
{
    switch (where) {
    case Platform::Wine:
        return target().windows;
    case Platform::WineAsRoot:
        return target().windows && geteuid() == 0;
    case Platform::QemuArm:
        return underQemu("qemu-arm");
    case Platform::QemuMipsel:
        return underQemu("qemu-mipsel");
    case Platform::QemuMips64el:
        return underQemu("qemu-mips64el");
    case Platform::Bits64:
        return target().bits == 64;
    case Platform::Bits32:
        return target().bits == 32;
    }
    return false;
}

} // namespace

// Call it only inside a running test, because GoogleTest has no current test info elsewhere. A
// null result means that the test can run here.
const char* cannotRunHere()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (const Skip& skip : skips) {
        if (isHere(skip.where) && names(skip.test, name)) {
            return skip.reason;
        }
    }
    return nullptr;
}

// A test gets at most one skip line, from the first row that matches, and can get a slow line
// besides: on a 64-bit target the Words/LongestWord tests get both.
void listLabels(std::ostream& out)
{
    for (const std::string& test : allTests()) {
        for (const Skip& skip : skips) {
            if (isHere(skip.where) && names(skip.test, test)) {
                out << test << "\tskips here: " << skip.reason << '\n';
                break;
            }
        }
        if (std::any_of(std::begin(slowTests), std::end(slowTests),
                        [&test](const char* slow) { return names(slow, test); })) {
            out << test << "\tslow\n";
        }
    }
}

// Goes through both tables to the end, so that one run names all the stale rows, whatever platform
// they are for.
bool rowsNameTests(std::ostream& err)
{
    const std::vector<std::string> tests = allTests();
    const auto namesNone = [&tests](const char* row) {
        return std::none_of(tests.begin(), tests.end(),
                            [row](const std::string& test) { return names(row, test); });
    };
    bool all = true;
    for (const Skip& skip : skips) {
        if (namesNone(skip.test)) {
            err << "a skip names no test: " << skip.test << '\n';
            all = false;
        }
    }
    for (const char* slow : slowTests) {
        if (namesNone(slow)) {
            err << "a slow test's row names no test: " << slow << '\n';
            all = false;
        }
    }
    return all;
}

bool setTarget(int argc, char** argv)
{
    Target& t = mutableTarget();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&arg](const std::string& option, std::string& into) {
            if (arg.rfind(option, 0) != 0) {
                return false;
            }
            into = arg.substr(option.size());
            return true;
        };
        std::string word;
        if (value("--launcher=", word)) {
            t.launcher.push_back(word);
        } else if (value("--platform=", word)) {
            t.windows = word == "windows";
        } else if (value("--bits=", word)) {
            t.bits = word == "32" ? 32 : 64;
        } else if (!value("--program=", t.program) &&
                   !value("--faults-program=", t.faultsProgram)) {
            // The condition above does the storing itself: value() writes the path straight into
            // the target and returns true, leaving its destination untouched when the option
            // differs. Only an argument that no option matched gets here.
            std::cerr << argv[0] << ": unknown option " << arg << '\n';
            return false;
        }
    }
    if (t.program.empty()) {
        std::cerr << argv[0] << ": --program=PATH is required\n";
        return false;
    }
    return true;
}

std::string eol()
{
    return target().windows ? "\r\n" : "\n";
}

std::string message(const std::string& what, const std::string& reason)
{
    return "transakcje: " + what + ": " + reason + eol();
}

// The result has `rows` lines however many words there are: missing words leave empty lines, and
// words past `rows` are left out.
std::string echoOf(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < rows; ++i) {
        if (i < words.size()) {
            out += words[i];
        }
        out += eol();
    }
    return out;
}

std::vector<std::string> numberedWords(std::size_t count, const std::string& prefix,
                                       std::size_t first)
{
    std::vector<std::string> words;
    words.reserve(count);
    for (std::size_t i = first; i < first + count; ++i) {
        words.push_back(prefix + std::to_string(i));
    }
    return words;
}

// The separators are used in turn and then again from the first, and one follows the last word
// too: a, b, c with a blank and a newline give "a b\nc ". They may be empty only if `words` is, as
// the index is taken modulo their count.
std::string fileOf(const std::vector<std::string>& words,
                   const std::vector<std::string>& separators)
{
    std::string file;
    for (std::size_t i = 0; i < words.size(); ++i) {
        file += words[i] + separators[i % separators.size()];
    }
    return file;
}

// Takes apart the note that the faults build leaves about the call it failed. After "read" comes a
// size, then the path; any other kind has its path next. A last word of after-end sets afterEnd,
// and a note without a path leaves `file` empty.
Fired firedAt(const fs::path& fired)
{
    std::istringstream line(slurp(fired));
    std::string kind;
    Fired at;
    line >> kind;
    if (kind == "read") {
        line >> at.size;
    }
    std::string path;
    std::string tail;
    line >> path >> tail;
    at.file = fs::path(path).filename().string();
    at.afterEnd = tail == "after-end";
    return at;
}

// Fails the first read, then the second, and so on, one run for each, until the failed one belongs
// to cukier.txt, and returns the size noted for it. A run in which no read failed means there are
// no more to try, and gives 0.
std::size_t transactionsReadSize()
{
    const Sandbox box;
    box.write("cennik.txt", goodPrices);
    box.write("cukier.txt", oneLine);
    RunOptions options;
    options.faults = true;
    for (long n = 1;; ++n) {
        options.env = {"TRANSAKCJE_FAIL_READ=" + std::to_string(n),
                       "TRANSAKCJE_FAIL_FIRED=Dane_PR2/fired"};
        static_cast<void>(box.run(options));
        if (!fs::exists(box.data("fired"))) {
            return 0;
        }
        const Fired at = firedAt(box.data("fired"));
        // Without this, the next run's check would find the old note and take it for a new
        // failure.
        fs::remove(box.data("fired"));
        if (at.file == "cukier.txt") {
            return at.size;
        }
    }
}

Sandbox::Sandbox()
{
    std::string pattern = (fs::temp_directory_path() / "transakcje-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X's, so it needs the string's own buffer. The folder
    // it makes is open to its owner alone, which is why programFor must add rights for another
    // user.
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    dir_ = pattern;
    // Modes set, not left to the umask: a test run as another user needs
    // the data that should be readable to be readable.
    fs::create_directory(dir_ / "Dane_PR2");
    fs::permissions(dir_ / "Dane_PR2", fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
}

Sandbox::~Sandbox()
{
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

fs::path Sandbox::data(const std::string& name) const
{
    return dir_ / "Dane_PR2" / name;
}

void Sandbox::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream file(data(name), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed here so that a failed write is noticed; the stream's destructor would drop the
    // error.
    if (!file.flush()) {
        fail("writing " + data(name).string());
    }
    fs::permissions(data(name), fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
}

std::string Sandbox::programFor(const RunOptions& options) const
{
    const Target& t = target();
    const std::string& program = options.faults ? t.faultsProgram : t.program;
    if (!options.unprivileged) {
        return program;
    }
    // The build may lie where only its owner can reach it: run a copy in the
    // sandbox, opened to others.
    const auto others = fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec;
    fs::permissions(dir_, others, fs::perm_options::add);
    const fs::path copy = dir_ / "bin" / fs::path(program).filename();
    fs::create_directories(copy.parent_path());
    fs::permissions(copy.parent_path(), others, fs::perm_options::add);
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, others, fs::perm_options::add);
    return copy.string();
}

// The caller must reap the returned child, through waitFor or a Child. With `pipeOut` at -1,
// options.out decides where the output goes.
pid_t Sandbox::spawn(const RunOptions& options, int pipeOut) const
{
    Command c = commandFor(options, programFor(options));
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        execChild(dir_, options, pipeOut, c.argv.data(), c.envp.data());
    }
    return pid;
}

namespace {

// The smallest pipe there is, so that the program cannot write its whole
// output into it.
std::pair<int, int> smallPipe()
{
    int ends[2];
    // Close-on-exec keeps the pipe's own ends out of the program. A read end left open there would
    // count as a reader, and writes would not fail after the test closed its end. The copy that
    // dup2 makes as standard output does not carry the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    return {ends[0], ends[1]};
}

} // namespace

// Status 1 is also how the program reports its own errors, so the text has to decide. Text in both
// streams means that the program itself got to run, and rules this out.
bool wineDidNotStart(const Result& r)
{
    if (!target().windows || r.status != 1) {
        return false;
    }
    // With both streams in one file, Wine's line is in `out`.
    const std::string& said = r.err.empty() ? r.out : r.err;
    const std::string prefix = "err:virtual:";
    return (r.err.empty() || r.out.empty()) && said.compare(0, prefix.size(), prefix) == 0 &&
           said.find("failed to map the shared user data") != std::string::npos;
}

Result Sandbox::run(const RunOptions& options) const
{
    Result result = runOnce(options);
    // At most two more tries; a third failure to start is returned like any other result, for the
    // test's checks to see.
    for (int again = 0; again < 2 && wineDidNotStart(result); ++again) {
        const std::string said = result.err + result.out;
        std::clog << "note: Wine did not start the program (" << said.substr(0, said.find('\n'))
                  << "); it is run again\n";
        result = runOnce(options);
    }
    return result;
}

Result Sandbox::runOnce(const RunOptions& options) const
{
    Result result;
    if (options.out == Stdout::NonBlockingPipe) {
        const auto [in, out] = smallPipe();
        fcntl(out, F_SETFL, O_NONBLOCK);
        const pid_t pid = spawn(options, out);
        // While the parent holds a write end, the read loop below would never meet the end of the
        // output.
        close(out);
        // Waiting before reading lets the pipe fill up, which is the case under test. Only a
        // non-blocking pipe allows this order: with an ordinary one the program would wait for a
        // reader, and the reader for the program.
        result.status = waitFor(pid);
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(in, chunk, sizeof chunk)) > 0) {
            result.out.append(chunk, static_cast<std::size_t>(got));
        }
        close(in);
    } else {
        const pid_t pid = spawn(options, -1);
        result.status = waitFor(pid);
        result.out = slurp(dir_ / "stdout.txt");
    }
    result.err = slurp(dir_ / "stderr.txt");
    return result;
}

// Returns while the program still runs, and the Child takes over both the process and the read
// end. options.out is not consulted, since a pipe is passed.
std::unique_ptr<Child> Sandbox::start(const RunOptions& options) const
{
    // Small, so that the program cannot end before the reader goes.
    const auto [in, out] = smallPipe();
    const pid_t pid = spawn(options, out);
    close(out);
    return std::make_unique<Child>(pid, in, dir_);
}

// Also cleans up after a test that left early: SIGKILL cannot be caught, so the wait that follows
// comes to an end. A child already reaped must not be signalled, because its number may by then
// belong to another process.
Child::~Child()
{
    if (out_ >= 0) {
        close(out_);
    }
    if (!waited_) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// Counts line ends in everything read since the start, not in this call alone. True means that
// there are enough of them or that the output has ended, so a caller who needs the lines must
// still look at them; false means that time ran out.
bool Child::readLines(std::size_t lines, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (out_ >= 0 &&
           static_cast<std::size_t>(std::count(read_.begin(), read_.end(), '\n')) < lines) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait without limit, so the time left is checked
        // first.
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{out_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            fail("poll");
        }
        if (ready <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got < 0 && errno != EINTR) {
            fail("read");
        }
        // When the last writer goes, poll reports it unasked and read returns 0; closing the pipe
        // then ends the loop.
        if (got == 0) {
            closeOutput();
        } else if (got > 0) {
            read_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return true;
}

// A test can call this to play a reader that goes away: the program's next write then raises
// SIGPIPE or fails with EPIPE, as options.sigpipe chose. The -1 makes a second call do nothing.
void Child::closeOutput()
{
    if (out_ >= 0) {
        close(out_);
        out_ = -1;
    }
}

Result Child::wait(int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto left = [&deadline]() {
        return std::chrono::duration_cast<std::chrono::seconds>(deadline -
                                                                std::chrono::steady_clock::now());
    };
    // So many lines never come, so this reads until the output ends or time is up. The small pipe
    // has to be kept drained, or a program with more to write would block and never exit.
    while (out_ >= 0 && left().count() > 0) {
        readLines(static_cast<std::size_t>(-1), static_cast<int>(left().count()));
    }
    Result result;
    int wstatus = 0;
    pid_t done = 0;
    // WNOHANG gives 0 while the child runs. It is asked at least once even with no time left, so a
    // program that has already ended is not reported as timed out.
    while ((done = waitpid(pid_, &wstatus, WNOHANG)) == 0 && left().count() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done < 0) {
        fail("waitpid");
    }
    if (done == 0) {
        // Reaped at once, with the status from waitFor set aside: the test should see timedOut,
        // not the 137 of a killed process.
        kill(pid_, SIGKILL);
        waitFor(pid_);
        result.status = timedOut;
    } else {
        result.status = exitStatus(wstatus);
    }
    // Set once the child is reaped, so that the destructor leaves its number alone. A second
    // wait() would find no such child and throw.
    waited_ = true;
    result.out = read_;
    result.err = slurp(dir_ / "stderr.txt");
    return result;
}

} // namespace transakcje_test
