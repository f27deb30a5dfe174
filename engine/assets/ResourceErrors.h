// The errors of the resource store: nothing at a path, the wrong kind at a path, a malformed file.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nothing is stored at the path, under any extension.
class ResourceNotFound : public ResourceError {
public:
    using ResourceError::ResourceError;
};

// Something is stored at the path, but not a resource of the kind asked for.
class ResourceTypeError : public ResourceError {
public:
    using ResourceError::ResourceError;
};

// The file exists but cannot be read as its kind. The message reads "<file>:<line>:<column>: <what>";
// line and column count from 1, and are 0 when the fault has no single place (an empty file).
class ResourceParseError : public ResourceError {
public:
    ResourceParseError(std::string file, int line, int column, const std::string& what)
        : ResourceError(Format(file, line, column, what)),
          file_(std::move(file)),
          line_(line),
          column_(column) {}

    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    int Column() const { return column_; }

private:
    static std::string Format(const std::string& file, int line, int column, const std::string& what) {
        if (line <= 0) return file + ": " + what;
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
    }
    std::string file_;
    int line_;
    int column_;
};

}  // namespace engine
