/* The floor for the benchmark: the least a program can do to give the same
 * output as transakcje.  It reads ./Dane_PR2/cukier.txt with read(2) and
 * writes each of its 2162 lines with one write(2), as transakcje flushes
 * every line.  No error handling: it is a yardstick, not a tool. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

enum { ROWS = 2162 };

static int is_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int main(void)
{
    static char in[65536];
    size_t pos = 0;
    size_t len = 0;
    size_t cap = 256;
    char* line = malloc(cap);
    const int fd = open("./Dane_PR2/cukier.txt", O_RDONLY);
    int more = fd >= 0;

    for (int row = 0; row < ROWS; ++row) {
        size_t n = 0;
        while (more) {
            if (pos == len) {
                const ssize_t got = read(fd, in, sizeof in);
                if (got <= 0) {
                    more = 0;
                    break;
                }
                pos = 0;
                len = (size_t)got;
            }
            const unsigned char c = (unsigned char)in[pos];
            if (is_space(c)) {
                if (n > 0) {
                    break;
                }
                ++pos;
                continue;
            }
            if (n + 2 > cap) {
                cap *= 2;
                line = realloc(line, cap);
            }
            line[n++] = (char)c;
            ++pos;
        }
        line[n++] = '\n';
        if (write(1, line, n) != (ssize_t)n) {
            return 1;
        }
    }
    return 0;
}
