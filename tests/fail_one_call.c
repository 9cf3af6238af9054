/* Linked into a test build of the program with GNU ld's --wrap for each call
 * that it defines a __wrap_ of, so that the tests can make one of those calls
 * fail and walk the program's failure paths one at a time.
 * The C++ runtime is linked in, and its file streams and operator new call
 * these too: on Linux (static or dynamic, with libstdc++ linked statically)
 * and on Windows alike.  Told by the environment:
 *
 *   TRANSAKCJE_FAIL_READ=N    the Nth read fails with EIO
 *   TRANSAKCJE_FAIL_ALLOC=N   the Nth malloc, calloc or realloc fails with ENOMEM
 *   TRANSAKCJE_FAIL_FIRED=PATH  when the call is failed, this file is
 *                               written with one line that says which file
 *                               the program was at:
 *       read SIZE FILE [after-end]  the failed read asked for SIZE bytes of
 *                               FILE; after-end when an earlier read of it
 *                               had already met its end
 *       alloc [FILE]            the file last opened or read before the
 *                               failed allocation; none when there was none
 *
 * Calls are counted from the start of main until it returns: what the
 * runtime does before and after (the Windows one allocates as the process
 * ends) is not the program's to handle.  Only the Nth call fails; the ones after
 * it succeed again. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <io.h>
typedef int read_result;
typedef unsigned int read_size;
#define open_for_writing(path) _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600)
#define write_text(fd, text) _write(fd, text, (unsigned int)strlen(text))
#define close_file(fd) _close(fd)
#else
#include <unistd.h>
typedef ssize_t read_result;
typedef size_t read_size;
#define open_for_writing(path) open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
#define write_text(fd, text) write(fd, text, strlen(text))
#define close_file(fd) close(fd)
#endif

int __real_main(int argc, char** argv, char** envp);
read_result __real_read(int fd, void* buf, read_size count);
FILE* __real_fopen(const char* name, const char* mode);
FILE* __real_fopen64(const char* name, const char* mode);
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* old, size_t size);

enum { files = 256, name_size = 1024 };

static int armed;
static long fail_read;
static long fail_alloc;
static long reads;
static long allocs;
static const char* fired_path;

/* The names that fopen gave each descriptor, and the file the program was
 * last at: the one last opened, or else the descriptor last read. */
static char names[files][name_size];
static char last_opened[name_size];
static int last_read_fd = -1;
/* Descriptors whose last read met the end of their file. */
static unsigned char at_end[files];

static int tracked(int fd)
{
    return fd >= 0 && fd < files;
}

static long number_from(const char* name)
{
    const char* value = getenv(name);
    return value != NULL ? strtol(value, NULL, 10) : 0;
}

static void copy_name(char* to, const char* from)
{
    strncpy(to, from, name_size - 1);
    to[name_size - 1] = '\0';
}

static void put(int fd, const char* text)
{
    const read_result ignored = write_text(fd, text);
    (void)ignored;
}

static void put_number(int fd, long long n)
{
    char digits[24];
    char* at = digits + sizeof digits;
    *--at = '\0';
    do {
        *--at = (char)('0' + n % 10);
        n /= 10;
    } while (n != 0);
    put(fd, at);
}

/* Writes what the fired file says: `what`, `size` unless it is negative,
 * the file, and `tail`; then sets errno as the failed call would.  Allocates
 * nothing. */
static void fire(int err, const char* what, long long size, const char* file, const char* tail)
{
    if (fired_path != NULL) {
        const int fd = open_for_writing(fired_path);
        if (fd >= 0) {
            put(fd, what);
            if (size >= 0) {
                put(fd, " ");
                put_number(fd, size);
            }
            if (file[0] != '\0') {
                put(fd, " ");
                put(fd, file);
            }
            put(fd, tail);
            put(fd, "\n");
            close_file(fd);
        }
    }
    errno = err;
}

static int fail_this_alloc(void)
{
    if (armed && fail_alloc > 0 && ++allocs == fail_alloc) {
        fire(ENOMEM, "alloc", -1, tracked(last_read_fd) ? names[last_read_fd] : last_opened, "");
        return 1;
    }
    return 0;
}

int __wrap_main(int argc, char** argv, char** envp)
{
    fail_read = number_from("TRANSAKCJE_FAIL_READ");
    fail_alloc = number_from("TRANSAKCJE_FAIL_ALLOC");
    fired_path = getenv("TRANSAKCJE_FAIL_FIRED");
    armed = 1;
    const int status = __real_main(argc, argv, envp);
    armed = 0;
    return status;
}

read_result __wrap_read(int fd, void* buf, read_size count)
{
    if (armed && fail_read > 0 && ++reads == fail_read) {
        fire(EIO, "read", (long long)count, tracked(fd) ? names[fd] : "",
             tracked(fd) && at_end[fd] ? " after-end" : "");
        return -1;
    }
    const read_result got = __real_read(fd, buf, count);
    if (armed) {
        last_read_fd = fd;
        if (tracked(fd) && got >= 0) {
            at_end[fd] = got == 0 && count > 0;
        }
    }
    return got;
}

/* Which of the two a C++ runtime calls depends on its version and on how
 * it was built (GCC 12's libstdc++ calls fopen64, GCC 14's fopen). */
static FILE* opened(FILE* (*real)(const char*, const char*), const char* name, const char* mode)
{
    if (armed) {
        copy_name(last_opened, name);
        last_read_fd = -1;
    }
    FILE* const file = real(name, mode);
    if (armed && file != NULL) {
        const int fd = fileno(file);
        if (tracked(fd)) {
            copy_name(names[fd], name);
            at_end[fd] = 0;
        }
    }
    return file;
}

FILE* __wrap_fopen(const char* name, const char* mode)
{
    return opened(__real_fopen, name, mode);
}

FILE* __wrap_fopen64(const char* name, const char* mode)
{
    return opened(__real_fopen64, name, mode);
}

void* __wrap_malloc(size_t size)
{
    return fail_this_alloc() ? NULL : __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    return fail_this_alloc() ? NULL : __real_calloc(count, size);
}

void* __wrap_realloc(void* old, size_t size)
{
    return fail_this_alloc() ? NULL : __real_realloc(old, size);
}
