/* Preloaded (LD_PRELOAD) into a program under test: records what each
 * successful fsync and fdatasync made durable, so that a test can rebuild
 * the tree a power cut would leave (tests/support/power_cut.h).
 *
 * With VELM_SYNC_RECORD=<folder> set, every sync appends one line to
 * <folder>/log, "<kind> <device> <inode> <copy>", and writes <folder>/<copy>:
 *   F  a file: its whole content at that moment;
 *   D  a folder: its entries, one line each, "<d|f|o> <device> <inode> <name>"
 *      (folder, regular file, anything else).
 * Without the variable the calls pass straight through. SQLite's syncs and
 * the program's own both reach libc through these two names. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned long copies;

static int write_all(int fd, char const* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n <= 0)
            return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

static void copy_file_content(int from, int to)
{
    char buffer[1 << 16];
    off_t offset = 0;
    ssize_t n;
    while ((n = pread(from, buffer, sizeof buffer, offset)) > 0) {
        if (write_all(to, buffer, (size_t)n) != 0)
            return;
        offset += n;
    }
}

static void write_folder_listing(int folder, int to)
{
    DIR* dir = fdopendir(folder);
    if (!dir)
        return;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        char kind = S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f' : 'o';
        char line[512];
        int length = snprintf(line, sizeof line, "%c %lu %lu %s\n", kind, (unsigned long)st.st_dev, (unsigned long)st.st_ino, entry->d_name);
        if (length > 0 && (size_t)length < sizeof line)
            write_all(to, line, (size_t)length);
    }
    closedir(dir); /* closes `folder` too */
}

static void record(int fd)
{
    char const* folder = getenv("VELM_SYNC_RECORD");
    if (!folder || !*folder)
        return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return;
    /* A fresh open through /proc reads even what was opened write-only. */
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    int again = open(self, O_RDONLY | O_CLOEXEC | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0));
    if (again < 0)
        return;

    char copy[64];
    snprintf(copy, sizeof copy, "%ld-%lu", (long)getpid(), __atomic_add_fetch(&copies, 1, __ATOMIC_SEQ_CST));
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, copy);
    int out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        close(again);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        write_folder_listing(again, out);
    } else {
        copy_file_content(again, out);
        close(again);
    }
    close(out);

    char line[256];
    int length = snprintf(line, sizeof line, "%c %lu %lu %s\n", S_ISDIR(st.st_mode) ? 'D' : 'F', (unsigned long)st.st_dev,
        (unsigned long)st.st_ino, copy);
    snprintf(path, sizeof path, "%s/log", folder);
    int log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log >= 0) {
        write_all(log, line, (size_t)length);  /* one write: lines of two processes never mix */
        close(log);
    }
}

static int sync_and_record(char const* name, int (**real)(int), int fd)
{
    if (!*real)
        *real = (int (*)(int))dlsym(RTLD_NEXT, name);
    int rc = (*real)(fd);
    if (rc == 0)
        record(fd);
    return rc;
}

int fsync(int fd)
{
    static int (*real)(int);
    return sync_and_record("fsync", &real, fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    return sync_and_record("fdatasync", &real, fd);
}
