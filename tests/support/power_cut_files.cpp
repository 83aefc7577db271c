/*
 * Simulates a file system in memory that keeps, for each file and folder, both its live state and
 * the state last synced. Calls change the live state and log writes and truncations; a sync copies
 * live to synced and empties the log. CrashStates rebuilds possible disks from the synced bytes
 * and that log. Most calls pass through Failing, which counts them and applies planned faults, and
 * leave through Done, which runs the test's callback. Nodes are addressed by index and never
 * removed, so open descriptors and old synced names keep working after a rename or unlink.
 */
#include "support/power_cut_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace testing_support {

namespace {
// Tearing follows multiples of this counted from the start of the file, not from the start of the
// write.
constexpr uint64_t kSector = 512;

// Leading, trailing and doubled slashes make no difference, and relative paths count from the
// root: "/a/./b/" and "a/b" both give a, b.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& part : std::filesystem::path(path).lexically_normal())
        if (!part.empty() && part != "/" && part != ".") out.push_back(part.string());
    return out;
}
}  // namespace

// The root must exist as node 0 before anything else, because path lookups start there.
PowerCutFiles::PowerCutFiles() : nodes_(1) {
    nodes_[0].dir = true;
}

PowerCutFiles::PowerCutFiles(const Disk& disk) : PowerCutFiles() {
    for (auto& d : disk.dirs)
        AddDir(d);
    for (auto& [path, bytes] : disk.files)
        AddFile(path, bytes);
}

// Creates every missing folder along the path, in the live and the synced entries alike, so they
// survive a crash under either entry model. Folders already there are kept as they are.
void PowerCutFiles::AddDir(const std::string& path) {
    int node = 0;
    for (auto& name : Components(path)) {
        auto it = nodes_[size_t(node)].entries.find(name);
        if (it == nodes_[size_t(node)].entries.end()) {
            // Growing the vector may move all nodes, so the code holds on to indices and looks
            // each node up again afterwards.
            nodes_.push_back(Node{});
            nodes_.back().dir = true;
            int child = int(nodes_.size() - 1);
            nodes_[size_t(node)].entries[name] = child;
            nodes_[size_t(node)].syncedEntries[name] = child;
            node = child;
        } else {
            node = it->second;
        }
    }
}

// Makes the folder first, so Parent cannot fail for want of it. A name already in use is pointed
// at a new node.
void PowerCutFiles::AddFile(const std::string& path, const std::string& bytes) {
    AddDir(std::filesystem::path(path).parent_path().string());
    std::string name;
    int parent = Parent(path, &name);
    nodes_.push_back(Node{});
    // With live and synced bytes equal and no logged writes, a crash leaves exactly this content.
    nodes_.back().data = nodes_.back().synced = bytes;
    int child = int(nodes_.size() - 1);
    nodes_[size_t(parent)].entries[name] = child;
    nodes_[size_t(parent)].syncedEntries[name] = child;
}

void PowerCutFiles::Fail(Call kind, int nth, int err, int times) {
    // Stores absolute call counts. After 3 calls of a kind, nth = 1 and times = 2 plan failures
    // for calls 4 and 5.
    for (int i = 0; i < times; ++i)
        faults_.push_back({kind, counts_[size_t(kind)] + nth + i, err});
}

bool PowerCutFiles::Failing(Call kind) {
    // Counted before the check, so a failing call uses up a number as well. Counts only grow, so a
    // planned fault fires once and can stay in the list.
    int n = ++counts_[size_t(kind)];
    for (auto& f : faults_)
        if (f.kind == kind && f.at == n) {
            errno = f.err;
            return true;
        }
    return false;
}

int PowerCutFiles::Done(Call kind, int result) {
    // The callback may change errno through work of its own; saving it keeps the result of the
    // simulated call intact for the caller.
    int err = errno;
    if (afterCall) afterCall(kind);
    errno = err;
    return result;
}

int PowerCutFiles::Parent(const std::string& path, std::string* name) const {
    auto parts = Components(path);
    // The root has no parent and no last name, so it yields -1; Find handles it separately.
    if (parts.empty()) return -1;
    *name = parts.back();
    int node = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const Node& n = nodes_[size_t(node)];
        // A file in the middle of the path ends the walk, just as a missing folder does.
        if (!n.dir) return -1;
        auto it = n.entries.find(parts[i]);
        if (it == n.entries.end()) return -1;
        node = it->second;
    }
    return nodes_[size_t(node)].dir ? node : -1;
}

int PowerCutFiles::Find(const std::string& path) const {
    // The root is answered here, since Parent would report it as missing.
    if (Components(path).empty()) return 0;
    std::string name;
    int parent = Parent(path, &name);
    if (parent < 0) return -1;
    auto& entries = nodes_[size_t(parent)].entries;
    auto it = entries.find(name);
    return it == entries.end() ? -1 : it->second;
}

void PowerCutFiles::Apply(std::string& data, const Op& op) {
    if (op.truncate) {
        // A truncation can also grow the file, and the new bytes are then zeros.
        data.resize(size_t(op.at), '\0');
        return;
    }
    // A write past the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte file give 7
    // bytes, with 3 and 4 zero.
    if (data.size() < op.at + op.bytes.size()) data.resize(size_t(op.at + op.bytes.size()), '\0');
    std::memcpy(data.data() + op.at, op.bytes.data(), op.bytes.size());
}

int PowerCutFiles::Open(const char* path, int flags, mode_t) {
    if (Failing(Call::kOpen)) return Done(Call::kOpen, -1);
    int node = Find(path);
    if (node >= 0 && (flags & O_CREAT) && (flags & O_EXCL)) {
        errno = EEXIST;
        return Done(Call::kOpen, -1);
    }
    if (node < 0) {
        std::string name;
        int parent = Parent(path, &name);
        // A missing folder, and a missing file without O_CREAT, both give ENOENT.
        if (parent < 0 || !(flags & O_CREAT)) {
            errno = ENOENT;
            return Done(Call::kOpen, -1);
        }
        nodes_.push_back(Node{});
        node = int(nodes_.size() - 1);
        // Only the live entry is added. Until the folder is synced, the new file is absent from
        // crash states of the folder-sync model.
        nodes_[size_t(parent)].entries[name] = node;
    }
    if ((flags & O_DIRECTORY) && !nodes_[size_t(node)].dir) {
        errno = ENOTDIR;
        return Done(Call::kOpen, -1);
    }
    if (flags & O_TRUNC) {
        Op op{true, 0, {}};
        Apply(nodes_[size_t(node)].data, op);
        // Logged like any other change, so a crash before the next sync can still bring the old
        // content back.
        nodes_[size_t(node)].ops.push_back(op);
    }
    open_[nextFd_] = node;
    // Numbers only go up and are not reused, so a closed descriptor keeps failing with EBADF.
    return Done(Call::kOpen, nextFd_++);
}

PowerCutFiles::Node* PowerCutFiles::OpenNode(int fd) {
    auto it = open_.find(fd);
    if (it == open_.end()) {
        errno = EBADF;
        return nullptr;
    }
    // The pointer holds only until a new node is added, because that may move the vector's
    // elements.
    return &nodes_[size_t(it->second)];
}

int PowerCutFiles::Close(int fd) {
    // Closing does not sync: the node keeps its logged writes, and a crash can still lose them.
    if (!open_.erase(fd)) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

ssize_t PowerCutFiles::Pread(int fd, void* buf, size_t n, off_t at) {
    if (Failing(Call::kPread)) return Done(Call::kPread, -1);
    Node* node = OpenNode(fd);
    if (!node) return Done(Call::kPread, -1);
    const std::string& data = node->data;
    // Clamping gives short reads at the end of the file: 8 bytes asked for at offset 6 of a
    // 10-byte file return 4, and from the end on 0.
    size_t from = std::min(size_t(at), data.size());
    size_t len = std::min(n, data.size() - from);
    std::memcpy(buf, data.data() + from, len);
    return Done(Call::kPread, int(len));
}

ssize_t PowerCutFiles::Pwrite(int fd, const void* buf, size_t n, off_t at) {
    if (Failing(Call::kPwrite)) return Done(Call::kPwrite, -1);
    Node* node = OpenNode(fd);
    if (!node) return Done(Call::kPwrite, -1);
    // Takes its own copy of the bytes, since the caller may reuse the buffer long before
    // CrashStates replays the write.
    Op op{false, uint64_t(at), std::string(static_cast<const char*>(buf), n)};
    Apply(node->data, op);
    node->ops.push_back(std::move(op));
    return Done(Call::kPwrite, int(n));
}

int PowerCutFiles::Fstat(int fd, struct stat* st) {
    Node* node = OpenNode(fd);
    if (!node) return -1;
    *st = {};
    st->st_mode = node->dir ? S_IFDIR | 0755 : S_IFREG | 0644;
    st->st_size = off_t(node->data.size());
    return 0;
}

int PowerCutFiles::Lstat(const char* path, struct stat* st) {
    int node = Find(path);
    if (node < 0) {
        errno = ENOENT;
        return -1;
    }
    *st = {};
    st->st_mode = nodes_[size_t(node)].dir ? S_IFDIR | 0755 : S_IFREG | 0644;
    st->st_size = off_t(nodes_[size_t(node)].data.size());
    return 0;
}

int PowerCutFiles::Fsync(int fd) {
    Node* node = OpenNode(fd);
    if (!node) return -1;
    // The descriptor decides whether this counts as a file or a folder sync, so it is looked up
    // before the call is counted.
    Call kind = node->dir ? Call::kDirSync : Call::kFsync;
    // A failed sync leaves the synced state and the log untouched, so the writes remain at risk.
    if (Failing(kind)) return Done(kind, -1);
    if (node->dir) {
        // Makes only this folder's own names durable, not the content of its files nor the names
        // in folders below.
        node->syncedEntries = node->entries;
    } else {
        node->synced = node->data;
        node->ops.clear();
    }
    return Done(kind, 0);
}

int PowerCutFiles::Fdatasync(int fd) {
    if (Failing(Call::kFdatasync)) return Done(Call::kFdatasync, -1);
    Node* node = OpenNode(fd);
    if (!node) return Done(Call::kFdatasync, -1);
    // Covers bytes only; names in folders still need a folder sync.
    node->synced = node->data;
    node->ops.clear();
    return Done(Call::kFdatasync, 0);
}

int PowerCutFiles::Ftruncate(int fd, off_t size) {
    if (Failing(Call::kFtruncate)) return Done(Call::kFtruncate, -1);
    Node* node = OpenNode(fd);
    if (!node) return Done(Call::kFtruncate, -1);
    Op op{true, uint64_t(size), {}};
    Apply(node->data, op);
    // The log keeps truncations in order with writes, so a replay reaches the same sizes on the
    // way.
    node->ops.push_back(op);
    return Done(Call::kFtruncate, 0);
}

int PowerCutFiles::Rename(const char* from, const char* to) {
    if (Failing(Call::kRename)) return Done(Call::kRename, -1);
    std::string fromName, toName;
    int fromDir = Parent(from, &fromName), toDir = Parent(to, &toName);
    if (fromDir < 0 || toDir < 0 || !nodes_[size_t(fromDir)].entries.count(fromName)) {
        errno = ENOENT;
        return Done(Call::kRename, -1);
    }
    int node = nodes_[size_t(fromDir)].entries[fromName];
    // Erasing before adding matters when both paths are the same: the other way round, the file
    // would lose its name.
    nodes_[size_t(fromDir)].entries.erase(fromName);
    // A file already at the target loses this name, but its node remains. Until the folders are
    // synced, syncedEntries still holds the names from before the rename.
    nodes_[size_t(toDir)].entries[toName] = node;
    return Done(Call::kRename, 0);
}

int PowerCutFiles::RenameNoReplace(const char* from, const char* to) {
    // This refusal is neither counted nor reported to the callback; otherwise the call counts as a
    // plain rename.
    if (Find(to) >= 0) {
        errno = EEXIST;
        return -1;
    }
    return Rename(from, to);
}

int PowerCutFiles::Unlink(const char* path) {
    if (Failing(Call::kUnlink)) return Done(Call::kUnlink, -1);
    std::string name;
    int parent = Parent(path, &name);
    // Removes the live name only. Open descriptors and an unsynced folder's old entries still
    // reach the node and its bytes.
    if (parent < 0 || !nodes_[size_t(parent)].entries.erase(name)) {
        errno = ENOENT;
        return Done(Call::kUnlink, -1);
    }
    return Done(Call::kUnlink, 0);
}

int PowerCutFiles::Mkdir(const char* path, mode_t) {
    if (Failing(Call::kMkdir)) return Done(Call::kMkdir, -1);
    std::string name;
    int parent = Parent(path, &name);
    // Creates a single level, unlike AddDir: the parent must already exist.
    if (parent < 0) {
        errno = ENOENT;
        return Done(Call::kMkdir, -1);
    }
    if (nodes_[size_t(parent)].entries.count(name)) {
        errno = EEXIST;
        return Done(Call::kMkdir, -1);
    }
    nodes_.push_back(Node{});
    nodes_.back().dir = true;
    nodes_[size_t(parent)].entries[name] = int(nodes_.size() - 1);
    return Done(Call::kMkdir, 0);
}

int PowerCutFiles::LockExclusive(int) {
    // No lock state is kept, so this succeeds unless a test has planned a failure.
    if (Failing(Call::kLock)) return Done(Call::kLock, -1);
    return Done(Call::kLock, 0);
}

// Starting from an empty path, it produces absolute names such as "/a/b". The flag selects which
// entries to follow; the bytes stored are the live ones either way, and CrashStates replaces them.
void PowerCutFiles::Walk(int node, const std::string& path, bool synced, Disk& out,
                         std::vector<std::pair<std::string, int>>* fileNodes) const {
    const Node& n = nodes_[size_t(node)];
    for (auto& [name, child] : synced ? n.syncedEntries : n.entries) {
        std::string p = path + "/" + name;
        if (nodes_[size_t(child)].dir) {
            out.dirs.insert(p);
            Walk(child, p, synced, out, fileNodes);
        } else {
            out.files[p] = nodes_[size_t(child)].data;
            if (fileNodes) fileNodes->emplace_back(p, child);
        }
    }
}

PowerCutFiles::Disk PowerCutFiles::Current() const {
    Disk d;
    Walk(0, "", false, d, nullptr);
    return d;
}

// Yields the fully synced disk first, then variants in which a single file is ahead of its last
// sync. One pending 10-byte write at offset 0 gives five states: synced, cut, zeros, garbage and
// complete.
std::vector<PowerCutFiles::Disk> PowerCutFiles::CrashStates(Entries model,
                                                            std::mt19937& rng) const {
    Disk base;
    std::vector<std::pair<std::string, int>> fileNodes;
    // When entries are durable at once the live names are used, so a file created but never synced
    // appears with no bytes.
    Walk(0, "", model == Entries::kDurableAfterFolderSync, base, &fileNodes);
    // Every file as last synced...
    for (auto& [path, node] : fileNodes)
        base.files[path] = nodes_[size_t(node)].synced;
    base.how = "synced";
    std::vector<Disk> out{base};
    // ...then one file at a time with a prefix of its writes since, the next one torn.
    for (auto& entry : fileNodes) {
        const std::string& path = entry.first;
        const Node& n = nodes_[size_t(entry.second)];
        // Starts from the synced bytes and takes in one operation per round, so in round k it
        // holds the first k operations whole.
        std::string data = n.synced;
        for (size_t k = 0; k < n.ops.size(); ++k) {
            const Op& op = n.ops[k];
            // The binding by name: clang 14 cannot capture a structured binding.
            auto add = [&, &path = path](const std::string& bytes, const std::string& how) {
                // Copying the base keeps the other files at their last synced content.
                Disk d = base;
                d.files[path] = bytes;
                d.how = path + ": " + std::to_string(k) + " writes, then " + how;
                out.push_back(std::move(d));
            };
            // Truncations and empty writes have nothing to tear, so they add only the complete
            // state.
            if (!op.truncate && !op.bytes.empty()) {
                const uint64_t len = op.bytes.size();
                auto partial = [&](uint64_t from, uint64_t to) {
                    std::string torn = data;
                    Op part{false, op.at + from, op.bytes.substr(size_t(from), size_t(to - from))};
                    // The file gets its full new length first, so the sectors not written show old
                    // bytes, or zeros where the file grew.
                    if (torn.size() < op.at + len) torn.resize(size_t(op.at + len), '\0');
                    Apply(torn, part);
                    return torn;
                };
                // Torn at the sector boundaries inside the write: the sectors before it
                // written and the rest not, or the other way round.
                std::vector<uint64_t> cuts;
                // The first boundary strictly after the start of the write: 1100 bytes at offset
                // 500 cross 512, 1024 and 1536, giving cuts at 12, 524 and 1036.
                for (uint64_t b = (op.at / kSector + 1) * kSector; b < op.at + len; b += kSector)
                    cuts.push_back(b - op.at);
                // Long writes keep just the first, middle and last cut, which limits the number of
                // states.
                if (cuts.size() > 4) cuts = {cuts[0], cuts[cuts.size() / 2], cuts.back()};
                for (uint64_t c : cuts) {
                    add(partial(0, c), "torn at sector offset " + std::to_string(c));
                    add(partial(c, len), "only the sectors from offset " + std::to_string(c));
                }
                // Cut at a random byte, the file still at its old size beyond.
                uint64_t r = std::uniform_int_distribution<uint64_t>(1, len)(rng) - 1;
                std::string cut = data;
                Apply(cut, Op{false, op.at, op.bytes.substr(0, size_t(r))});
                add(cut, "cut at byte " + std::to_string(r));
                // The space grown or taken, its bytes zeros or garbage.
                std::string zeros = data, garbage = data;
                Apply(zeros, Op{false, op.at, std::string(size_t(len), '\0')});
                // The garbage comes from the caller's generator, as does the random cut, so the
                // same seed repeats the same states.
                std::string junk(size_t(len), '\0');
                for (auto& ch : junk)
                    ch = char(rng());
                Apply(garbage, Op{false, op.at, junk});
                add(zeros, "its space zeros");
                add(garbage, "its space garbage");
            }
            // Applied only after the torn variants, which need the content from before this write.
            Apply(data, op);
            add(data, "nothing torn");
        }
    }
    return out;
}

}  // namespace testing_support
