#include "engine/progress_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/log.h"

// File layout (all integers little-endian):
//   header:  8 bytes "BRASTPRG", u32 format version (2; version 1 files are read too)
//   record:  u32 payload length, u32 CRC-32 of (length bytes + payload), payload
//   payload: a frame: u32 entry count, entries
//            a snapshot part (version 2): u32 kSnapshotPart | entry count, u32 part index,
//            u32 part count, entries
//   entry:   u32 key length, key bytes, i32 value
// A version 2 file opens with its snapshot, one key per part, so that one damaged byte costs one
// key of the compacted state and not all of it; the frames follow. Version 1 files hold frames
// only (their first frame was the snapshot). Records are replayed in order; a later value of a
// key replaces an earlier one.
//
// Recovery: a record cut short at the end of the file is a write that a crash interrupted, and is
// cut off. Any other bad record is damage: the file is first copied aside, then a damaged snapshot
// part is skipped (the next record is found by its checksum) while a damaged frame ends the log,
// since replaying the frames after a missing one would build a state that never was; what could
// be read is then written out afresh.

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'B', 'R', 'A', 'S', 'T', 'P', 'R', 'G'};
constexpr uint32_t kVersion = 2;
constexpr uint32_t kSnapshotPart = 0x80000000u;
constexpr size_t kHeaderSize = sizeof kMagic + 4;
constexpr size_t kRecordHeaderSize = 8;
constexpr uint32_t kMaxPayload = 256u << 20;
// The log is rewritten as a single snapshot once it is this much larger than the live data...
constexpr uint64_t kCompactRatio = 4;
// ...and at least this large, so that a small store is never rewritten.
constexpr uint64_t kCompactMinBytes = 64 * 1024;

constexpr const char* kStoreName = "progress.store";
constexpr const char* kTempName = "progress.store.tmp";
constexpr const char* kDamagedName = ".damaged-";
constexpr const char* kLockName = "progress.lock";

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// CRC-32 (IEEE, reflected); pass the previous result as `crc` to continue over more bytes.
uint32_t Crc32(const unsigned char* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Store32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t Load32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t EntrySize(std::string_view key) {
    return 8 + key.size();
}
// Bytes one key takes in a snapshot: a part of its own.
uint64_t SnapshotPartSize(std::string_view key) {
    return kRecordHeaderSize + 12 + EntrySize(key);
}

// Fills in the length and checksum of the record that starts at `start` and runs to the end.
void SealRecord(std::vector<unsigned char>& buf, size_t start) {
    unsigned char* r = buf.data() + start;
    uint32_t len = uint32_t(buf.size() - start - kRecordHeaderSize);
    Store32(r, len);
    Store32(r + 4, Crc32(r + kRecordHeaderSize, len, Crc32(r, 4)));
}

struct Record {
    bool snapshotPart = false;
    uint32_t part = 0, parts = 0;
    size_t end = 0;  // offset just past the record
    std::vector<std::pair<std::string, int32_t>> entries;
};

enum class RecordState { kGood, kCutShort, kBadChecksum, kMalformed };

// Reads the record at `pos`: whole, matching its checksum, and well formed.
RecordState ReadRecord(const std::vector<unsigned char>& data, size_t pos, uint32_t version,
                       Record& r) {
    const unsigned char* p = data.data();
    size_t left = data.size() - pos;
    if (left < kRecordHeaderSize) return RecordState::kCutShort;
    uint32_t len = Load32(p + pos);
    if (len > kMaxPayload || len > left - kRecordHeaderSize) return RecordState::kCutShort;
    const unsigned char* payload = p + pos + kRecordHeaderSize;
    if (Crc32(payload, len, Crc32(p + pos, 4)) != Load32(p + pos + 4))
        return RecordState::kBadChecksum;
    r.entries.clear();
    if (len < 4) return RecordState::kMalformed;
    uint32_t count = Load32(payload);
    size_t at = 4;
    r.snapshotPart = (count & kSnapshotPart) != 0;
    if (r.snapshotPart) {
        if (version < 2 || len < 12) return RecordState::kMalformed;
        count &= ~kSnapshotPart;
        r.part = Load32(payload + 4);
        r.parts = Load32(payload + 8);
        if (r.part >= r.parts) return RecordState::kMalformed;
        at = 12;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (len - at < 4) return RecordState::kMalformed;
        uint32_t klen = Load32(payload + at);
        at += 4;
        if (klen > len - at || len - at - klen < 4) return RecordState::kMalformed;
        std::string key(reinterpret_cast<const char*>(payload + at), klen);
        at += klen;
        r.entries.emplace_back(std::move(key), int32_t(Load32(payload + at)));
        at += 4;
    }
    if (at != len) return RecordState::kMalformed;
    r.end = pos + kRecordHeaderSize + len;
    return RecordState::kGood;
}

const char* Describe(RecordState state) {
    switch (state) {
        case RecordState::kCutShort:
            return "a record cut short";
        case RecordState::kBadChecksum:
            return "a record failing its checksum";
        default:
            return "a malformed record";
    }
}

std::string ErrnoText(int err) {
    return std::system_category().message(err);
}

bool WriteAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool ReadAll(int fd, std::vector<unsigned char>& out) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t r = ::pread(fd, out.data() + done, out.size() - done, off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;  // shrank under us; take what is there
        done += size_t(r);
    }
    out.resize(done);
    return true;
}

bool FsyncDir(const fs::path& dir) {
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return false;
    bool ok = ::fsync(d) == 0;
    int err = errno;
    ::close(d);
    errno = err;
    return ok;
}

// Renames `from` to `to` only if `to` does not exist yet.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __linux__
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // The file system cannot rename without replacing, or there is no renameat2 (the browser's
    // file system): a hard link never replaces; where there are none, a rename after a check.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST) return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

struct ProgressStore::Impl {
    using Map = std::map<std::string, int32_t, std::less<>>;
    Map values;     // what the game reads
    Map pending;    // written since the last commit
    Map persisted;  // what the file holds; the source of a compaction snapshot
    fs::path dir, storePath, tempPath;
    int fd = -1;
    int lockFd = -1;
    uint64_t fileSize = 0;   // bytes of header and whole records
    uint64_t liveSize = 0;   // bytes a snapshot of `persisted` takes
    uint64_t compactAt = 0;  // after a failed compaction, do not retry before this size
    bool writeFailing = false;
    bool dirtyTail = false;       // bytes of a failed commit may follow the last good record
    bool inUseElsewhere = false;  // the last Open found the lock held by another process
    bool retryCreate = false;     // the store could not be created: each commit tries again
    bool savedOnce = false;       // a commit of this run reached the file
    uint64_t commitsWritten = 0;  // commits that reached the file, ever
    bool lostWrites = false;      // writes were dropped: the store works in memory only
    std::string failure;          // why the writes since the last good commit are not saved
    std::vector<unsigned char> buf;

    void RecomputeLiveSize() {
        liveSize = kHeaderSize + (persisted.empty() ? SnapshotPartSize("") - 8 : 0);
        for (auto& [k, v] : persisted)
            liveSize += SnapshotPartSize(k);
    }
    void Persist(const std::string& key, int32_t value) {
        auto [it, added] = persisted.insert_or_assign(key, value);
        if (added) liveSize += SnapshotPartSize(key);
    }

    void CloseFds() {
        if (fd >= 0) ::close(fd);
        if (lockFd >= 0) ::close(lockFd);  // releases the lock
        fd = lockFd = -1;
    }

    // Builds in `buf` one record of the (key, value) pairs in [begin, end); `buf` stays empty
    // when no pair is left to write.
    template <class It>
    void BuildRecord(It begin, It end, bool skipUnchanged) {
        buf.resize(kRecordHeaderSize + 4);
        uint32_t count = 0;
        for (auto it = begin; it != end; ++it) {
            const auto& [key, value] = *it;
            if (skipUnchanged) {
                auto p = persisted.find(key);
                if (p != persisted.end() && p->second == value) continue;
            }
            Put32(buf, uint32_t(key.size()));
            buf.insert(buf.end(), key.begin(), key.end());
            Put32(buf, uint32_t(value));
            ++count;
        }
        if (count == 0) {
            buf.clear();
            return;
        }
        Store32(buf.data() + kRecordHeaderSize, count);
        SealRecord(buf, 0);
    }

    // A whole file: the header and `persisted` as snapshot parts, one key each (one empty part
    // for an empty store).
    std::vector<unsigned char> BuildSnapshotFile() const {
        std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
        Put32(out, kVersion);
        const uint32_t parts = persisted.empty() ? 1 : uint32_t(persisted.size());
        auto part = [&](uint32_t index, const std::string* key, int32_t value) {
            size_t start = out.size();
            out.resize(start + kRecordHeaderSize);
            Put32(out, kSnapshotPart | (key ? 1u : 0u));
            Put32(out, index);
            Put32(out, parts);
            if (key) {
                Put32(out, uint32_t(key->size()));
                out.insert(out.end(), key->begin(), key->end());
                Put32(out, uint32_t(value));
            }
            SealRecord(out, start);
        };
        uint32_t index = 0;
        for (auto& [k, v] : persisted)
            part(index++, &k, v);
        if (persisted.empty()) part(0, nullptr, 0);
        return out;
    }

    // Writes the whole of `persisted` to a fresh file and renames it over the store. On success
    // the new file becomes the one appended to.
    bool WriteSnapshot(std::string* why) {
        std::vector<unsigned char> out = BuildSnapshotFile();

        ::unlink(tempPath.c_str());
        int t = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (t < 0) {
            *why = "cannot create " + tempPath.string() + ": " + ErrnoText(errno);
            return false;
        }
        if (!WriteAll(t, out.data(), out.size()) || ::fsync(t) != 0) {
            *why = "cannot write " + tempPath.string() + ": " + ErrnoText(errno);
            ::close(t);
            ::unlink(tempPath.c_str());
            return false;
        }
        if (::rename(tempPath.c_str(), storePath.c_str()) != 0) {
            *why = "cannot rename " + tempPath.string() + " to " + storePath.string() + ": " +
                   ErrnoText(errno);
            ::close(t);
            ::unlink(tempPath.c_str());
            return false;
        }
        if (!FsyncDir(dir))
            Log::Warning("progress store: cannot flush the folder " + dir.string() + ": " +
                         ErrnoText(errno));
        if (fd >= 0) ::close(fd);
        fd = t;
        fileSize = out.size();
        compactAt = 0;
        dirtyTail = false;
        return true;
    }

    void MaybeCompact() {
        if (fileSize <= kCompactMinBytes || fileSize <= kCompactRatio * liveSize ||
            fileSize < compactAt)
            return;
        std::string why;
        if (!WriteSnapshot(&why)) {
            Log::Warning("progress store: cannot compact " + storePath.string() + " (" + why +
                         "); going on with the log as it is");
            compactAt = fileSize * 2;
        }
    }

    // The first offset after `from` where an intact record starts, or npos.
    static size_t FindNextRecord(const std::vector<unsigned char>& data, size_t from,
                                 uint32_t version) {
        Record r;
        for (size_t q = from; q + kRecordHeaderSize <= data.size(); ++q)
            if (ReadRecord(data, q, version, r) == RecordState::kGood) return q;
        return std::string::npos;
    }

    // Replays the records of `data` (header already checked) into `persisted`. A tail cut short
    // is cut off; damage is kept in a copy beside the store, then what could be read is written
    // out afresh. Leaves `fileSize` at the end of the last good record. False with a reason when
    // the file cannot be repaired safely.
    bool Replay(const std::vector<unsigned char>& data, std::string* why) {
        const uint32_t version = Load32(data.data() + sizeof kMagic);
        size_t pos = kHeaderSize;
        size_t records = 0;
        // A version 2 file opens with its snapshot parts; the first frame ends them.
        bool inSnapshot = version >= 2;
        uint32_t partsSeen = 0, partsTotal = 0, partsLost = 0;
        size_t keysLost = 0;
        size_t damageAt = std::string::npos, cutAt = std::string::npos;
        const char* damage = nullptr;
        const char* torn = nullptr;
        Record r;
        while (pos < data.size()) {
            RecordState state = ReadRecord(data, pos, version, r);
            if (state == RecordState::kGood && r.snapshotPart && !inSnapshot)
                state = RecordState::kMalformed;  // a snapshot part among the frames
            if (state == RecordState::kGood) {
                if (r.snapshotPart) {
                    ++partsSeen;
                    partsTotal = r.parts;
                } else {
                    inSnapshot = false;
                }
                for (auto& [k, v] : r.entries)
                    persisted.insert_or_assign(std::move(k), v);
                ++records;
                pos = r.end;
                continue;
            }
            size_t next = FindNextRecord(data, pos + 1, version);
            bool zeros = std::all_of(data.begin() + long(pos), data.end(),
                                     [](unsigned char b) { return b == 0; });
            if (next == std::string::npos && (state == RecordState::kCutShort || zeros)) {
                torn = Describe(state);  // an interrupted write
                cutAt = pos;
                break;
            }
            if (!damage) {
                damage = Describe(state);
                damageAt = pos;
            }
            // Was the bad record a snapshot part? Parts come first and say how many there are.
            Record after;
            bool nextIsPart = next != std::string::npos &&
                              ReadRecord(data, next, version, after) == RecordState::kGood &&
                              after.snapshotPart;
            bool partLost =
                inSnapshot && (nextIsPart || partsTotal == 0 || partsSeen + partsLost < partsTotal);
            if (!partLost) {
                cutAt = pos;
                break;
            }
            ++partsLost;
            ++keysLost;
            pos = next == std::string::npos ? data.size() : next;
        }
        fileSize = cutAt == std::string::npos ? data.size() : cutAt;
        const size_t dropped = data.size() - fileSize;
        if (!damage) {
            if (!torn) return true;
            Log::Warning("progress store: dropped " + std::to_string(dropped) +
                         " bytes at the end of " + storePath.string() + " (" + torn +
                         " at offset " + std::to_string(cutAt) + "); kept " +
                         std::to_string(records) + " good records");
            if (::ftruncate(fd, off_t(cutAt)) != 0 || ::fsync(fd) != 0) {
                *why = "cannot cut off the damaged end of " + storePath.string() + ": " +
                       ErrnoText(errno);
                return false;
            }
            return true;
        }
        // Nothing is cut or rewritten before the damaged file is safe beside the store.
        fs::path aside;
        if (!KeepCopy(data, &aside, why)) return false;
        std::string lost;
        if (keysLost) lost += "lost " + std::to_string(keysLost) + " keys of its snapshot; ";
        if (dropped)
            lost += "dropped the " + std::to_string(dropped) + " bytes from offset " +
                    std::to_string(fileSize) + " on; ";
        Log::Warning("progress store: " + storePath.string() + " is damaged (" + damage +
                     " at offset " + std::to_string(damageAt) + "); kept a copy as " +
                     aside.string() + "; " + lost + "kept " + std::to_string(records) +
                     " good records");
        std::string rewrite;
        if (WriteSnapshot(&rewrite)) return true;
        // Could not write it afresh: a damaged frame is cut off, damaged parts stay where they
        // are (they are skipped again at the next start).
        Log::Warning("progress store: cannot rewrite " + storePath.string() + " (" + rewrite + ")");
        if (dropped && (::ftruncate(fd, off_t(fileSize)) != 0 || ::fsync(fd) != 0)) {
            *why =
                "cannot cut off the damaged end of " + storePath.string() + ": " + ErrnoText(errno);
            return false;
        }
        return true;
    }

    // Writes `data` to the first free "<store>.damaged-<n>".
    bool KeepCopy(const std::vector<unsigned char>& data, fs::path* aside, std::string* why) {
        for (int n = 1; n < 10000; ++n) {
            *aside = storePath;
            *aside += kDamagedName + std::to_string(n);
            int c = ::open(aside->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (c < 0) {
                if (errno == EEXIST) continue;
                break;
            }
            bool ok = WriteAll(c, data.data(), data.size()) && ::fsync(c) == 0;
            int err = errno;
            ::close(c);
            if (ok) {
                FsyncDir(dir);
                return true;
            }
            ::unlink(aside->c_str());
            errno = err;
            break;
        }
        *why = storePath.string() + " is damaged and no copy of it can be kept (" +
               ErrnoText(errno) + "); it is left as it is";
        return false;
    }

    // Creates the data folder and takes the lock on it.
    bool Lock(std::string* why) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            *why = "cannot create the data folder " + dir.string() + ": " + ec.message();
            return false;
        }
        fs::path lockPath = dir / kLockName;
        lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd < 0) {
            *why = "cannot open " + lockPath.string() + ": " + ErrnoText(errno);
            return false;
        }
        if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            inUseElsewhere = errno == EWOULDBLOCK;
            *why = inUseElsewhere
                       ? "progress store in " + dir.string() + " is in use by another process"
                       : "cannot lock " + lockPath.string() + ": " + ErrnoText(errno);
            ::close(lockFd);
            lockFd = -1;
            return false;
        }
        return true;
    }

    // Tries again to create a store that could not be created when it was opened. Quiet while
    // it keeps failing; gives up, saying so, when another process or file now holds the place.
    bool RetryCreate() {
        std::string why;
        if (lockFd < 0 && !Lock(&why)) {
            failure = why;
            if (inUseElsewhere) {
                retryCreate = false;
                Log::Error(why + "; progress is kept in memory only");
            }
            return false;
        }
        struct stat st;
        if (::stat(storePath.c_str(), &st) == 0 || errno != ENOENT) {
            retryCreate = false;
            failure = storePath.string() + " appeared meanwhile and is not written over";
            Log::Error("progress store: " + failure + "; progress is kept in memory only");
            return false;
        }
        if (!WriteSnapshot(&why)) {
            failure = "cannot create the progress store in " + dir.string() + ": " + why;
            return false;
        }
        retryCreate = false;
        RecomputeLiveSize();
        Log::Info("progress store: created " + storePath.string() +
                  "; progress is saved from now on");
        return true;
    }

    // Moves a file that is not a store out of the way, to the first free "<store>.foreign-<n>".
    bool MoveAside(std::string* why, fs::path* aside) {
        for (int n = 1; n < 10000; ++n) {
            *aside = storePath;
            *aside += ".foreign-" + std::to_string(n);
            if (RenameNoReplace(storePath, *aside)) {
                FsyncDir(dir);
                return true;
            }
            if (errno != EEXIST) break;
        }
        *why = "cannot move " + storePath.string() + " aside: " + ErrnoText(errno);
        return false;
    }
};

ProgressStore& ProgressStore::Get() {
    // The trace is built first so that it is torn down after the store, whose Close may log.
    (void)Trace::Recorded();
    static ProgressStore store;
    return store;
}

ProgressStore::ProgressStore() : impl_(new Impl) {
}

ProgressStore::~ProgressStore() {
    Close();
    delete impl_;
}

bool ProgressStore::Open(const fs::path& dataDir, std::string* error) {
    Close();
    // A file-size limit makes a write fail (and be retried) instead of killing the game.
    ::signal(SIGXFSZ, SIG_IGN);
    Impl& s = *impl_;
    s.inUseElsewhere = false;
    s.retryCreate = false;
    s.savedOnce = false;
    s.failure.clear();
    // Set where the store is still to be created: a failure from there on is retried.
    bool creating = true;
    auto fail = [&](const std::string& why) {
        s.CloseFds();
        s.persisted.clear();
        s.retryCreate = creating && !s.inUseElsewhere;
        s.failure = why;
        // A store held by another process is the caller's to report: the game refuses to
        // start rather than play on with progress that would be lost.
        if (s.inUseElsewhere)
            ;
        else if (s.retryCreate)
            Log::Error(why +
                       "; progress is kept in memory and saving is tried again at the "
                       "end of each frame");
        else
            Log::Error(why + "; progress is kept in memory only");
        if (error) *error = why;
        return false;
    };

    s.dir = dataDir;
    s.storePath = dataDir / kStoreName;
    s.tempPath = dataDir / kTempName;
    s.persisted.clear();
    std::string why;
    if (!s.Lock(&why)) return fail(why);
    // Left over by a compaction that was interrupted before its rename; the store is intact.
    ::unlink(s.tempPath.c_str());

    s.compactAt = 0;
    s.writeFailing = s.dirtyTail = false;
    struct stat st;
    if (::stat(s.storePath.c_str(), &st) == 0) {
        creating = false;  // what is there is never written over by a retry
        std::string foreign;
        if (S_ISREG(st.st_mode)) {
            s.fd = ::open(s.storePath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
            std::vector<unsigned char> data;
            if (s.fd < 0 || !ReadAll(s.fd, data))
                return fail("cannot read " + s.storePath.string() + ": " + ErrnoText(errno));
            if (data.size() < kHeaderSize || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
                foreign = "is not a progress store";
            else if (uint32_t v = Load32(data.data() + sizeof kMagic); v != 1 && v != kVersion)
                foreign = "is a progress store of unknown version " + std::to_string(v);
            else if (!s.Replay(data, &why))
                return fail(why);
            else if (v == 1 && s.fd >= 0 && !s.WriteSnapshot(&why))
                // An older file keeps working as it is; the next compaction upgrades it.
                Log::Warning("progress store: cannot upgrade " + s.storePath.string() + " (" + why +
                             ")");
        } else {
            foreign = "is not a regular file";
        }
        if (!foreign.empty()) {
            if (s.fd >= 0) ::close(s.fd);
            s.fd = -1;
            s.persisted.clear();
            fs::path aside;
            if (!s.MoveAside(&why, &aside)) return fail(why);
            creating = true;  // moved aside: the new store may be created later
            Log::Warning("progress store: " + s.storePath.string() + " " + foreign +
                         "; kept it as " + aside.string() + " and started with an empty store");
        }
    } else if (errno != ENOENT) {
        creating = false;
        return fail("cannot read " + s.storePath.string() + ": " + ErrnoText(errno));
    }
    if (s.fd < 0 && !s.WriteSnapshot(&why))
        return fail("cannot create the progress store in " + dataDir.string() + ": " + why);

    s.RecomputeLiveSize();
    // What the file holds, with writes made before the store was opened laid over it; those
    // are still pending and go out with the next commit.
    s.values = s.persisted;
    for (auto& [k, v] : s.pending)
        s.values.insert_or_assign(k, v);
    s.MaybeCompact();
    return true;
}

void ProgressStore::Close() {
    Impl& s = *impl_;
    if (IsOpen() || s.retryCreate) Commit();
    // The game ends here: progress that never reached the file is said to be lost.
    if (!s.failure.empty() && (s.lostWrites || !s.pending.empty()))
        Log::Error(std::string("progress store: ") +
                   (s.savedOnce ? "the latest progress of this run was not saved"
                                : "none of this run's progress was saved") +
                   " (" + s.failure + ")");
    if (!s.failure.empty()) s.pending.clear();
    s.lostWrites = s.retryCreate = false;
    s.failure.clear();
    s.CloseFds();
}

bool ProgressStore::IsOpen() const {
    return impl_->fd >= 0;
}

bool ProgressStore::InUseByAnotherProcess() const {
    return impl_->inUseElsewhere;
}

int32_t ProgressStore::GetInt(std::string_view key) const {
    auto it = impl_->values.find(key);
    return it == impl_->values.end() ? 0 : it->second;
}

void ProgressStore::SetInt(std::string_view key, int32_t value) {
    auto& values = impl_->values;
    auto it = values.find(key);
    if (it != values.end()) {
        if (it->second == value) return;  // unchanged: nothing to commit
        it->second = value;
    } else {
        values.emplace(std::string(key), value);
    }
    auto p = impl_->pending.find(key);
    if (p != impl_->pending.end())
        p->second = value;
    else
        impl_->pending.emplace(std::string(key), value);
}

bool ProgressStore::HasKey(std::string_view key) const {
    return impl_->values.contains(key);
}

void ProgressStore::Commit() {
    Impl& s = *impl_;
    if (s.pending.empty()) return;
    // A store still to be created keeps every write pending until it is.
    if (s.fd < 0 && s.retryCreate && !s.RetryCreate()) return;
    if (s.fd < 0) {  // in memory only
        s.lostWrites = s.lostWrites || !s.failure.empty();
        s.pending.clear();
        return;
    }
    // Keys set and set back within the frame, or set to what the file already holds, are left out.
    s.BuildRecord(s.pending.begin(), s.pending.end(), true);
    if (s.buf.empty()) {
        s.pending.clear();
        return;
    }
    // A failed commit may have left part of its record behind; nothing is appended after it
    // before it is cut off again, or the next open would drop the good records behind it.
    bool ok = !s.dirtyTail || ::ftruncate(s.fd, off_t(s.fileSize)) == 0;
    if (ok) s.dirtyTail = false;
    ok = ok && WriteAll(s.fd, s.buf.data(), s.buf.size());
    ok = ok && ::fdatasync(s.fd) == 0;
    if (!ok) {
        int err = errno;
        // The writes stay pending and go out with the next commit.
        s.dirtyTail = ::ftruncate(s.fd, off_t(s.fileSize)) != 0;
        s.failure = "cannot write " + s.storePath.string() + ": " + ErrnoText(err);
        if (!s.writeFailing)
            Log::Error("progress store: cannot write " + s.storePath.string() + ": " +
                       ErrnoText(err) + "; will retry at the end of the next frame");
        s.writeFailing = true;
        return;
    }
    if (s.writeFailing)
        Log::Info("progress store: writing " + s.storePath.string() + " works again");
    s.writeFailing = false;
    s.savedOnce = true;
    s.failure.clear();
    s.fileSize += s.buf.size();
    for (auto& [k, v] : s.pending)
        s.Persist(k, v);
    s.pending.clear();
    s.MaybeCompact();
    ++s.commitsWritten;
}

uint64_t ProgressStore::CommitsWritten() const {
    return impl_->commitsWritten;
}

std::vector<std::pair<std::string, int32_t>> ProgressStore::All() const {
    return {impl_->values.begin(), impl_->values.end()};
}

void ProgressStore::ResetInMemory() {
    impl_->values.clear();
    impl_->pending.clear();
    impl_->lostWrites = false;
}

fs::path ProgressStore::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "brastion";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "brastion";
}

}  // namespace eng
