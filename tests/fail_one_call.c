/* A preload library that makes one call of the program fail, so that the
 * tests can walk its failure paths one at a time (Linux, glibc, a dynamically
 * linked program without AddressSanitizer).  Told by the environment:
 *
 *   TRANSAKCJE_FAIL_READ=N    the Nth read(2) fails with EIO
 *   TRANSAKCJE_FAIL_ALLOC=N   the Nth malloc, calloc or realloc fails with ENOMEM
 *   TRANSAKCJE_FAIL_FIRED=PATH  this file is created when the call is failed
 *
 * Calls are counted from the start of main: what the runtime does before it
 * is not the program's to handle.  Only the Nth call fails; the ones after
 * it succeed again. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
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
static start_function real_start;
static main_function real_main;

static int armed;
static long fail_read;
static long fail_alloc;
static long reads;
static long allocs;
static const char* fired_path;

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
    real_start = (start_function)dlsym(RTLD_NEXT, "__libc_start_main");
    fail_read = number_from("TRANSAKCJE_FAIL_READ");
    fail_alloc = number_from("TRANSAKCJE_FAIL_ALLOC");
    fired_path = getenv("TRANSAKCJE_FAIL_FIRED");
}

static void fire(int err)
{
    if (fired_path != NULL) {
        const int fd = open(fired_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
        }
    }
    errno = err;
}

static int fail_this_alloc(void)
{
    if (armed && fail_alloc > 0 && ++allocs == fail_alloc) {
        fire(ENOMEM);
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
    if (armed && fail_read > 0 && ++reads == fail_read) {
        fire(EIO);
        return -1;
    }
    return real_read(fd, buf, count);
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
