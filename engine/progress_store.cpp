#include "engine/progress_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/detail/store_files.h"
#include "engine/log.h"

// File layout (all integers little-endian):
//   header:  8 bytes "BRASTPRG", u32 format version (3; versions 1 and 2 are read too)
//   record:  u32 payload length, u32 CRC-32 of (length bytes + payload), payload
//   payload: a frame: u32 entry count, entries
//            a snapshot part (version 2 on): u32 kSnapshotPart | entry count, u32 part index,
//            u32 part count, entries
//   entry:   u32 key length, key bytes, i32 value
//   tail:    (version 3) zeros up to the end of the file: the space the next records are
//            written into, so that a commit changes no file size and syncs only its data
// A version 2 or 3 file opens with its snapshot, one key per part, so that one damaged byte costs
// one key of the compacted state and not all of it; the frames follow. Version 1 files hold
// frames only (their first frame was the snapshot). Records are replayed in order; a later value
// of a key replaces an earlier one. Versions 1 and 2 end at their last record and are rewritten
// as version 3 when opened.
//
// Recovery: a bad record with nothing intact after it is the write a crash interrupted (cut
// short, or its tail zeros or garbage) and is cut off. Any other bad record is damage: the file
// is first copied aside, then a damaged snapshot part is skipped (the next record is found by its
// checksum) while a damaged frame ends the log, since replaying the frames after a missing one
// would build a state that never was; what could be read is then written out afresh. Finding the
// next intact record takes time linear in the file: a checksum of any stretch of the file comes
// from running checksums kept every few bytes.

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'B', 'R', 'A', 'S', 'T', 'P', 'R', 'G'};
constexpr uint32_t kVersion = 3;
constexpr uint32_t kSnapshotPart = 0x80000000u;
constexpr size_t kHeaderSize = sizeof kMagic + 4;
constexpr size_t kRecordHeaderSize = 8;
// Sizes no store of this game comes near (its keys take a few kilobytes): a record, the live
// data and the file are bounded, so that a file of any size is read in bounded memory and time.
constexpr uint32_t kMaxPayload = 16u << 20;
constexpr uint64_t kMaxLiveBytes = 8u << 20;
constexpr uint64_t kMaxFileBytes = 64u << 20;
// The log is rewritten as a single snapshot once it is this much larger than the live data...
constexpr uint64_t kCompactRatio = 4;
// ...and at least this large, so that a small store is never rewritten.
constexpr uint64_t kCompactMinBytes = 64 * 1024;
// Zeros written beyond the threshold of the next compaction, so that the frames until then are
// written in place; a record that does not fit grows the file by at least this much.
constexpr uint64_t kTailSlack = 16 * 1024;
constexpr uint64_t kBlock = 4096;
// A failed read, open or lock at start is tried this many times before the store gives up.
constexpr int kAttempts = 4;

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

// a * b modulo the CRC polynomial, in the reflected bit order of the checksum.
uint32_t MultiplyModPoly(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m) product ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial, k = 0..63.
const std::array<uint32_t, 64>& PowersOfX() {
    static const std::array<uint32_t, 64> powers = [] {
        std::array<uint32_t, 64> p{};
        p[0] = 1u << 30;  // x^1
        for (size_t k = 1; k < p.size(); ++k)
            p[k] = MultiplyModPoly(p[k - 1], p[k - 1]);
        return p;
    }();
    return powers;
}

// The checksum of A followed by B, from the checksums of A and B and the length of B.
uint32_t CombineCrc(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
    uint32_t shift = 1u << 31;  // x^0
    const auto& powers = PowersOfX();
    // x^(8 * lengthB): the bits of lengthB, starting at x^(2^3).
    for (size_t k = 3; lengthB != 0; lengthB >>= 1, ++k)
        if (lengthB & 1) shift = MultiplyModPoly(powers[k], shift);
    return MultiplyModPoly(shift, crcA) ^ crcB;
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
uint64_t RoundUp(uint64_t n, uint64_t to) {
    return (n + to - 1) / to * to;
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

// Whether the record at `pos` is laid out as one, without its checksum or its keys: the length
// fits the file and the payload's counts fit the length. Cheap, so that the search for the next
// intact record checksums few offsets.
bool Plausible(const std::vector<unsigned char>& data, size_t pos, uint32_t version) {
    const size_t left = data.size() - pos;
    if (left < kRecordHeaderSize + 4) return false;
    const unsigned char* p = data.data() + pos;
    uint32_t len = Load32(p);
    if (len < 4 || len > kMaxPayload || len > left - kRecordHeaderSize) return false;
    uint32_t count = Load32(p + kRecordHeaderSize);
    size_t at = 4;
    if (count & kSnapshotPart) {
        count &= ~kSnapshotPart;
        if (version < 2 || len < 12 || count > 1) return false;
        if (Load32(p + kRecordHeaderSize + 4) >= Load32(p + kRecordHeaderSize + 8)) return false;
        at = 12;
    }
    if (uint64_t(count) * 8 > len - at) return false;
    if (count == 0) return at == len;
    uint32_t klen = Load32(p + kRecordHeaderSize + at);
    return uint64_t(klen) + 8 <= len - at;
}

// Reads the record at `pos`: whole, matching its checksum, and well formed. `checksum` is the
// checksum of the payload when the caller has it already.
RecordState ReadRecord(const std::vector<unsigned char>& data, size_t pos, uint32_t version,
                       Record& r, const uint32_t* payloadCrc = nullptr) {
    const unsigned char* p = data.data();
    size_t left = data.size() - pos;
    if (left < kRecordHeaderSize) return RecordState::kCutShort;
    uint32_t len = Load32(p + pos);
    if (len > kMaxPayload || len > left - kRecordHeaderSize) return RecordState::kCutShort;
    const unsigned char* payload = p + pos + kRecordHeaderSize;
    uint32_t sum = payloadCrc ? CombineCrc(Crc32(p + pos, 4), *payloadCrc, len)
                              : Crc32(payload, len, Crc32(p + pos, 4));
    if (sum != Load32(p + pos + 4)) return RecordState::kBadChecksum;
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

// Finds the next intact record after damage in time linear in the file: the checksum of any
// stretch comes from running checksums kept every kStride bytes, so that no offset costs more
// than a few dozen bytes of checksumming however long a record it claims to start.
class RecordFinder {
public:
    RecordFinder(const std::vector<unsigned char>& data, uint32_t version)
        : data_(data), version_(version) {}

    // The first offset at or after `from` where an intact record starts, or npos.
    size_t Next(size_t from) {
        Record r;
        for (size_t q = from; q + kRecordHeaderSize + 4 <= data_.size(); ++q) {
            if (!Plausible(data_, q, version_)) continue;
            size_t start = q + kRecordHeaderSize;
            uint32_t crc = RangeCrc(start, start + Load32(data_.data() + q));
            if (ReadRecord(data_, q, version_, r, &crc) == RecordState::kGood) return q;
        }
        return std::string::npos;
    }

private:
    static constexpr size_t kStride = 64;

    // Checksum of data[0, end).
    uint32_t PrefixCrc(size_t end) {
        if (marks_.empty()) {
            marks_.reserve(data_.size() / kStride + 1);
            uint32_t crc = 0;
            marks_.push_back(crc);
            for (size_t at = 0; at + kStride <= data_.size(); at += kStride)
                marks_.push_back(crc = Crc32(data_.data() + at, kStride, crc));
        }
        size_t mark = end / kStride;
        return Crc32(data_.data() + mark * kStride, end - mark * kStride, marks_[mark]);
    }
    // Checksum of data[begin, end): prefix(end) = combine(prefix(begin), range).
    uint32_t RangeCrc(size_t begin, size_t end) {
        if (end - begin <= 2 * kStride) return Crc32(data_.data() + begin, end - begin);
        return PrefixCrc(end) ^ CombineCrc(PrefixCrc(begin), 0, end - begin);
    }

    const std::vector<unsigned char>& data_;
    uint32_t version_;
    std::vector<uint32_t> marks_;  // checksum of data[0, i * kStride)
};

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

// Errors that another try cannot mend; any other failure at start is tried again.
bool Lasting(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
        case ENAMETOOLONG:
        case EISDIR:
        case EEXIST:
        case EWOULDBLOCK:
            return true;
        default:
            return false;
    }
}

// Runs `call` until it succeeds, fails with a lasting error, or has been tried kAttempts times,
// waiting a little longer before each new try. Keeps errno of the last try.
template <class Call>
bool Retried(Call call) {
    for (int attempt = 0;; ++attempt) {
        if (call()) return true;
        int err = errno;
        if (Lasting(err) || attempt + 1 == kAttempts) {
            errno = err;
            return false;
        }
        ::usleep(useconds_t(2000) << (2 * attempt));
        errno = err;
    }
}

}  // namespace

struct ProgressStore::Impl {
    explicit Impl(detail::StoreFiles& f) : files(f) {}

    using Map = std::map<std::string, int32_t, std::less<>>;
    detail::StoreFiles& files;
    Map values;     // what the game reads
    Map pending;    // written since the last commit
    Map persisted;  // what the file holds; the source of a compaction snapshot
    fs::path dir, storePath, tempPath;
    int fd = -1;
    int lockFd = -1;
    uint32_t version = kVersion;  // of the open file
    uint64_t logEnd = 0;          // end of the last good record: the next one goes here
    uint64_t fileEnd = 0;         // the file's size: zeros from logEnd to here
    uint64_t dirtyEnd = 0;        // a failed commit may have left bytes up to here after logEnd
    uint64_t liveSize = 0;        // bytes a snapshot of `persisted` takes
    uint64_t compactAt = 0;       // after a failed compaction, do not retry before this size
    // Folders whose entries (a new folder, a created or renamed store) are not known to be on
    // the disk yet: a commit is not acknowledged before they are synced.
    std::vector<fs::path> unsyncedDirs;
    bool writeFailing = false;
    bool inUseElsewhere = false;  // the last Open found the lock held by another process
    bool retryCreate = false;     // the store could not be created: each commit tries again
    bool savedOnce = false;       // a commit of this run reached the file
    uint64_t commitsWritten = 0;  // commits that reached the file, ever
    bool lostWrites = false;      // writes were dropped: the store works in memory only
    std::string failure;          // why the writes since the last good commit are not saved
    std::vector<unsigned char> buf;

    // ---- file-system calls ----

    bool WriteAllAt(int f, const unsigned char* p, size_t n, uint64_t at) {
        while (n > 0) {
            ssize_t w = files.Pwrite(f, p, n, off_t(at));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = EIO;
                return false;
            }
            p += w;
            n -= size_t(w);
            at += uint64_t(w);
        }
        return true;
    }

    // The whole file, or its first kMaxFileBytes + 1 bytes when it is longer than any store.
    bool ReadAll(int f, std::vector<unsigned char>& out) {
        struct stat st;
        if (files.Fstat(f, &st) != 0) return false;
        out.resize(size_t(std::min<uint64_t>(uint64_t(st.st_size), kMaxFileBytes + 1)));
        size_t done = 0;
        while (done < out.size()) {
            ssize_t r = files.Pread(f, out.data() + done, out.size() - done, off_t(done));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return false;
            if (r == 0) break;  // shrank under us; take what is there
            done += size_t(r);
        }
        out.resize(done);
        return true;
    }

    bool SyncDir(const fs::path& d) {
        int h = files.Open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (h < 0) return false;
        bool ok = files.Fsync(h) == 0;
        int err = errno;
        files.Close(h);
        errno = err;
        return ok;
    }

    // Syncs `d`, or remembers that it must be synced before the next commit is acknowledged.
    void SyncDirOrLater(const fs::path& d) {
        if (SyncDir(d)) return;
        Log::Warning("progress store: cannot flush the folder " + d.string() + ": " +
                     ErrnoText(errno) + "; tried again before the next save");
        if (std::find(unsyncedDirs.begin(), unsyncedDirs.end(), d) == unsyncedDirs.end())
            unsyncedDirs.push_back(d);
    }

    // Syncs the folders still waiting; false with errno set when one still fails.
    bool SyncWaitingDirs() {
        while (!unsyncedDirs.empty()) {
            if (!SyncDir(unsyncedDirs.front())) return false;
            unsyncedDirs.erase(unsyncedDirs.begin());
        }
        return true;
    }

    // Creates `d` and every missing folder above it, syncing each parent so that the new entry
    // survives a power cut (a file system may keep a new entry only once its folder is synced).
    bool MakeDirs(const fs::path& d, std::string* why) {
        std::vector<fs::path> missing;
        for (fs::path p = d; !p.empty();) {
            struct stat st;
            if (files.Lstat(p.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode)) break;
                errno = ENOTDIR;
            }
            if (errno != ENOENT) {
                *why = "cannot create the data folder " + d.string() + ": " + ErrnoText(errno);
                return false;
            }
            missing.push_back(p);
            fs::path up = p.parent_path();
            p = up == p ? fs::path() : up;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (files.Mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) {
                *why = "cannot create the data folder " + d.string() + ": " + ErrnoText(errno);
                return false;
            }
            fs::path parent = it->parent_path();
            SyncDirOrLater(parent.empty() ? fs::path(".") : parent);
        }
        return true;
    }

    // ---- the log ----

    void RecomputeLiveSize() {
        liveSize = kHeaderSize + (persisted.empty() ? SnapshotPartSize("") - 8 : 0);
        for (auto& [k, v] : persisted)
            liveSize += SnapshotPartSize(k);
    }
    void Persist(const std::string& key, int32_t value) {
        auto [it, added] = persisted.insert_or_assign(key, value);
        if (added) liveSize += SnapshotPartSize(key);
    }
    // The log size at which the next compaction comes.
    uint64_t CompactionThreshold() const {
        return std::max(kCompactMinBytes, kCompactRatio * liveSize);
    }

    void CloseFds() {
        if (fd >= 0) files.Close(fd);
        if (lockFd >= 0) files.Close(lockFd);  // releases the lock
        fd = lockFd = -1;
    }

    // Builds in `buf` one record of the (key, value) pairs in [begin, end); `buf` stays empty
    // when no pair is left to write. Adds to `newBytes` what the new keys add to a snapshot.
    template <class It>
    void BuildRecord(It begin, It end, uint64_t& newBytes) {
        buf.resize(kRecordHeaderSize + 4);
        uint32_t count = 0;
        for (auto it = begin; it != end; ++it) {
            const auto& [key, value] = *it;
            auto p = persisted.find(key);
            if (p != persisted.end() && p->second == value) continue;
            if (p == persisted.end()) newBytes += SnapshotPartSize(key);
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

    // A whole file: the header, `persisted` as snapshot parts, one key each (one empty part
    // for an empty store), and zeros for the frames until the next compaction. Sets `end` to
    // the end of the snapshot.
    std::vector<unsigned char> BuildSnapshotFile(uint64_t& end) const {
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
        end = out.size();
        out.resize(
            size_t(RoundUp(std::max<uint64_t>(end, CompactionThreshold()) + kTailSlack, kBlock)),
            0);
        return out;
    }

    // Writes the whole of `persisted` to a fresh file and renames it over the store. On success
    // the new file becomes the one written to; its folder entry is synced, or the next commit
    // waits for it.
    bool WriteSnapshot(std::string* why) {
        uint64_t end = 0;
        std::vector<unsigned char> out = BuildSnapshotFile(end);

        files.Unlink(tempPath.c_str());
        int t = files.Open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (t < 0) {
            *why = "cannot create " + tempPath.string() + ": " + ErrnoText(errno);
            return false;
        }
        if (!WriteAllAt(t, out.data(), out.size(), 0) || files.Fsync(t) != 0) {
            *why = "cannot write " + tempPath.string() + ": " + ErrnoText(errno);
            files.Close(t);
            files.Unlink(tempPath.c_str());
            return false;
        }
        if (files.Rename(tempPath.c_str(), storePath.c_str()) != 0) {
            *why = "cannot rename " + tempPath.string() + " to " + storePath.string() + ": " +
                   ErrnoText(errno);
            files.Close(t);
            files.Unlink(tempPath.c_str());
            return false;
        }
        SyncDirOrLater(dir);
        if (fd >= 0) files.Close(fd);
        fd = t;
        version = kVersion;
        logEnd = end;
        fileEnd = out.size();
        dirtyEnd = 0;
        compactAt = 0;
        return true;
    }

    void MaybeCompact() {
        if (logEnd <= CompactionThreshold() || logEnd < compactAt) return;
        std::string why;
        if (!WriteSnapshot(&why)) {
            Log::Warning("progress store: cannot compact " + storePath.string() + " (" + why +
                         "); going on with the log as it is");
            compactAt = logEnd * 2;
        }
    }

    // Zeros the bytes of an interrupted write at the end of the log, or, in a file of an older
    // version, cuts them off.
    bool CutTail(uint64_t at, uint64_t end) {
        if (version < 3) return files.Ftruncate(fd, off_t(logEnd)) == 0 && files.Fsync(fd) == 0;
        std::vector<unsigned char> zeros(size_t(end - at), 0);
        return WriteAllAt(fd, zeros.data(), zeros.size(), at) && files.Fdatasync(fd) == 0;
    }

    // Replays the records of `data` (header already checked) into `persisted`. A write that a
    // crash interrupted is cut off; damage is kept in a copy beside the store, then what could
    // be read is written out afresh. Leaves `logEnd` at the end of the last good record. False
    // with a reason when the file cannot be repaired safely.
    bool Replay(const std::vector<unsigned char>& data, std::string* why) {
        version = Load32(data.data() + sizeof kMagic);
        fileEnd = data.size();
        size_t pos = kHeaderSize;
        size_t records = 0;
        // Where the zeros at the end begin; a version 3 file's log ends where they do.
        size_t used = data.size();
        while (used > pos && data[used - 1] == 0)
            --used;
        // A version 2 or 3 file opens with its snapshot parts; the first frame ends them.
        bool inSnapshot = version >= 2;
        uint32_t partsSeen = 0, partsTotal = 0, partsLost = 0;
        size_t keysLost = 0;
        size_t damageAt = std::string::npos, cutAt = std::string::npos;
        const char* damage = nullptr;
        bool torn = false;
        RecordFinder finder(data, version);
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
            if (version >= 3 && pos >= used) break;  // the zeros ahead of the end
            const bool snapshotWhole =
                !inSnapshot || (partsTotal != 0 && partsSeen + partsLost >= partsTotal);
            size_t next = finder.Next(pos + 1);
            if (next == std::string::npos && snapshotWhole) {
                // Nothing intact follows: the last write, interrupted (cut short, or its tail
                // zeros or garbage). Only a frame still being written can be lost so.
                torn = true;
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
            bool partLost = inSnapshot && (nextIsPart || !snapshotWhole);
            if (!partLost) {
                cutAt = pos;
                break;
            }
            ++partsLost;
            ++keysLost;
            pos = next == std::string::npos ? data.size() : next;
        }
        logEnd = cutAt == std::string::npos ? std::min(pos, data.size()) : cutAt;
        if (version < 3) fileEnd = logEnd;
        // The bytes cut off: up to the zeros at the end (the whole rest in an older file).
        size_t dropFrom = logEnd,
               dropTo = version < 3 ? data.size() : std::max<size_t>(used, size_t(logEnd));
        if (!damage) {
            if (!torn) return true;
            // A zero-filled file grown by garbage loses only what is not zeros.
            while (version >= 3 && dropFrom < dropTo && data[dropFrom] == 0)
                ++dropFrom;
            Log::Warning("progress store: dropped " + std::to_string(dropTo - dropFrom) +
                         " bytes at the end of " + storePath.string() +
                         " (a write cut short at offset " + std::to_string(dropFrom) + "); kept " +
                         std::to_string(records) + " good records");
            if (!CutTail(dropFrom, dropTo)) {
                *why = "cannot cut off the damaged end of " + storePath.string() + ": " +
                       ErrnoText(errno);
                return false;
            }
            return true;
        }
        const size_t dropped = cutAt == std::string::npos ? 0 : dropTo - dropFrom;
        // Nothing is cut or rewritten before the damaged file is safe beside the store.
        fs::path aside;
        if (!KeepCopy(data, &aside, why)) return false;
        std::string lost;
        if (keysLost) lost += "lost " + std::to_string(keysLost) + " keys of its snapshot; ";
        if (dropped)
            lost += "dropped the " + std::to_string(dropped) + " bytes from offset " +
                    std::to_string(logEnd) + " on; ";
        Log::Warning("progress store: " + storePath.string() + " is damaged (" + damage +
                     " at offset " + std::to_string(damageAt) + "); kept a copy as " +
                     aside.string() + "; " + lost + "kept " + std::to_string(records) +
                     " good records");
        std::string rewrite;
        if (WriteSnapshot(&rewrite)) return true;
        // Could not write it afresh: a damaged frame is cut off, damaged parts stay where they
        // are (they are skipped again at the next start).
        Log::Warning("progress store: cannot rewrite " + storePath.string() + " (" + rewrite + ")");
        if (dropped) {
            if (files.Ftruncate(fd, off_t(logEnd)) != 0 || files.Fsync(fd) != 0) {
                *why = "cannot cut off the damaged end of " + storePath.string() + ": " +
                       ErrnoText(errno);
                return false;
            }
            fileEnd = logEnd;
        }
        return true;
    }

    // Writes `data` to the first free "<store>.damaged-<n>".
    bool KeepCopy(const std::vector<unsigned char>& data, fs::path* aside, std::string* why) {
        for (int n = 1; n < 10000; ++n) {
            *aside = storePath;
            *aside += kDamagedName + std::to_string(n);
            int c = files.Open(aside->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (c < 0) {
                if (errno == EEXIST) continue;
                break;
            }
            bool ok = WriteAllAt(c, data.data(), data.size(), 0) && files.Fsync(c) == 0;
            int err = errno;
            files.Close(c);
            if (ok) {
                SyncDirOrLater(dir);
                return true;
            }
            files.Unlink(aside->c_str());
            errno = err;
            break;
        }
        *why = storePath.string() + " is damaged and no copy of it can be kept (" +
               ErrnoText(errno) + "); it is left as it is";
        return false;
    }

    // Creates the data folder and takes the lock on it.
    bool Lock(std::string* why) {
        if (!MakeDirs(dir, why)) return false;
        fs::path lockPath = dir / kLockName;
        if (!Retried([&] {
                lockFd = files.Open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                return lockFd >= 0;
            })) {
            *why = "cannot open " + lockPath.string() + ": " + ErrnoText(errno);
            return false;
        }
        if (!Retried([&] { return files.LockExclusive(lockFd) == 0; })) {
            inUseElsewhere = errno == EWOULDBLOCK;
            *why = inUseElsewhere
                       ? "progress store in " + dir.string() + " is in use by another process"
                       : "cannot lock " + lockPath.string() + ": " + ErrnoText(errno);
            files.Close(lockFd);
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
        if (files.Lstat(storePath.c_str(), &st) == 0 || errno != ENOENT) {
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
            if (files.RenameNoReplace(storePath.c_str(), aside->c_str()) == 0) {
                SyncDirOrLater(dir);
                return true;
            }
            if (errno != EEXIST) break;
        }
        *why = "cannot move " + storePath.string() + " aside: " + ErrnoText(errno);
        return false;
    }

    // Writes the pending keys as one record at the end of the log. False with `failure` set
    // when they could not be made durable; they stay pending then.
    bool WriteFrame() {
        uint64_t newBytes = 0;
        BuildRecord(pending.begin(), pending.end(), newBytes);
        if (buf.empty()) return true;
        const uint64_t record = buf.size();
        if (record - kRecordHeaderSize > kMaxPayload || liveSize + newBytes > kMaxLiveBytes) {
            errno = EFBIG;
            return false;
        }
        // The folder entries this file depends on come first: a frame acknowledged in a file
        // that a power cut can unlink is not saved.
        if (!SyncWaitingDirs()) return false;
        // Bytes a failed commit left behind are zeroed with the same write.
        uint64_t end = std::max(logEnd + record, dirtyEnd);
        if (end > fileEnd) {
            // No room ahead: the file grows by the record and fresh zeros, its size synced once.
            end = RoundUp(std::max(end, CompactionThreshold()) + kTailSlack, kBlock);
            if (end > kMaxFileBytes) {
                errno = EFBIG;
                return false;
            }
        }
        buf.resize(size_t(end - logEnd), 0);
        if (!WriteAllAt(fd, buf.data(), buf.size(), logEnd) || files.Fdatasync(fd) != 0) {
            dirtyEnd = std::max(dirtyEnd, end);
            return false;
        }
        fileEnd = std::max(fileEnd, end);
        logEnd += record;
        dirtyEnd = 0;
        return true;
    }
};

ProgressStore& ProgressStore::Get() {
    // The trace is built first so that it is torn down after the store, whose Close may log.
    (void)Trace::Recorded();
    static ProgressStore store;
    return store;
}

ProgressStore::ProgressStore() : ProgressStore(detail::StoreFiles::System()) {
}

ProgressStore::ProgressStore(detail::StoreFiles& files) : impl_(new Impl(files)) {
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
    s.unsyncedDirs.clear();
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
    s.files.Unlink(s.tempPath.c_str());

    s.compactAt = 0;
    s.writeFailing = false;
    s.dirtyEnd = 0;
    struct stat st;
    if (Retried([&] { return s.files.Lstat(s.storePath.c_str(), &st) == 0; })) {
        creating = false;  // what is there is never written over by a retry
        std::string foreign;
        if (!S_ISREG(st.st_mode)) {
            foreign = "is not a regular file";
        } else if (uint64_t(st.st_size) > kMaxFileBytes) {
            foreign =
                "is larger than any progress store (" + std::to_string(st.st_size) + " bytes)";
        } else {
            std::vector<unsigned char> data;
            bool read = Retried([&] {
                if (s.fd < 0) s.fd = s.files.Open(s.storePath.c_str(), O_RDWR | O_CLOEXEC, 0);
                return s.fd >= 0 && s.ReadAll(s.fd, data);
            });
            if (!read) return fail("cannot read " + s.storePath.string() + ": " + ErrnoText(errno));
            if (data.size() > kMaxFileBytes)
                foreign =
                    "is larger than any progress store (" + std::to_string(data.size()) + " bytes)";
            else if (data.size() < kHeaderSize ||
                     std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
                foreign = "is not a progress store";
            else if (uint32_t v = Load32(data.data() + sizeof kMagic); v < 1 || v > kVersion)
                foreign = "is a progress store of unknown version " + std::to_string(v);
            else if (!s.Replay(data, &why))
                return fail(why);
            else if (s.version < kVersion && s.fd >= 0 && !s.WriteSnapshot(&why))
                // An older file keeps working as it is; the next compaction upgrades it.
                Log::Warning("progress store: cannot upgrade " + s.storePath.string() + " (" + why +
                             ")");
        }
        if (!foreign.empty()) {
            if (s.fd >= 0) s.files.Close(s.fd);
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
    // Keys set and set back within the frame, or set to what the file already holds, are left
    // out; a failed write keeps them pending for the next commit.
    if (!s.WriteFrame()) {
        int err = errno;
        s.failure = "cannot write " + s.storePath.string() + ": " + ErrnoText(err);
        if (!s.writeFailing)
            Log::Error("progress store: cannot write " + s.storePath.string() + ": " +
                       ErrnoText(err) + "; will retry at the end of the next frame");
        s.writeFailing = true;
        return;
    }
    if (s.buf.empty()) {  // nothing the file does not hold already
        s.pending.clear();
        return;
    }
    if (s.writeFailing)
        Log::Info("progress store: writing " + s.storePath.string() + " works again");
    s.writeFailing = false;
    s.failure.clear();
    s.savedOnce = true;
    for (auto& [k, v] : s.pending)
        s.Persist(k, v);
    s.pending.clear();
    s.MaybeCompact();
    ++s.commitsWritten;
}

uint64_t ProgressStore::CommitsWritten() const {
    return impl_->commitsWritten;
}

bool ProgressStore::Saved() const {
    return impl_->pending.empty() && impl_->failure.empty() && impl_->fd >= 0;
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

bool ProgressStore::InsideDataDir(const fs::path& dataDir, const fs::path& path) {
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // Inside the folder, however the path spells it or whatever links it goes through.
    auto [f, t] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    if (f == folder.end() || (std::next(f) == folder.end() && f->empty())) return true;
    // A second name (a hard link) of the store file itself.
    return fs::equivalent(folder / kStoreName, target, ec) && !ec;
}

}  // namespace eng
