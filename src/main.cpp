// transakcje: loads the price list and the transactions from ./Dane_PR2 and
// echoes the first 2162 words of the transactions, one per line.
//
// Standard output always holds exactly 2162 lines: the words taken, then empty
// lines once the transactions run out or cannot be read.  Every failure is
// reported on standard error as "transakcje: PATH: reason" and turns the exit
// status into 1.

#include <cerrno>
#include <climits>
#include <exception>
#include <fstream>
#include <iostream>
#include <istream>
#include <locale>
#include <string>
#include <system_error>

std::fstream transakcje;
std::fstream cennikF;

int main()
{
    const char* const transakcjePath = "./Dane_PR2/cukier.txt";
    const char* const cennikPath = "./Dane_PR2/cennik.txt";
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

        // The price list: ten integers, separated by white space in any
        // layout.  Whatever follows the tenth is not read.
        int cennik[10] = {};
        errno = 0;
        cennikF.open(cennikPath, std::ios::in);
        if (!cennikF.is_open()) {
            report(cennikPath, systemReason(errno, "cannot open"));
        } else {
            const auto& ctype = std::use_facet<std::ctype<char>>(cennikF.getloc());
            const auto badPrice = [&](int i, const char* why) {
                cennik[i] = 0;
                report(cennikPath, "price " + std::to_string(i + 1) + ": " + why);
            };
            for (int i = 0; i < 10; ++i) {
                errno = 0;
                cennikF >> std::ws;
                if (cennikF.bad()) {
                    report(cennikPath, systemReason(errno, "read error"));
                    break;
                }
                if (cennikF.eof()) {
                    badPrice(i, "missing");
                    break;
                }
                cennikF >> cennik[i];
                if (cennikF.bad()) {
                    report(cennikPath, systemReason(errno, "read error"));
                    break;
                }
                if (cennikF.fail()) {
                    // A failed extraction stores the nearest limit when the
                    // number does not fit, and 0 when there is no number.
                    const bool outOfRange = cennik[i] == INT_MAX || cennik[i] == INT_MIN;
                    badPrice(i, outOfRange ? "out of range" : "not an integer");
                    break;
                }
                // The number must be the whole word: "12abc" or "1.5" is not
                // a price.
                if (!cennikF.eof() &&
                    !ctype.is(std::ctype_base::space,
                              std::char_traits<char>::to_char_type(cennikF.peek()))) {
                    badPrice(i, "not an integer");
                    break;
                }
            }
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
