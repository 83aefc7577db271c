#include "engine/progress_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/log.h"

// File layout (all integers little-endian):
//   header:  8 bytes "BRASTPRG", u32 format version (1)
//   record:  u32 payload length, u32 CRC-32 of (length bytes + payload), payload
//   payload: u32 entry count, then per entry: u32 key length, key bytes, i32 value
// Records are replayed in order; a later value of a key replaces an earlier one. The first record
// that is cut short or fails its checksum ends the log and is cut off with everything after it.

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'B', 'R', 'A', 'S', 'T', 'P', 'R', 'G'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = sizeof kMagic + 4;
constexpr size_t kRecordHeaderSize = 8;
constexpr uint32_t kMaxPayload = 256u << 20;
// The log is rewritten as a single snapshot once it is this much larger than the live data...
constexpr uint64_t kCompactRatio = 4;
// ...and at least this large, so that a small store is never rewritten.
constexpr uint64_t kCompactMinBytes = 64 * 1024;

constexpr const char* kStoreName = "progress.store";
constexpr const char* kTempName = "progress.store.tmp";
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
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot rename without replacing: a hard link never replaces either.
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
    std::vector<unsigned char> buf;

    void RecomputeLiveSize() {
        liveSize = kHeaderSize + kRecordHeaderSize + 4;
        for (auto& [k, v] : persisted)
            liveSize += EntrySize(k);
    }
    void Persist(const std::string& key, int32_t value) {
        auto [it, added] = persisted.insert_or_assign(key, value);
        if (added) liveSize += EntrySize(key);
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
        uint32_t len = uint32_t(buf.size() - kRecordHeaderSize);
        Store32(buf.data(), len);
        uint32_t crc = Crc32(buf.data(), 4);
        crc = Crc32(buf.data() + kRecordHeaderSize, len, crc);
        Store32(buf.data() + 4, crc);
    }

    // Writes the whole of `persisted` to a fresh file and renames it over the store. On success
    // the new file becomes the one appended to.
    bool WriteSnapshot(std::string* why) {
        BuildRecord(persisted.begin(), persisted.end(), false);
        std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
        Put32(out, kVersion);
        out.insert(out.end(), buf.begin(), buf.end());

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

    // Replays the records of `data` (header already checked) into `persisted`, cuts off a bad
    // tail and leaves `fileSize` at the end of the last good record. False on an I/O error.
    bool Replay(const std::vector<unsigned char>& data, std::string* why) {
        const unsigned char* p = data.data();
        size_t pos = kHeaderSize;
        size_t records = 0;
        const char* bad = nullptr;
        std::vector<std::pair<std::string, int32_t>> entries;
        while (pos < data.size()) {
            size_t left = data.size() - pos;
            if (left < kRecordHeaderSize) {
                bad = "a record cut short";
                break;
            }
            uint32_t len = Load32(p + pos);
            if (len > kMaxPayload || len > left - kRecordHeaderSize) {
                bad = "a record cut short";
                break;
            }
            const unsigned char* payload = p + pos + kRecordHeaderSize;
            if (Crc32(payload, len, Crc32(p + pos, 4)) != Load32(p + pos + 4)) {
                bad = "a record failing its checksum";
                break;
            }
            entries.clear();
            bool ok = len >= 4;
            size_t at = 4;
            uint32_t count = ok ? Load32(payload) : 0;
            for (uint32_t i = 0; ok && i < count; ++i) {
                if (len - at < 4) {
                    ok = false;
                    break;
                }
                uint32_t klen = Load32(payload + at);
                at += 4;
                if (klen > len - at || len - at - klen < 4) {
                    ok = false;
                    break;
                }
                std::string key(reinterpret_cast<const char*>(payload + at), klen);
                at += klen;
                entries.emplace_back(std::move(key), int32_t(Load32(payload + at)));
                at += 4;
            }
            if (!ok || at != len) {
                bad = "a malformed record";
                break;
            }
            for (auto& [k, v] : entries)
                persisted.insert_or_assign(std::move(k), v);
            ++records;
            pos += kRecordHeaderSize + len;
        }
        fileSize = pos;
        if (pos < data.size()) {
            Log::Warning("progress store: dropped " + std::to_string(data.size() - pos) +
                         " bytes at the end of " + storePath.string() + " (" + bad + " at offset " +
                         std::to_string(pos) + "); kept " + std::to_string(records) +
                         " good records");
            if (::ftruncate(fd, off_t(pos)) != 0 || ::fsync(fd) != 0) {
                *why = "cannot cut off the damaged end of " + storePath.string() + ": " +
                       ErrnoText(errno);
                return false;
            }
        }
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
    Impl& s = *impl_;
    s.inUseElsewhere = false;
    auto fail = [&](const std::string& why) {
        s.CloseFds();
        s.persisted.clear();
        // A store held by another process is the caller's to report: the game refuses to
        // start rather than play on with progress that would be lost.
        if (!s.inUseElsewhere) Log::Error(why + "; progress is kept in memory only");
        if (error) *error = why;
        return false;
    };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return fail("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    s.dir = dataDir;
    s.storePath = dataDir / kStoreName;
    s.tempPath = dataDir / kTempName;

    fs::path lockPath = dataDir / kLockName;
    s.lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (s.lockFd < 0) return fail("cannot open " + lockPath.string() + ": " + ErrnoText(errno));
    if (::flock(s.lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            s.inUseElsewhere = true;
            return fail("progress store in " + dataDir.string() + " is in use by another process");
        }
        return fail("cannot lock " + lockPath.string() + ": " + ErrnoText(errno));
    }
    // Left over by a compaction that was interrupted before its rename; the store is intact.
    ::unlink(s.tempPath.c_str());

    s.persisted.clear();
    s.compactAt = 0;
    s.writeFailing = s.dirtyTail = false;
    std::string why;
    struct stat st;
    if (::stat(s.storePath.c_str(), &st) == 0) {
        std::string foreign;
        if (S_ISREG(st.st_mode)) {
            s.fd = ::open(s.storePath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
            std::vector<unsigned char> data;
            if (s.fd < 0 || !ReadAll(s.fd, data))
                return fail("cannot read " + s.storePath.string() + ": " + ErrnoText(errno));
            if (data.size() < kHeaderSize || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
                foreign = "is not a progress store";
            else if (uint32_t v = Load32(data.data() + sizeof kMagic); v != kVersion)
                foreign = "is a progress store of unknown version " + std::to_string(v);
            else if (!s.Replay(data, &why))
                return fail(why);
        } else {
            foreign = "is not a regular file";
        }
        if (!foreign.empty()) {
            if (s.fd >= 0) ::close(s.fd);
            s.fd = -1;
            s.persisted.clear();
            fs::path aside;
            if (!s.MoveAside(&why, &aside)) return fail(why);
            Log::Warning("progress store: " + s.storePath.string() + " " + foreign +
                         "; kept it as " + aside.string() + " and started with an empty store");
        }
    } else if (errno != ENOENT) {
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
    if (!IsOpen()) return;
    Commit();
    impl_->CloseFds();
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
    if (s.fd < 0) {  // in memory only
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
        if (!s.writeFailing)
            Log::Error("progress store: cannot write " + s.storePath.string() + ": " +
                       ErrnoText(err) + "; will retry at the end of the next frame");
        s.writeFailing = true;
        return;
    }
    if (s.writeFailing)
        Log::Info("progress store: writing " + s.storePath.string() + " works again");
    s.writeFailing = false;
    s.fileSize += s.buf.size();
    for (auto& [k, v] : s.pending)
        s.Persist(k, v);
    s.pending.clear();
    s.MaybeCompact();
}

std::vector<std::pair<std::string, int32_t>> ProgressStore::All() const {
    return {impl_->values.begin(), impl_->values.end()};
}

void ProgressStore::ResetInMemory() {
    impl_->values.clear();
    impl_->pending.clear();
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
