// transakcje: loads the price list and the transactions from ./Dane_PR2 and
// echoes the first 2162 words of the transactions, one per line.
//
// Standard output always holds exactly 2162 lines: the words taken, then empty
// lines once the transactions run out or cannot be read.  Every failure is
// reported on standard error as "transakcje: PATH: reason" and turns the exit
// status into 1.  Only a failure of standard output itself, or memory that
// runs out before standard output is set up, cuts the echo short.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <istream>
#include <iterator>
#include <new>
#include <string>

std::fstream transakcje;
std::fstream cennikF;

namespace {

constexpr const char* transakcjePath = "./Dane_PR2/cukier.txt";
constexpr const char* cennikPath = "./Dane_PR2/cennik.txt";

bool failed = false;

// One line on standard error, put together on the stack and written in one
// piece, so that it still gets out when memory has run out.  `path` may be
// null; `price` is 1 to 10 for a message about that price.
void report(const char* path, const char* reason, int price = 0)
{
    char line[512];
    int length = 0;
    if (path == nullptr) {
        length = std::snprintf(line, sizeof line, "transakcje: %s\n", reason);
    } else if (price > 0) {
        length =
            std::snprintf(line, sizeof line, "transakcje: %s: price %d: %s\n", path, price, reason);
    } else {
        length = std::snprintf(line, sizeof line, "transakcje: %s: %s\n", path, reason);
    }
    if (length > 0) {
        std::cerr.write(line, std::min<std::streamsize>(length, sizeof line - 1));
    }
    failed = true;
}

// strerror needs no memory for the errors a file or a console gives, and the
// program has one thread.
void reportErrno(const char* path)
{
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    report(path, errno != 0 ? std::strerror(errno) : "unknown error");
}

// The open allocates the stream's buffer once the file is open and throws
// when that fails: the file is then closed again.  The file is opened for
// reading only: opened for writing as well, a file that took the descriptor
// of a closed standard output would get the echo.
bool openForReading(std::fstream& stream, const char* path)
{
    errno = 0;
    try {
        stream.open(path, std::ios::in);
    } catch (const std::bad_alloc&) {
        stream.close();
        errno = ENOMEM;
    }
    if (!stream.is_open()) {
        reportErrno(path);
        return false;
    }
    return true;
}

// Whether the next character of the price list ends a word: white space or
// the end of the file.  At the end of the file nothing is read.
bool atWordEnd()
{
    cennikF.clear(cennikF.rdstate() & ~std::ios::failbit);
    const auto next = cennikF.peek();
    return next == std::char_traits<char>::eof() || std::isspace(next) != 0;
}

// Ten integers, separated by white space in any layout.  The character after
// the tenth is looked at, and nothing after it.  False, once reported, when
// the list cannot be read or is not ten integers.
bool loadPrices(int (&cennik)[10])
{
    if (!openForReading(cennikF, cennikPath)) {
        return false;
    }

    // Editors on Windows start a file saved as UTF-8 with a byte order mark.
    // A file that starts with only part of one fails at the first price.
    constexpr char byteOrderMark[] = {'\xEF', '\xBB', '\xBF'};
    errno = 0;
    std::size_t markBytes = 0;
    while (markBytes < std::size(byteOrderMark) &&
           cennikF.peek() == std::char_traits<char>::to_int_type(byteOrderMark[markBytes])) {
        cennikF.ignore();
        ++markBytes;
    }
    if (cennikF.bad()) {
        reportErrno(cennikPath);
        return false;
    }
    if (markBytes != 0 && markBytes != std::size(byteOrderMark)) {
        report(cennikPath, "not an integer", 1);
        return false;
    }

    for (int i = 0; i < static_cast<int>(std::size(cennik)); ++i) {
        errno = 0;
        cennikF >> std::ws;
        if (cennikF.bad()) {
            reportErrno(cennikPath);
            return false;
        }
        if (cennikF.eof()) {
            report(cennikPath, "missing", i + 1);
            return false;
        }
        cennikF >> cennik[i];
        const bool tookNumber = !cennikF.fail();
        // "12abc", "1.5" and "2147483648x" are not prices.
        const bool wholeWord = atWordEnd();
        if (cennikF.bad()) {
            reportErrno(cennikPath);
            return false;
        }
        if (!tookNumber || !wholeWord) {
            // A failed extraction stores the nearest limit when the number
            // does not fit, and 0 when there is no number.
            const bool tooBig =
                !tookNumber && wholeWord && (cennik[i] == INT_MAX || cennik[i] == INT_MIN);
            report(cennikPath, tooBig ? "out of range" : "not an integer", i + 1);
            return false;
        }
    }
    return true;
}

// libstdc++'s extraction has looked at the character after the word and left
// it in the buffer; an empty buffer means that it met the end of the file,
// which a peek would read again.  A word that goes on is too long: dropped.
void checkLongestWordEnds(std::string& word)
{
    if (transakcje.rdbuf()->in_avail() <= 0) {
        transakcje.setstate(std::ios::eofbit);
        return;
    }
    const auto next = transakcje.peek();
    if (next != std::char_traits<char>::eof() && std::isspace(next) == 0) {
        word.clear();
        transakcje.setstate(std::ios::failbit);
        report(transakcjePath, "word too long");
    }
}

// MinGW-w64's libstdc++ hands the C runtime a write's length as 32 bits, and
// from 2 GiB on it spins for ever: a long word goes out in pieces.
void writeWord(const std::string& word)
{
    constexpr std::size_t piece = std::size_t{1} << 30U;
    for (std::size_t at = 0; at < word.size() && std::cout; at += piece) {
        std::cout.write(word.data() + at,
                        static_cast<std::streamsize>(std::min(piece, word.size() - at)));
    }
}

// Takes each word into the first cell of its row and writes it on a line of
// its own; false, once reported, when standard output fails.  Each line is
// flushed before the next word is read.  A read error or a failed allocation
// leaves the stream bad and the cell holding the part of the word taken
// before it; the cell is emptied, and as nothing more is read, that line and
// the rest are empty.
bool echo(std::string (&dane)[2162][4])
{
    for (auto& row : dane) {
        if (transakcje) {
            errno = 0;
            transakcje >> row[0];
            // The extraction stops at the longest string there can be, a
            // quarter of a 32-bit address space, as if the word ended.
            if (!transakcje.bad() && !transakcje.eof() && row[0].size() == row[0].max_size()) {
                checkLongestWordEnds(row[0]);
            }
            if (transakcje.bad()) {
                row[0].clear();
                reportErrno(transakcjePath);
            }
        }
        errno = 0;
        writeWord(row[0]);
        std::cout << std::endl;
        if (!std::cout) {
            reportErrno("standard output");
            return false;
        }
    }
    return true;
}

} // namespace

int main()
{
    // Static, not on the stack: 8648 strings would not fit a small one.
    // Only cell 0 of each row is filled; cells 1 to 3 stay empty.
    static std::string dane[2162][4];

    // The standard streams write straight to their descriptors rather than
    // through C's stdio; each line is still flushed, and standard error is
    // tied to standard output, so the two stay in order.
    try {
        std::ios::sync_with_stdio(false);
    } catch (const std::bad_alloc&) {
        // The C++ streams are half made here; C's stdio is not.
        static_cast<void>(std::fputs("transakcje: Cannot allocate memory\n", stderr));
        // exit() would flush the half-made streams.
        std::_Exit(1);
    }

    try {
        // A transactions file that did not open leaves its stream failed,
        // and the echo gives empty lines.
        openForReading(transakcje, transakcjePath);
        int cennik[10] = {};
        // The echo goes on whatever became of the prices.
        loadPrices(cennik);
        if (!echo(dane)) {
            return 1;
        }
    } catch (const std::bad_alloc&) {
        // Nothing above is known to get here; a safety net all the same.
        report(nullptr, "Cannot allocate memory");
        return 1;
    } catch (...) {
        report(nullptr, "unexpected error");
        return 1;
    }
    return failed ? 1 : 0;
}
