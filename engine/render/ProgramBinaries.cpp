#include "engine/render/ProgramBinaries.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/render/GL.h"

namespace engine {

namespace {

// A file starts with these, then the key's length and the key, then the driver's format and its binary.
constexpr char kMagic[4] = {'J', 'L', 'P', 'B'};
constexpr uint32_t kLayout = 1;

std::filesystem::path& Directory() {
    static std::filesystem::path dir;
    return dir;
}

std::string GlString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s != nullptr ? s : "";
}

// The whole key, not only its hash, is kept in the file and compared, so that two sources whose hashes
// meet never share a binary. The driver's name and version are in it: a new driver starts afresh.
std::string Key(std::string_view vertex, std::string_view fragment) {
    std::string key = GlString(GL_VENDOR) + '\n' + GlString(GL_RENDERER) + '\n' + GlString(GL_VERSION) + '\n';
    key.append(vertex).push_back('\0');
    key.append(fragment);
    return key;
}

uint64_t Fnv1a(std::string_view s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : s) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    return h;
}

std::filesystem::path FileForKey(const std::string& key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(Fnv1a(key)));
    return Directory() / name;
}

// Whether the live context can hand programs out and take them back, in this format if one is given.
bool TakesBinaries(std::optional<GLenum> format = std::nullopt) {
    if (LiveGlGeneration() == 0) return false;
    const int version = epoxy_gl_version();
    const bool api = epoxy_is_desktop_gl()
                         ? version >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                         : version >= 30;
    if (!api) return false;
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count <= 0) return false;
    if (!format) return true;
    std::vector<GLint> formats(static_cast<size_t>(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
    return std::find(formats.begin(), formats.end(), static_cast<GLint>(*format)) != formats.end();
}

void AppendU32(std::string& bytes, uint32_t v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// What a file for this key starts with; the driver's format and its binary follow.
std::string Header(const std::string& key) {
    std::string header(kMagic, sizeof kMagic);
    AppendU32(header, kLayout);
    AppendU32(header, static_cast<uint32_t>(key.size()));
    return header + key;
}

// Deletes the binaries used least recently beyond the most kept.
void Prune() {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> kept;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Directory(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".bin") continue;
        std::error_code timeError;
        const auto time = it->last_write_time(timeError);
        if (!timeError) kept.emplace_back(time, it->path());
    }
    if (kept.size() <= kMaxProgramBinaries) return;
    std::sort(kept.begin(), kept.end());
    for (size_t i = 0; i < kept.size() - kMaxProgramBinaries; ++i)
        std::filesystem::remove(kept[i].second, ec);
}

}  // namespace

void SetProgramBinaryDirectory(std::filesystem::path dir) {
    Directory() = std::move(dir);
}

std::filesystem::path ProgramBinaryFile(std::string_view vertex, std::string_view fragment) {
    return FileForKey(Key(vertex, fragment));
}

uint32_t LoadProgramBinary(std::string_view vertex, std::string_view fragment) {
    if (Directory().empty() || !TakesBinaries()) return 0;
    const std::string key = Key(vertex, fragment);
    const std::filesystem::path file = FileForKey(key);
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string header = Header(key);
    uint32_t format = 0;
    // a file of another layout, or of another key whose name came out the same, is not used
    if (bytes.size() <= header.size() + sizeof format || bytes.compare(0, header.size(), header) != 0)
        return 0;
    std::memcpy(&format, bytes.data() + header.size(), sizeof format);
    const size_t at = header.size() + sizeof format;
    if (!TakesBinaries(format)) return 0;
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + at, static_cast<GLsizei>(bytes.size() - at));
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        // a binary in use is kept the longest when the folder is pruned
        std::error_code ec;
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
        return program;
    }
    glDeleteProgram(program);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}

void AskForProgramBinary(uint32_t program) {
    if (!Directory().empty() && TakesBinaries())
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void StoreProgramBinary(uint32_t program, std::string_view vertex, std::string_view fragment) {
    if (Directory().empty() || program == 0 || !TakesBinaries()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    const std::string key = Key(vertex, fragment);
    std::string bytes = Header(key);
    AppendU32(bytes, format);
    bytes.append(binary.data(), static_cast<size_t>(written));

    std::error_code ec;
    const std::filesystem::path file = FileForKey(key);
    // written whole under a name of its own, then renamed: another launch never reads half a file
    std::filesystem::path part = file;
    part += ".part" + std::to_string(getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
    Prune();
}

}  // namespace engine
