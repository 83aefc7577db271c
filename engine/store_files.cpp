#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/detail/store_files.h"

namespace eng::detail {

namespace {

class SystemFiles final : public StoreFiles {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        int fd;
        do
            fd = ::open(path, flags, mode);
        while (fd < 0 && errno == EINTR);
        return fd;
    }
    int Close(int fd) override { return ::close(fd); }
    ssize_t Pread(int fd, void* buf, size_t n, off_t at) override {
        return ::pread(fd, buf, n, at);
    }
    ssize_t Pwrite(int fd, const void* buf, size_t n, off_t at) override {
        return ::pwrite(fd, buf, n, at);
    }
    int Fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
    int Lstat(const char* path, struct stat* st) override { return ::lstat(path, st); }
    int Fsync(int fd) override { return ::fsync(fd); }
    int Fdatasync(int fd) override { return ::fdatasync(fd); }
    int Ftruncate(int fd, off_t size) override { return ::ftruncate(fd, size); }
    int Rename(const char* from, const char* to) override { return ::rename(from, to); }
    int RenameNoReplace(const char* from, const char* to) override {
#ifdef __linux__
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
        // The file system cannot rename without replacing, or there is no renameat2 (the
        // browser's file system): a hard link never replaces; where there are none, a rename
        // after a check.
        if (::link(from, to) == 0) return ::unlink(from);
        if (errno == EEXIST) return -1;
        struct stat st;
        if (::lstat(to, &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        return ::rename(from, to);
    }
    int Unlink(const char* path) override { return ::unlink(path); }
    int Mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
    int LockExclusive(int fd) override { return ::flock(fd, LOCK_EX | LOCK_NB); }
};

}  // namespace

StoreFiles& StoreFiles::System() {
    // Never destroyed: the store's own destructor may still commit during the exit.
    static SystemFiles* files = new SystemFiles;
    return *files;
}

}  // namespace eng::detail
