// The game's only durable memory: a flat map from string keys to 32-bit integers.
//
// Writes are visible at once; all writes of a frame are committed as one checksummed record at the
// end of the frame (Commit), so a crash loses at most the frame in progress and never half of it.
// The file is a log of records written in place into zero-filled space ahead of its end, compacted
// by write-and-rename and locked against a second process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
class StoreFiles;
}

class ProgressStore {
public:
    // The process-wide store the game reads and writes.
    static ProgressStore& Get();

    ProgressStore();
    // A store that makes its file-system calls through `files` (tests: fault injection and
    // power-cut states); `files` outlives the store.
    explicit ProgressStore(detail::StoreFiles& files);
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // Opens (or creates) the store in `dataDir`. Returns false with a reason when the folder
    // cannot be used or another process holds the lock; the store then works in memory. A store
    // that could not be created (a full disk) is tried again at each commit, with every write
    // kept until then. A folder that cannot be used is logged here; a lock held elsewhere is
    // left to the caller. A write cut short at the end is dropped with a warning; other damage
    // is first kept in a copy beside the store ("progress.store.damaged-<n>"), then costs only
    // the damaged snapshot key or the frames from the damaged one on. A file that is not a store
    // is renamed aside and the store starts empty, saying so in the log.
    bool Open(const std::filesystem::path& dataDir, std::string* error = nullptr);
    // Commits pending writes and releases the file and its lock. Progress of this run that
    // could not be saved is said in the log.
    void Close();
    bool IsOpen() const;
    // True when the last Open found the store locked by another process.
    bool InUseByAnotherProcess() const;

    int32_t GetInt(std::string_view key) const;  // absent reads 0
    void SetInt(std::string_view key, int32_t value);
    bool HasKey(std::string_view key) const;

    // Writes one record holding every key written since the last commit, then fsyncs.
    // Does no I/O when nothing was written.
    void Commit();
    // True when every write so far is durable in the file: the last commit reached the disk,
    // or there was nothing to commit.
    bool Saved() const;
    // How many commits have reached the file: a host that keeps a copy of the folder elsewhere
    // (the browser's IndexedDB) copies it again when this grows.
    uint64_t CommitsWritten() const;

    // Every key and value, sorted by key.
    std::vector<std::pair<std::string, int32_t>> All() const;

    // Forgets every value and pending write without touching the file (tests).
    void ResetInMemory();

    // The default data folder: $XDG_DATA_HOME/brastion, else ~/.local/share/brastion.
    static std::filesystem::path DefaultDataDir();
    // True when writing `path` could touch the store kept in `dataDir`: the path lies inside the
    // data folder (through links too) or is the store file itself under another name. Output
    // files the player names (a layout, a record, a screenshot) are refused there.
    static bool InsideDataDir(const std::filesystem::path& dataDir,
                              const std::filesystem::path& path);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace eng
