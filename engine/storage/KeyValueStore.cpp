/*
 * Holds a store's entries in memory and writes all of them out again at each change. Opening reads
 * both generation files, moves the ones it cannot use out of the way and starts from the newer
 * good one. Reads are then answered from memory alone, while each change goes through one save
 * path that raises the generation number, encodes the state and swaps a finished temp file into
 * place. Two flags set while opening steer the later saves: whether the current file may become
 * the previous one, and whether anything may be written at all.
 */
#include "engine/storage/KeyValueStore.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "engine/storage/DataDirectory.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Anything larger is not a store of ours.
constexpr off_t kMaxFileSize = 64 << 20;

// Reads errno as it stands, so call it right after the failing call, before a close or unlink can
// change it.
std::string ErrnoText(const std::string& what, const fs::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// What one generation's file held when the store was opened.
struct FileRead {
    bool exists = false;
    std::optional<StoreGeneration> generation;
    std::string problem;  // why a file that exists cannot be used; empty when it is good or absent
};

FileRead ReadGeneration(const fs::path& file) {
    FileRead r;
    struct stat st;
    if (stat(file.c_str(), &st) != 0) {
        // Only ENOENT counts as absent. After another error, such as a folder without search
        // rights, something may be there, so it is treated as an unusable file and not as a fresh
        // start.
        r.exists = errno != ENOENT;
        if (r.exists) r.problem = std::strerror(errno);
        return r;
    }
    r.exists = true;
    // A pipe or a device is never opened: reading one could block the start for ever.
    if (!S_ISREG(st.st_mode)) {
        r.problem = "not a regular file";
        return r;
    }
    // The path may name something else by now; O_NONBLOCK keeps the open from waiting on a pipe
    // with no writer.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.problem = std::strerror(errno);
        return r;
    }
    std::string bytes;
    // Asked again of the open descriptor, so that the type and the size belong to the very file
    // being read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.problem = "not a regular file";
    } else if (st.st_size > kMaxFileSize) {
        r.problem = "too large to be a progress file";
    } else {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) r.problem = std::strerror(errno);
            // Zero means the file ended before the size fstat gave; the resize below then drops
            // the unread tail.
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
    }
    close(fd);
    if (!r.problem.empty()) return r;
    r.generation = DecodeStore(bytes);
    if (!r.generation) r.problem = "damaged or not a progress file";
    return r;
}

// "20261224T155012Z": when a file was put aside, in UTC so that names sort in order.
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames `file` to "<name>.kept-<time>" (with "-2", "-3"… if taken) without replacing anything; the new
// name, or empty with errno set when the folder refuses.
std::string PutAside(const fs::path& dir, const char* name) {
    // The time is taken once, so every try shares one base: the plain name first, then "-2" up to
    // "-99".
    const std::string base = std::string(name) + ".kept-" + TimeStamp();
    for (int n = 1; n < 100; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        // RENAME_NOREPLACE makes the check for a taken name and the rename one step. Only EEXIST
        // leads to another try.
        if (renameat2(AT_FDCWD, (dir / name).c_str(), AT_FDCWD, (dir / aside).c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

// A write may take only part of the bytes, so each turn goes on from where the last one stopped.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Syncing a file does not make its name in the folder durable; a rename is sure to outlast a power
// cut only after this.
bool SyncDirectory(const fs::path& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

KeyValueStore KeyValueStore::Open(const fs::path& dir, std::string fileName) {
    KeyValueStore store(dir, std::move(fileName));
    const std::string& name = store.fileName_;
    // An empty `dir` fails here too, which gives a store that lives in memory. writable_ stays
    // true, so each later save tries the folder again.
    if (!CreatePrivateDirectories(dir)) {
        store.lastError_ = ErrnoText("cannot create the store folder", dir);
        std::fprintf(stderr, "warning: %s; progress is kept in memory only\n", store.lastError_.c_str());
        return store;
    }
    // A temp file left by a save that was cut short is never part of the state.
    unlink((dir / (name + ".tmp")).c_str());

    const std::string previousName = name + ".prev";
    FileRead current = ReadGeneration(dir / name);
    FileRead previous = ReadGeneration(dir / previousName);
    store.SetAsideUnusable(current, name.c_str());
    store.SetAsideUnusable(previous, previousName.c_str());

    store.currentFileGood_ = current.generation.has_value();
    // The higher number wins, and a tie goes to the current file. With current 5 and previous 6, 6
    // is loaded and the next save writes 7 over the 5, leaving 6 as the previous. With neither
    // good, the state stays empty.
    if (current.generation &&
        (!previous.generation || current.generation->generation >= previous.generation->generation)) {
        store.state_ = std::move(*current.generation);
        store.source_ = Source::Current;
    } else if (previous.generation) {
        store.state_ = std::move(*previous.generation);
        store.source_ = Source::Previous;
        // The current file is older than the previous one: keep the previous as it is on the next save.
        store.currentFileGood_ = false;
    }
    if (!store.notice_.empty()) {
        const char* from = store.source_ == Source::Current    ? "the last save"
                           : store.source_ == Source::Previous ? "the save before it"
                                                               : "a fresh start";
        store.notice_ += "; play goes on from " + std::string(from);
        if (!store.writable_) store.notice_ += ", and nothing is saved this run";
        std::fprintf(stderr, "warning: %s\n", store.notice_.c_str());
    }
    return store;
}

// A template because FileRead is local to this file and the header cannot name it.
template <class Read>
void KeyValueStore::SetAsideUnusable(const Read& file, const char* name) {
    if (!file.exists || file.generation) return;
    const fs::path path = dir_ / name;
    std::string said = std::string(fileName_ == kFileName ? "progress file " : "file ") + path.string() +
                       " could not be used (" + file.problem + ")";
    const std::string aside = PutAside(dir_, name);
    if (!aside.empty()) {
        said += ", kept as " + aside;
    } else {
        // It cannot be moved, so no save may replace it: this run keeps its values in memory.
        said += " and cannot be moved aside (" + std::string(std::strerror(errno)) + ")";
        writable_ = false;
        lastError_ = "saving is off: " + path.string() + " could not be used and is left as it was";
    }
    notice_ += notice_.empty() ? said : "; " + said;
}

int KeyValueStore::GetInt(std::string_view key, int def) const {
    auto it = state_.entries.find(key);
    if (it == state_.entries.end()) return def;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v != nullptr ? *v : def;
}

std::string KeyValueStore::GetString(std::string_view key, std::string def) const {
    auto it = state_.entries.find(key);
    if (it == state_.entries.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : def;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return state_.entries.find(key) != state_.entries.end();
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    state_.entries.insert_or_assign(std::string(key), StoreValue(static_cast<int32_t>(value)));
    Save();
}

// All values are in memory before the one save, so a single generation holds them all. A key given
// twice keeps its last value.
void KeyValueStore::SetInts(std::initializer_list<std::pair<std::string_view, int>> values) {
    for (const auto& [key, value] : values)
        state_.entries.insert_or_assign(std::string(key), StoreValue(static_cast<int32_t>(value)));
    Save();
}

void KeyValueStore::SetString(std::string_view key, std::string value) {
    state_.entries.insert_or_assign(std::string(key), StoreValue(std::move(value)));
    Save();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = state_.entries.find(key);
    // An absent key costs no write and no new generation.
    if (it == state_.entries.end()) return;
    state_.entries.erase(it);
    Save();
}

void KeyValueStore::DeleteAll() {
    // The generation number is kept and goes on rising, so the emptied state counts as newer than
    // the files on disk.
    state_.entries.clear();
    Save();
}

void KeyValueStore::Save() {
    // Raised even when nothing reaches the disk: after generation 7, two failed saves and a good
    // one, the file holds 10.
    ++state_.generation;
    if (!writable_) return;
    std::string error;
    if (WriteGeneration(EncodeStore(state_), &error)) {
        lastError_.clear();
        return;
    }
    // A failure that repeats with the same text is printed once, until the text changes or a save
    // succeeds.
    if (error != lastError_)
        std::fprintf(stderr, "warning: could not save %s: %s\n", fileName_.c_str(), error.c_str());
    lastError_ = std::move(error);
}

bool KeyValueStore::WriteGeneration(const std::string& bytes, std::string* error) {
    if (!CreatePrivateDirectories(dir_)) {
        *error = ErrnoText("cannot create the store folder", dir_);
        return false;
    }
    // In the same folder as its target, since rename cannot cross file systems.
    const fs::path temp = dir_ / (fileName_ + ".tmp");
    const fs::path current = dir_ / fileName_;
    const fs::path previous = dir_ / (fileName_ + ".prev");

    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = ErrnoText("cannot create", temp);
        return false;
    }
    // A leftover temp file may have been created with other rights.
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    if (!ok) *error = ErrnoText("cannot write", temp);
    // Closing can still report a failed write, but an earlier error keeps its own message.
    if (close(fd) != 0 && ok) {
        ok = false;
        *error = ErrnoText("cannot write", temp);
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The good current generation becomes the previous one; a damaged or stale one is simply replaced.
    if (currentFileGood_ && rename(current.c_str(), previous.c_str()) != 0 && errno != ENOENT) {
        *error = ErrnoText("cannot keep the previous generation as", previous);
        unlink(temp.c_str());
        return false;
    }
    // If the run ends just before this, only the previous file is left, and the next opening loads
    // it.
    if (rename(temp.c_str(), current.c_str()) != 0) {
        *error = ErrnoText("cannot replace", current);
        unlink(temp.c_str());
        // The previous generation now holds the last good state; the current file is gone.
        currentFileGood_ = false;
        return false;
    }
    // Set before the folder sync: the new file is already in place, so even if the sync fails the
    // next save may keep it as the previous one.
    currentFileGood_ = true;
    if (!SyncDirectory(dir_)) {
        *error = ErrnoText("cannot sync the folder", dir_);
        return false;
    }
    return true;
}

namespace {
std::unique_ptr<KeyValueStore>& DefaultSlot() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
}  // namespace

KeyValueStore& DefaultStore() {
    auto& slot = DefaultSlot();
    // The folder is asked for only here, so a later SetDataDirectory has no effect on this store
    // until ResetDefaultStore.
    if (!slot) slot = std::make_unique<KeyValueStore>(KeyValueStore::Open(DataDirectory()));
    return *slot;
}

void ResetDefaultStore() {
    DefaultSlot().reset();
}

}  // namespace engine
