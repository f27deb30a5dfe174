// Reading JSON resource files with errors that point at the file, line and column of the fault.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// The deepest arrays and objects may nest in a resource file.
inline constexpr int kMaxJsonNesting = 512;

// One JSON file being read: its name for messages and its text for positions.
class JsonText {
public:
    // Parses the text; a syntax error throws ResourceParseError at the line and column where it went wrong.
    JsonText(std::string file, std::string bytes);

    const nlohmann::json& Root() const { return root_; }
    const std::string& File() const { return file_; }

    // "file:line:column" of the value `where` points to.
    std::string Place(const nlohmann::json::json_pointer& where) const;
    // The 1-based line and column of the value `where` points to.
    void LineColumn(const nlohmann::json::json_pointer& where, int* line, int* column) const;
    // Throws ResourceParseError at the place of the value `where` points to.
    [[noreturn]] void Fail(const nlohmann::json::json_pointer& where, const std::string& what) const;

    // Typed reads of a value, failing with the value's position when it has the wrong shape.
    std::string String(const nlohmann::json& v, const nlohmann::json::json_pointer& where) const;
    bool Bool(const nlohmann::json& v, const nlohmann::json::json_pointer& where) const;
    float Number(const nlohmann::json& v, const nlohmann::json::json_pointer& where) const;
    // An array of `count` numbers.
    void Numbers(const nlohmann::json& v, const nlohmann::json::json_pointer& where, float* out,
                 size_t count) const;

private:
    // Where the value `where` points to begins, and whether it is there at all (else the closest
    // enclosing value's start). Remembered for every value asked about, so that the places of a file's
    // many objects, asked in the file's order, cost one pass over it rather than one pass each.
    struct Found {
        size_t offset;
        bool exact;
    };
    Found Locate(const nlohmann::json::json_pointer& where) const;

    std::string file_;
    std::string bytes_;
    nlohmann::json root_;
    mutable std::unordered_map<std::string, Found> located_;
    mutable std::vector<size_t> lineStarts_;  // filled on the first place asked for
};

// `text` in double quotes for a message, cut to its first 60 bytes and "..." when longer: a file's own names
// may be any length.
std::string Quoted(const std::string& text);

// The byte offset where the value at `where` begins in a valid JSON text (the closest enclosing value
// when it is absent).
size_t LocateJsonPointer(const std::string& text, const nlohmann::json::json_pointer& where);
// 1-based line and column of a byte offset.
void LineColumnOf(const std::string& text, size_t offset, int* line, int* column);

}  // namespace engine
