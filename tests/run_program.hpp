// Runs the built program in a scratch folder of its own and collects what it
// wrote, for the end-to-end tests.
//
// CTest names the program under test on the test's command line, after
// GoogleTest's own flags:
//   --program=PATH            the program (required)
//   --launcher=WORD           a word of the command that starts it, such as
//                             wine; repeated for each word
//   --limitable-program=PATH  a build of it that can run under a memory
//                             limit; left out where none can
//   --platform=windows        for a Windows build
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace transakcje_test {

struct Target {
    std::vector<std::string> launcher;
    std::string program;
    std::string limitableProgram;
    bool windows = false;
};

const Target& target();

// Reads the options above; false, with a message, on a word it does not know.
bool setTarget(int argc, char** argv);

// The line end the program writes, on standard output and standard error
// alike: CR LF on Windows, where both are in text mode.
std::string eol();

// What the program must print for these words: one a line, then empty lines
// up to 2162.
std::string echoOf(const std::vector<std::string>& words);

enum class Stdout { File, DevFull, Closed };

struct RunOptions {
    Stdout out = Stdout::File;
    rlim_t addressSpace = 0; // bytes; 0 for no limit
    bool limitable = false;  // run the build that allows a memory limit
};

struct Result {
    std::string out;
    std::string err;
    int status = -1; // exit status, or 128 + the signal that ended it
};

// A fresh temporary folder holding an empty Dane_PR2, removed afterwards.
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
    // Writes Dane_PR2/name with exactly these bytes.
    void write(const std::string& name, const std::string& bytes) const;
    [[nodiscard]] Result run(const RunOptions& options = {}) const;

private:
    std::filesystem::path dir_;
};

} // namespace transakcje_test
