// The file-system calls the progress store makes on its data folder. The store uses the system's
// own; a test passes one that records every call, fails chosen ones and builds the states a power
// cut could leave behind. Each call returns what the system call of the same name returns and
// sets errno as it does.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace eng::detail {

class StoreFiles {
public:
    virtual ~StoreFiles() = default;

    virtual int Open(const char* path, int flags, mode_t mode) = 0;
    virtual int Close(int fd) = 0;
    virtual ssize_t Pread(int fd, void* buf, size_t n, off_t at) = 0;
    virtual ssize_t Pwrite(int fd, const void* buf, size_t n, off_t at) = 0;
    virtual int Fstat(int fd, struct stat* st) = 0;
    virtual int Lstat(const char* path, struct stat* st) = 0;
    virtual int Fsync(int fd) = 0;
    virtual int Fdatasync(int fd) = 0;
    virtual int Ftruncate(int fd, off_t size) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    // Renames only when `to` does not exist yet (EEXIST otherwise).
    virtual int RenameNoReplace(const char* from, const char* to) = 0;
    virtual int Unlink(const char* path) = 0;
    virtual int Mkdir(const char* path, mode_t mode) = 0;
    // An exclusive lock without waiting (flock); EWOULDBLOCK when another process holds it.
    virtual int LockExclusive(int fd) = 0;

    // The system's own calls.
    static StoreFiles& System();
};

}  // namespace eng::detail
