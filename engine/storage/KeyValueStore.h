// The persistent key-value store: string keys holding 32-bit integers or texts, every write durable at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/storage/StoreFile.h"

namespace engine {

// Kept in a folder as two generations: "store.kv" (the current one) and "store.kv.prev" (the one before),
// each checksummed. A write goes to a temp file, is synced, moves the current file aside as the previous
// generation and takes its place, then the folder is synced; so a crash at any point leaves either the
// old or the new state readable. A damaged current file falls back to the previous one, and a damaged
// previous generation is never put in place of a good one. Files are readable by the user only.
//
// A file that exists but cannot be used (unreadable, damaged, not a regular file) is never replaced: it is
// renamed to "<name>.kept-<UTC time>" beside the others and the best good generation is used. When it
// cannot be moved, nothing is saved in that run. Either way Notice() says so in one line.
//
// The store never fails visibly: when the disk refuses a write, the value is kept in memory, the failure
// is reported on stderr and in LastError(), and the next write tries again with the whole state.
class KeyValueStore {
public:
    // Where the values of an open store came from.
    enum class Source { Current, Previous, Defaults };

    // Opens the store kept in `dir`, creating the folder if needed. A folder may hold several stores under
    // different file names (the previous generation and the temp file take the name plus ".prev", ".tmp").
    static KeyValueStore Open(const std::filesystem::path& dir, std::string fileName = kFileName);

    KeyValueStore(KeyValueStore&&) noexcept = default;
    KeyValueStore& operator=(KeyValueStore&&) noexcept = default;

    // The stored value, or `def` when the key is absent or holds the other kind of value.
    int GetInt(std::string_view key, int def = 0) const;
    std::string GetString(std::string_view key, std::string def = {}) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    // Several integers in one write: they reach the disk together, at the cost of one write, or not at all.
    void SetInts(std::initializer_list<std::pair<std::string_view, int>> values);
    void SetString(std::string_view key, std::string value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::filesystem::path& Directory() const { return dir_; }
    const std::string& FileName() const { return fileName_; }
    Source LoadedFrom() const { return source_; }
    // False after a write that did not reach the disk, until one does.
    bool Healthy() const { return lastError_.empty(); }
    const std::string& LastError() const { return lastError_; }
    // What happened to files that could not be used when the store was opened; empty when nothing did.
    const std::string& Notice() const { return notice_; }

    static constexpr const char* kFileName = "store.kv";
    static constexpr const char* kPreviousFileName = "store.kv.prev";
    static constexpr const char* kTempFileName = "store.kv.tmp";

private:
    KeyValueStore(std::filesystem::path dir, std::string fileName)
        : dir_(std::move(dir)), fileName_(std::move(fileName)) {}
    void Save();
    bool WriteGeneration(const std::string& bytes, std::string* error);
    template <class Read>
    void SetAsideUnusable(const Read& file, const char* name);

    std::filesystem::path dir_;
    std::string fileName_;
    StoreGeneration state_;
    Source source_ = Source::Defaults;
    // Whether the current file on disk holds a good generation, so it may become the previous one.
    bool currentFileGood_ = false;
    std::string lastError_;
    std::string notice_;
    // False when a file that could not be used is still in the way of the next save.
    bool writable_ = true;
};

// The process's own store, opened in DataDirectory() on first use.
KeyValueStore& DefaultStore();
// Closes the process's store; the next DefaultStore() opens it again from disk, as a new run would.
// References to the old store end here: let go of anything holding one first.
void ResetDefaultStore();

}  // namespace engine
