/* A preload library that makes one call of the program fail, so that the
 * tests can walk its failure paths one at a time (Linux, glibc, a dynamically
 * linked program without AddressSanitizer).  Told by the environment:
 *
 *   TRANSAKCJE_FAIL_READ=N    the Nth read(2) fails with EIO
 *   TRANSAKCJE_FAIL_ALLOC=N   the Nth malloc, calloc or realloc fails with ENOMEM
 *   TRANSAKCJE_FAIL_FIRED=PATH  when the call is failed, this file is
 *                               written with one line that says which file
 *                               the program was at:
 *       read FILE [after-end]   the failed read was on FILE; after-end when
 *                               an earlier read of it had already met its end
 *       alloc [FILE]            the file last opened or read before the
 *                               failed allocation; none when there was none
 *
 * Calls are counted from the start of main: what the runtime does before it
 * is not the program's to handle.  Only the Nth call fails; the ones after
 * it succeed again. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

/* glibc's own allocator, which malloc and the rest would have reached. */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* old, size_t size);

typedef int (*main_function)(int, char**, char**);
typedef int (*start_function)(main_function, int, char**, void (*)(void), void (*)(void),
                              void (*)(void), void*);

static ssize_t (*real_read)(int, void*, size_t);
static FILE* (*real_fopen)(const char*, const char*);
static FILE* (*real_fopen64)(const char*, const char*);
static start_function real_start;
static main_function real_main;

static int armed;
static long fail_read;
static long fail_alloc;
static long reads;
static long allocs;
static const char* fired_path;

/* The file the program was last at: a name given to fopen, or else a
 * descriptor it read. */
static char last_opened[4096];
static int last_read_fd = -1;
/* Descriptors whose last read met the end of their file. */
static unsigned char at_end[1024];

static long number_from(const char* name)
{
    const char* value = getenv(name);
    return value != NULL ? strtol(value, NULL, 10) : 0;
}

/* Resolves the next definitions before anything is counted: dlsym may
 * allocate, and must not meet a failure it cannot handle. */
__attribute__((constructor)) static void setup(void)
{
    real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    real_fopen = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    real_fopen64 = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    real_start = (start_function)dlsym(RTLD_NEXT, "__libc_start_main");
    fail_read = number_from("TRANSAKCJE_FAIL_READ");
    fail_alloc = number_from("TRANSAKCJE_FAIL_ALLOC");
    fired_path = getenv("TRANSAKCJE_FAIL_FIRED");
}

static void put(int fd, const char* text)
{
    const ssize_t ignored = write(fd, text, strlen(text));
    (void)ignored;
}

/* Writes what the fired file says: `what`, the file, and `tail`.  Only calls
 * that allocate nothing. */
static void fire(int err, const char* what, int fd_at, const char* tail)
{
    if (fired_path != NULL) {
        char path[4096] = "";
        if (fd_at >= 0) {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", fd_at);
            const ssize_t len = readlink(link, path, sizeof path - 1);
            path[len > 0 ? len : 0] = '\0';
        } else {
            strncpy(path, last_opened, sizeof path - 1);
        }
        const int fd = open(fired_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            put(fd, what);
            if (path[0] != '\0') {
                put(fd, " ");
                put(fd, path);
            }
            put(fd, tail);
            put(fd, "\n");
            close(fd);
        }
    }
    errno = err;
}

static int fail_this_alloc(void)
{
    if (armed && fail_alloc > 0 && ++allocs == fail_alloc) {
        fire(ENOMEM, "alloc", last_read_fd, "");
        return 1;
    }
    return 0;
}

static int counted_main(int argc, char** argv, char** envp)
{
    armed = 1;
    return real_main(argc, argv, envp);
}

/* The C runtime's start calls the program's main through this. */
int __libc_start_main(main_function main, int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end)
{
    real_main = main;
    return real_start(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

ssize_t read(int fd, void* buf, size_t count)
{
    const int tracked = fd >= 0 && fd < (int)sizeof at_end;
    if (armed && fail_read > 0 && ++reads == fail_read) {
        fire(EIO, "read", fd, tracked && at_end[fd] ? " after-end" : "");
        return -1;
    }
    const ssize_t got = real_read(fd, buf, count);
    if (armed) {
        last_read_fd = fd;
        if (tracked && got >= 0) {
            at_end[fd] = got == 0 && count > 0;
        }
    }
    return got;
}

static FILE* opened(FILE* (*real)(const char*, const char*), const char* name, const char* mode)
{
    if (armed) {
        strncpy(last_opened, name, sizeof last_opened - 1);
        last_read_fd = -1;
    }
    return real(name, mode);
}

FILE* fopen(const char* name, const char* mode)
{
    return opened(real_fopen, name, mode);
}

FILE* fopen64(const char* name, const char* mode)
{
    return opened(real_fopen64, name, mode);
}

void* malloc(size_t size)
{
    return fail_this_alloc() ? NULL : __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    return fail_this_alloc() ? NULL : __libc_calloc(count, size);
}

void* realloc(void* old, size_t size)
{
    return fail_this_alloc() ? NULL : __libc_realloc(old, size);
}
