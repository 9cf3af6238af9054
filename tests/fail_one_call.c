/* A preload library that makes one call of the program fail, so that the
 * tests can walk its failure paths one at a time (Linux, glibc, a dynamically
 * linked program without AddressSanitizer).  Told by the environment:
 *
 *   TRANSAKCJE_FAIL_READ=N    the Nth read(2) fails with EIO
 *   TRANSAKCJE_FAIL_ALLOC=N   the Nth malloc, calloc or realloc fails with ENOMEM
 *   TRANSAKCJE_FAIL_FIRED=PATH  this file is created when the call is failed
 *
 * Calls are counted from the moment ./Dane_PR2/cukier.txt has been opened:
 * what the runtime does before main is not the program's to handle.  Only
 * the Nth call fails; the ones after it succeed again. */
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

static ssize_t (*real_read)(int, void*, size_t);
static FILE* (*real_fopen)(const char*, const char*);
static FILE* (*real_fopen64)(const char*, const char*);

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
    real_fopen = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    real_fopen64 = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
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

static FILE* arm_after(FILE* file, const char* path)
{
    const char* tail = "Dane_PR2/cukier.txt";
    const size_t n = strlen(path);
    const size_t t = strlen(tail);
    if (file != NULL && n >= t && strcmp(path + n - t, tail) == 0) {
        armed = 1;
    }
    return file;
}

FILE* fopen(const char* path, const char* mode)
{
    return arm_after(real_fopen(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode)
{
    return arm_after(real_fopen64(path, mode), path);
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
