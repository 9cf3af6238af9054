// transakcje: loads the price list and the transactions from ./Dane_PR2 and
// echoes the first 2162 words of the transactions, one per line.
//
// Standard output always holds exactly 2162 lines: the words taken, then empty
// lines once the transactions run out or cannot be read.  Every failure is
// reported on standard error as "transakcje: PATH: reason" and turns the exit
// status into 1.  Only a failure of standard output itself, or memory that
// runs out before standard output is set up, cuts the echo short.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <istream>
#include <iterator>
#include <locale>
#include <new>
#include <string>

std::fstream transakcje;
std::fstream cennikF;

int main()
{
    const char* const transakcjePath = "./Dane_PR2/cukier.txt";
    const char* const cennikPath = "./Dane_PR2/cennik.txt";
    const char* const stdoutName = "standard output";

    // The standard streams write straight to their descriptors, no longer
    // through C's stdio: that takes a twentieth off a run, the same bytes
    // are written, and each line is still flushed (standard error is tied
    // to standard output, so the two stay in order).  Making the streams'
    // buffers is the first thing that needs memory; if that fails, the
    // streams are half made and cannot be used, so C's stdio says why.
    try {
        std::ios::sync_with_stdio(false);
    } catch (const std::bad_alloc&) {
        // Nothing is left to tell a failure of this write to.
        static_cast<void>(std::fputs("transakcje: Cannot allocate memory\n", stderr));
        std::_Exit(1);
    }

    bool failed = false;
    // One line on standard error, written whole; the exit status becomes 1.
    // The line is put together on the stack, so that a report still gets
    // out when memory has run out.  `price` is 1 to 10 for a message about
    // that price, 0 otherwise.
    const auto report = [&failed](const char* path, const char* reason, int price = 0) {
        char line[512];
        const int length =
            price > 0 ? std::snprintf(line, sizeof line, "transakcje: %s: price %d: %s\n", path,
                                      price, reason)
                      : std::snprintf(line, sizeof line, "transakcje: %s: %s\n", path, reason);
        if (length > 0) {
            std::cerr.write(line, std::min<std::streamsize>(length, sizeof line - 1));
        }
        failed = true;
    };
    // The system's words for errno as saved right after a failed call, or
    // `fallback` when the call left no errno.  strerror needs no memory of
    // its own for the errors a file or a console can give, and the program
    // has one thread.
    const auto systemReason = [](int err, const char* fallback) {
        const char* text = err != 0 ? std::strerror(err) : nullptr; // NOLINT(concurrency-mt-unsafe)
        return text != nullptr ? text : fallback;
    };
    // Opens `stream` read-only; false, reported, when it cannot.  The open
    // allocates the stream's buffer once the file is open, and throws when
    // that fails: the file is then closed again and taken as not opened.
    const auto openForReading = [&](std::fstream& stream, const char* path) {
        errno = 0;
        try {
            stream.open(path, std::ios::in);
        } catch (const std::bad_alloc&) {
            stream.close();
            errno = ENOMEM;
        }
        if (!stream.is_open()) {
            report(path, systemReason(errno, "cannot open"));
            return false;
        }
        return true;
    };

    try {
        // Only cell 0 of each row is filled; cells 1 to 3 stay empty.
        std::string dane[2162][4];

        openForReading(transakcje, transakcjePath);

        // The price list: ten integers, separated by white space in any
        // layout.  Whatever follows the tenth is not read.  Prices that the
        // file does not give hold 0.
        int cennik[10] = {};
        if (openForReading(cennikF, cennikPath)) {
            const auto& ctype = std::use_facet<std::ctype<char>>(cennikF.getloc());
            const auto readError = [&]() { report(cennikPath, systemReason(errno, "read error")); };
            // True when the next character ends a word: white space or the
            // end of the file.  Leaves the stream bad on a read error.
            const auto atWordEnd = [&]() {
                cennikF.clear(cennikF.rdstate() & ~std::ios::failbit);
                const auto next = cennikF.peek();
                return std::char_traits<char>::eq_int_type(next, std::char_traits<char>::eof()) ||
                       ctype.is(std::ctype_base::space, std::char_traits<char>::to_char_type(next));
            };

            // Editors on Windows start a file saved as UTF-8 with a byte
            // order mark; it is not part of the first price.  Part of one is
            // left as read, and fails that price.
            errno = 0;
            int bomBytes = 0;
            while (bomBytes < 3 && cennikF.peek() == std::char_traits<char>::to_int_type(
                                                         "\xEF\xBB\xBF"[bomBytes])) {
                cennikF.ignore();
                ++bomBytes;
            }
            bool ok = true;
            if (cennikF.bad()) {
                readError();
                ok = false;
            } else if (bomBytes == 1 || bomBytes == 2) {
                report(cennikPath, "not an integer", 1);
                ok = false;
            }

            for (int i = 0; ok && i < static_cast<int>(std::size(cennik)); ++i) {
                errno = 0;
                cennikF >> std::ws;
                if (cennikF.bad()) {
                    readError();
                    break;
                }
                if (cennikF.eof()) {
                    report(cennikPath, "missing", i + 1);
                    break;
                }
                cennikF >> cennik[i];
                if (cennikF.bad()) {
                    readError();
                    break;
                }
                // A failed extraction stores the nearest limit when the
                // number does not fit, and 0 when there is no number.  Either
                // way, and also when it took a number, the word must end
                // where the digits do: "12abc", "1.5" and "2147483648x" are
                // not prices.
                const bool tookNumber = !cennikF.fail();
                const bool limit = cennik[i] == INT_MAX || cennik[i] == INT_MIN;
                const bool wholeWord = atWordEnd();
                if (cennikF.bad()) {
                    readError();
                    break;
                }
                if (!tookNumber || !wholeWord) {
                    const bool outOfRange = !tookNumber && limit && wholeWord;
                    cennik[i] = 0;
                    report(cennikPath, outOfRange ? "out of range" : "not an integer", i + 1);
                    break;
                }
            }
        }

        // The echo.  Each line is flushed before the next word is read.  A
        // read error or a failed allocation (which the extraction turns
        // into the same bad state) can leave the cell holding the part of
        // the word taken before it: that is not a word of the file, so the
        // cell is emptied, and its memory given back for the lines still to
        // come.  That line and the rest stay empty.
        bool readFailed = false;
        for (auto& row : dane) {
            if (!readFailed) {
                errno = 0;
                transakcje >> row[0];
                if (transakcje.bad()) {
                    const int err = errno;
                    row[0] = std::string();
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
    } catch (const std::bad_alloc&) {
        // Nothing above is known to get here; a safety net all the same.
        std::cerr << "transakcje: Cannot allocate memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "transakcje: " << e.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "transakcje: unexpected error\n";
        return 1;
    }
    return failed ? 1 : 0;
}
