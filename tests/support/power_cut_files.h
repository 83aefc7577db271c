// An in-memory file system for the progress store that records every call, fails chosen ones,
// and builds the states a power cut at any moment could leave on the disk: what was synced, with
// any prefix of the writes since, the last of them torn at a 512-byte sector or a random byte,
// or its space grown with zeros or garbage; folder entries durable at once, or only once the
// folder itself is synced.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/detail/store_files.h"

namespace testing_support {

class PowerCutFiles final : public eng::detail::StoreFiles {
public:
    enum class Call {
        kOpen,
        kPread,
        kPwrite,
        kFsync,    // of a file
        kDirSync,  // fsync of a folder
        kFdatasync,
        kFtruncate,
        kRename,
        kUnlink,
        kMkdir,
        kLock,
        kCount
    };
    enum class Entries { kDurableAtOnce, kDurableAfterFolderSync };

    // What a power cut left: folders and files with their bytes, and how it was made.
    struct Disk {
        std::set<std::string> dirs;
        std::map<std::string, std::string> files;
        std::string how;
    };

    PowerCutFiles();
    // A file system holding exactly `disk`, everything on it synced.
    explicit PowerCutFiles(const Disk& disk);

    // Setting up: synced folders and files.
    void AddDir(const std::string& path);
    void AddFile(const std::string& path, const std::string& bytes);

    // The `nth` call of `kind` from now on (1 = the next) fails with `err`, `times` times over.
    void Fail(Call kind, int nth, int err, int times = 1);
    // Called after every call, successful or not (the place to take crash states).
    std::function<void(Call)> afterCall;
    int Calls(Call kind) const { return counts_[size_t(kind)]; }

    // Every state a power cut right now could leave, under the entry model given.
    std::vector<Disk> CrashStates(Entries model, std::mt19937& rng) const;
    // What is there now, as the running program sees it.
    Disk Current() const;

    int Open(const char* path, int flags, mode_t mode) override;
    int Close(int fd) override;
    ssize_t Pread(int fd, void* buf, size_t n, off_t at) override;
    ssize_t Pwrite(int fd, const void* buf, size_t n, off_t at) override;
    int Fstat(int fd, struct stat* st) override;
    int Lstat(const char* path, struct stat* st) override;
    int Fsync(int fd) override;
    int Fdatasync(int fd) override;
    int Ftruncate(int fd, off_t size) override;
    int Rename(const char* from, const char* to) override;
    int RenameNoReplace(const char* from, const char* to) override;
    int Unlink(const char* path) override;
    int Mkdir(const char* path, mode_t mode) override;
    int LockExclusive(int fd) override;

private:
    struct Op {
        bool truncate = false;
        uint64_t at = 0;  // a write's offset, or a truncation's size
        std::string bytes;
    };
    struct Node {
        bool dir = false;
        std::string data, synced;                           // a file's bytes now and as last synced
        std::vector<Op> ops;                                // since the last sync, in order
        std::map<std::string, int> entries, syncedEntries;  // a folder's
    };
    // Splits a path into its folder's node and its last name; -1 when the folder is missing.
    int Parent(const std::string& path, std::string* name) const;
    int Find(const std::string& path) const;
    // The file or folder an open descriptor names; null, with errno EBADF, for any other.
    Node* OpenNode(int fd);
    // Counts the call and says whether it is to fail (errno set).
    bool Failing(Call kind);
    int Done(Call kind, int result);
    static void Apply(std::string& data, const Op& op);
    void Walk(int node, const std::string& path, bool synced, Disk& out,
              std::vector<std::pair<std::string, int>>* fileNodes) const;

    std::vector<Node> nodes_;  // 0 is the root folder
    std::map<int, int> open_;  // descriptor → node
    int nextFd_ = 100;
    std::array<int, size_t(Call::kCount)> counts_{};
    struct Fault {
        Call kind;
        int at;  // the call count at which it fails
        int err;
    };
    std::vector<Fault> faults_;
};

}  // namespace testing_support
