/* faultfs: makes file operations fail inside one test's program directory, so
 * that the real Zentile.exe meets a full disk, a failing flush, a rename that
 * is refused or a folder that refuses new files, as on a broken machine or for
 * a standard user. Loaded with LD_PRELOAD into the Wine server (which creates,
 * renames and deletes files) and into the Wine processes (which write and flush
 * them).
 *
 *   FAULTFS_FAULT    write   every write returns ENOSPC
 *                    fsync   every fsync and fdatasync returns EIO
 *                    rename  every rename returns EACCES
 *                    create  every open that would create a file returns
 *                            EACCES, as in a folder without write permission;
 *                            files that exist stay writable. It strikes only
 *                            once the folder holds a file named faultfs.armed,
 *                            which the test makes last, after its own files.
 *   FAULTFS_DIR      files are hit only when the name of the folder that holds
 *                    them starts with this text (say "faulty wall")
 *   FAULTFS_PROCESS  writes and flushes are hit only in a process whose command
 *                    line contains this text (say "Zentile.exe"), so that the
 *                    test that sets the folder up, and the tool doubles that log
 *                    into it, are left alone; renames and creations are matched
 *                    by path alone, since the server does them for every process
 *
 * Without FAULTFS_FAULT and FAULTFS_DIR nothing fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum fault { FAULT_NONE, FAULT_WRITE, FAULT_FSYNC, FAULT_RENAME, FAULT_CREATE };

/* The file that arms the create fault in a folder. */
#define ARMED_NAME "faultfs.armed"

static enum fault wanted_fault(void)
{
    const char* value = getenv("FAULTFS_FAULT");
    if (value == NULL)
        return FAULT_NONE;
    if (strcmp(value, "write") == 0)
        return FAULT_WRITE;
    if (strcmp(value, "fsync") == 0)
        return FAULT_FSYNC;
    if (strcmp(value, "rename") == 0)
        return FAULT_RENAME;
    if (strcmp(value, "create") == 0)
        return FAULT_CREATE;
    return FAULT_NONE;
}

/* True when `path` names an entry of a folder whose name starts with FAULTFS_DIR. */
static int in_faulty_dir(const char* path)
{
    const char* marker = getenv("FAULTFS_DIR");
    if (marker == NULL || *marker == '\0' || path == NULL)
        return 0;
    const char* slash = strrchr(path, '/');
    if (slash == NULL)
        return 0;
    const char* folder = slash;
    while (folder > path && folder[-1] != '/')
        --folder;
    const size_t length = (size_t)(slash - folder);
    const size_t markerLength = strlen(marker);
    return length >= markerLength && strncmp(folder, marker, markerLength) == 0;
}

/* Whether this process is the one whose writes are to fail. Asked only once a
 * file of the folder is written, when Wine has long set the command line up;
 * the answer then stays for the process's life. */
static int in_faulty_process(void)
{
    static int known = 0;
    static int answer = 0;
    if (known)
        return answer;
    const char* wanted = getenv("FAULTFS_PROCESS");
    if (wanted == NULL || *wanted == '\0') {
        answer = 1;
    } else {
        char cmdline[4096];
        const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
        ssize_t n = 0;
        if (fd >= 0) {
            n = read(fd, cmdline, sizeof cmdline - 1);
            close(fd);
        }
        if (n < 0)
            n = 0;
        /* The arguments are separated by NULs; search them as one text. */
        for (ssize_t i = 0; i < n; ++i) {
            if (cmdline[i] == '\0')
                cmdline[i] = ' ';
        }
        cmdline[n] = '\0';
        answer = strstr(cmdline, wanted) != NULL;
    }
    known = 1;
    return answer;
}

/* The path that descriptor `fd` is open on, into `path`; 0 when it has none. */
static int fd_path(int fd, char* path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return 1;
}

static int fd_in_faulty_dir(int fd)
{
    char path[PATH_MAX];
    return fd_path(fd, path, sizeof path) && in_faulty_dir(path);
}

/* The full path of `path` taken relative to the folder open as `dirfd`, into
 * `full`; 0 when it cannot be told. */
static int full_path(int dirfd, const char* path, char* full, size_t size)
{
    if (path == NULL)
        return 0;
    if (path[0] == '/') {
        snprintf(full, size, "%s", path);
        return 1;
    }
    char dir[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (getcwd(dir, sizeof dir) == NULL)
            return 0;
    } else if (!fd_path(dirfd, dir, sizeof dir)) {
        return 0;
    }
    snprintf(full, size, "%s/%s", dir, path);
    return 1;
}

static int at_in_faulty_dir(int dirfd, const char* path)
{
    char full[PATH_MAX * 2];
    return full_path(dirfd, path, full, sizeof full) && in_faulty_dir(full);
}

static int write_fails(int fd)
{
    return wanted_fault() == FAULT_WRITE && fd_in_faulty_dir(fd) && in_faulty_process();
}

static int flush_fails(int fd)
{
    return wanted_fault() == FAULT_FSYNC && fd_in_faulty_dir(fd) && in_faulty_process();
}

static int rename_fails(int olddirfd, const char* oldpath, int newdirfd, const char* newpath)
{
    return wanted_fault() == FAULT_RENAME &&
           (at_in_faulty_dir(olddirfd, oldpath) || at_in_faulty_dir(newdirfd, newpath));
}

/* An open that would make a new file in an armed faulty folder. */
static int create_fails(int dirfd, const char* path, int flags)
{
    if (wanted_fault() != FAULT_CREATE || (flags & O_CREAT) == 0)
        return 0;
    char full[PATH_MAX * 2];
    if (!full_path(dirfd, path, full, sizeof full) || !in_faulty_dir(full))
        return 0;
    const int saved = errno;
    struct stat st;
    const int exists = stat(full, &st) == 0;
    char armed[PATH_MAX * 2];
    snprintf(armed, sizeof armed, "%.*s/" ARMED_NAME, (int)(strrchr(full, '/') - full), full);
    const int isArmed = stat(armed, &st) == 0;
    errno = saved;
    return isArmed && !exists;
}

/* The mode argument of an open that takes one. */
#define OPEN_MODE(flags, last)                                            \
    mode_t mode = 0;                                                      \
    if (((flags) & O_CREAT) != 0 || ((flags) & O_TMPFILE) == O_TMPFILE) { \
        va_list args;                                                     \
        va_start(args, last);                                             \
        mode = (mode_t)va_arg(args, int);                                 \
        va_end(args);                                                     \
    }

#define NEXT(name, type) ((type)dlsym(RTLD_NEXT, name))

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (write_fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT("write", ssize_t(*)(int, const void*, size_t))(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (write_fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT("pwrite", ssize_t(*)(int, const void*, size_t, off_t))(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    if (write_fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT("pwrite64", ssize_t(*)(int, const void*, size_t, off64_t))(fd, buffer, count,
                                                                           offset);
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt)
{
    if (write_fails(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return NEXT("writev", ssize_t(*)(int, const struct iovec*, int))(fd, iov, iovcnt);
}

int fsync(int fd)
{
    if (flush_fails(fd)) {
        errno = EIO;
        return -1;
    }
    return NEXT("fsync", int (*)(int))(fd);
}

int fdatasync(int fd)
{
    if (flush_fails(fd)) {
        errno = EIO;
        return -1;
    }
    return NEXT("fdatasync", int (*)(int))(fd);
}

int rename(const char* oldpath, const char* newpath)
{
    if (rename_fails(AT_FDCWD, oldpath, AT_FDCWD, newpath)) {
        errno = EACCES;
        return -1;
    }
    return NEXT("rename", int (*)(const char*, const char*))(oldpath, newpath);
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath)
{
    if (rename_fails(olddirfd, oldpath, newdirfd, newpath)) {
        errno = EACCES;
        return -1;
    }
    return NEXT("renameat", int (*)(int, const char*, int, const char*))(olddirfd, oldpath,
                                                                         newdirfd, newpath);
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
              unsigned int flags)
{
    if (rename_fails(olddirfd, oldpath, newdirfd, newpath)) {
        errno = EACCES;
        return -1;
    }
    return NEXT("renameat2", int (*)(int, const char*, int, const char*, unsigned int))(
        olddirfd, oldpath, newdirfd, newpath, flags);
}

int open(const char* path, int flags, ...)
{
    OPEN_MODE(flags, flags)
    if (create_fails(AT_FDCWD, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return NEXT("open", int (*)(const char*, int, ...))(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    OPEN_MODE(flags, flags)
    if (create_fails(AT_FDCWD, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return NEXT("open64", int (*)(const char*, int, ...))(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    OPEN_MODE(flags, flags)
    if (create_fails(dirfd, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return NEXT("openat", int (*)(int, const char*, int, ...))(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    OPEN_MODE(flags, flags)
    if (create_fails(dirfd, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return NEXT("openat64", int (*)(int, const char*, int, ...))(dirfd, path, flags, mode);
}
