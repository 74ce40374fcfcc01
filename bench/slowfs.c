/* A slow file system for the scan benchmark, without a file system: preloaded
 * into a process, it makes every stat, folder open and folder read wait
 * SLOWFS_DELAY_US microseconds (default 100) before the real call, as a
 * network share answers each request after a round trip. Waiting threads
 * leave the processor, so requests of several threads overlap as they would
 * on such a share.
 *
 *   gcc -shared -fPIC -O2 -o slowfs.so bench/slowfs.c -ldl
 *   LD_PRELOAD=$PWD/slowfs.so build/release/bench/bench_filelist DIR
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static void wait_round_trip(void)
{
    static long us = -1;
    if (us < 0) {
        const char *e = getenv("SLOWFS_DELAY_US");
        us = e ? atol(e) : 100;
    }
    if (us > 0) {
        struct timespec t = {us / 1000000, (us % 1000000) * 1000};
        nanosleep(&t, NULL);
    }
}

typedef int (*stat_fn)(int, const char *, struct stat *, int);
typedef int (*stat64_fn)(int, const char *, struct stat64 *, int);
typedef int (*open_fn)(int, const char *, int, ...);
typedef long (*syscall_fn)(long, ...);

#define REAL(name, type) \
    static type real_##name; \
    if (!real_##name) \
    real_##name = (type)dlsym(RTLD_NEXT, #name)

int fstatat(int fd, const char *path, struct stat *st, int flags)
{
    REAL(fstatat, stat_fn);
    wait_round_trip();
    return real_fstatat(fd, path, st, flags);
}

int fstatat64(int fd, const char *path, struct stat64 *st, int flags)
{
    REAL(fstatat64, stat64_fn);
    wait_round_trip();
    return real_fstatat64(fd, path, st, flags);
}

int openat(int fd, const char *path, int flags, ...)
{
    REAL(openat, open_fn);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (flags & O_DIRECTORY)
        wait_round_trip();
    return real_openat(fd, path, flags, mode);
}

long syscall(long number, ...)
{
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_getdents64)
        wait_round_trip();
    REAL(syscall, syscall_fn);
    return real_syscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
