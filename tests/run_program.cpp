#include "run_program.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace transakcje_test {

namespace {

Target& mutableTarget()
{
    static Target t;
    return t;
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const fs::path& dir, const RunOptions& options,
                            const std::vector<char*>& argv)
{
    if (chdir(dir.c_str()) != 0) {
        _exit(126);
    }
    const int in = open("/dev/null", O_RDONLY);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int out = -1;
    switch (options.out) {
    case Stdout::File:
        out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        break;
    case Stdout::DevFull:
        out = open("/dev/full", O_WRONLY);
        break;
    case Stdout::Closed:
        break;
    }
    if (in < 0 || err < 0 || (options.out != Stdout::Closed && out < 0) || dup2(in, 0) < 0 ||
        dup2(err, 2) < 0 || (out >= 0 && dup2(out, 1) < 0)) {
        _exit(126);
    }
    if (options.out == Stdout::Closed) {
        close(1);
    }
    for (const int fd : {in, err, out}) {
        if (fd > 2) {
            close(fd);
        }
    }
    if (options.addressSpace != 0) {
        const rlimit limit{options.addressSpace, options.addressSpace};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(126);
        }
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

} // namespace

const Target& target()
{
    return mutableTarget();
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
        } else if (!value("--program=", t.program) &&
                   !value("--limitable-program=", t.limitableProgram)) {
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

std::string echoOf(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < 2162; ++i) {
        if (i < words.size()) {
            out += words[i];
        }
        out += eol();
    }
    return out;
}

Sandbox::Sandbox()
{
    std::string pattern = (fs::temp_directory_path() / "transakcje-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    dir_ = pattern;
    fs::create_directory(dir_ / "Dane_PR2");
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
    if (!file.flush()) {
        fail("writing " + data(name).string());
    }
}

Result Sandbox::run(const RunOptions& options) const
{
    const Target& t = target();
    std::vector<std::string> words = t.launcher;
    words.push_back(options.limitable ? t.limitableProgram : t.program);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        execChild(dir_, options, argv);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = slurp(dir_ / "stdout.txt");
    result.err = slurp(dir_ / "stderr.txt");
    return result;
}

} // namespace transakcje_test
