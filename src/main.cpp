// transakcje: loads the transactions from ./Dane_PR2 and echoes their first
// 2162 words, one per line.
//
// Standard output always holds exactly 2162 lines: the words taken, then empty
// lines once the transactions run out or cannot be read.  Every failure is
// reported on standard error as "transakcje: PATH: reason" and turns the exit
// status into 1.

#include <cerrno>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

std::fstream transakcje;
std::fstream cennikF;

int main()
{
    const char* const transakcjePath = "./Dane_PR2/cukier.txt";
    const char* const stdoutName = "standard output";

    bool failed = false;
    // One line on standard error; the exit status becomes 1.
    const auto report = [&failed](const char* path, const std::string& reason) {
        std::cerr << "transakcje: " << path << ": " << reason << '\n';
        failed = true;
    };
    // The system's words for errno as saved right after a failed call, or
    // `fallback` when the call left no errno.
    const auto systemReason = [](int err, const char* fallback) {
        return err != 0 ? std::generic_category().message(err) : std::string(fallback);
    };

    try {
        std::string dane[2162][4];

        errno = 0;
        transakcje.open(transakcjePath, std::ios::in);
        if (!transakcje.is_open()) {
            report(transakcjePath, systemReason(errno, "cannot open"));
        }

        // The echo.  Each line is flushed before the next word is read.  A
        // word cut short by a read error is not echoed; its line and the
        // rest stay empty.
        bool readFailed = false;
        for (auto& row : dane) {
            if (!readFailed) {
                errno = 0;
                transakcje >> row[0];
                if (transakcje.bad()) {
                    const int err = errno;
                    row[0].clear();
                    row[0].shrink_to_fit();
                    readFailed = true;
                    report(transakcjePath, systemReason(err, "read error"));
                }
            }
            errno = 0;
            std::cout << row[0] << std::endl;
            if (!std::cout) {
                report(stdoutName, systemReason(errno, "write error"));
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "transakcje: " << e.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "transakcje: unexpected error\n";
        return 1;
    }
    return failed ? 1 : 0;
}
