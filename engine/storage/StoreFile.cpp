/*
 * Turns a store generation into one checksummed byte string and back, doing no file access itself.
 * EncodeStore builds the body first, because the header in front of it records its length, then
 * closes with a CRC. DecodeStore works inward: magic and size, then the checksum, then the entries
 * through a bounds-checked Reader. Any mismatch rejects the whole input, so a caller gets a
 * complete generation or nothing.
 */
#include "engine/storage/StoreFile.h"

#include <array>
#include <cstring>

namespace engine {

namespace {

constexpr char kMagic[4] = {'K', 'V', 'S', '1'};
constexpr size_t kHeaderSize = 4 + 8 + 4 + 4;
constexpr uint8_t kInt = 1;
constexpr uint8_t kText = 2;

// Writes the low byte first whatever the machine's byte order: 258 in 4 bytes becomes 02 01 00 00.
void Put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Keeps i_ <= end_, so end_ - i_ is the bytes left and cannot wrap, however large a requested
// length is. It refers to the string without owning it, so the string must outlive it.
class Reader {
public:
    Reader(const std::string& b, size_t begin, size_t end) : b_(b), i_(begin), end_(end) {}
    bool Get(uint64_t& v, int bytes) {
        if (end_ - i_ < static_cast<size_t>(bytes)) return false;
        v = 0;
        for (int k = 0; k < bytes; ++k)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[i_ + k])) << (8 * k);
        i_ += bytes;
        return true;
    }
    bool Text(std::string& out) {
        uint64_t n = 0;
        if (!Get(n, 4) || end_ - i_ < n) return false;
        out.assign(b_, i_, n);
        i_ += n;
        return true;
    }
    bool AtEnd() const { return i_ == end_; }

private:
    const std::string& b_;
    size_t i_;
    size_t end_;
};

std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string EncodeStore(const StoreGeneration& g) {
    std::string body;
    for (const auto& [key, value] : g.entries) {
        const bool isInt = std::holds_alternative<int32_t>(value);
        body += static_cast<char>(isInt ? kInt : kText);
        Put(body, key.size(), 4);
        body += key;
        if (isInt) {
            Put(body, static_cast<uint32_t>(std::get<int32_t>(value)), 4);
        } else {
            const std::string& text = std::get<std::string>(value);
            Put(body, text.size(), 4);
            body += text;
        }
    }
    std::string out(kMagic, 4);
    Put(out, g.generation, 8);
    Put(out, g.entries.size(), 4);
    Put(out, body.size(), 4);
    out += body;
    // The CRC is computed before Put appends it, so it covers header and body but not itself. A
    // single entry "hp" = 100 has an 11-byte body (1 + 4 + 2 + 4), giving 20 + 11 + 4 = 35 bytes.
    Put(out, Crc32(out.data(), out.size()), 4);
    return out;
}

std::optional<StoreGeneration> DecodeStore(const std::string& bytes) {
    // This size check lets the header and trailer reads below ignore Get's result.
    if (bytes.size() < kHeaderSize + 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
    Reader header(bytes, 4, kHeaderSize);
    uint64_t generation = 0, count = 0, bodyLength = 0;
    header.Get(generation, 8);
    header.Get(count, 4);
    header.Get(bodyLength, 4);
    if (bytes.size() != kHeaderSize + bodyLength + 4) return std::nullopt;
    Reader trailer(bytes, bytes.size() - 4, bytes.size());
    uint64_t crc = 0;
    trailer.Get(crc, 4);
    if (crc != Crc32(bytes.data(), bytes.size() - 4)) return std::nullopt;

    StoreGeneration g;
    g.generation = generation;
    Reader body(bytes, kHeaderSize, kHeaderSize + bodyLength);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t kind = 0;
        std::string key;
        if (!body.Get(kind, 1) || !body.Text(key)) return std::nullopt;
        if (kind == kInt) {
            uint64_t v = 0;
            if (!body.Get(v, 4)) return std::nullopt;
            g.entries[key] = static_cast<int32_t>(static_cast<uint32_t>(v));
        } else if (kind == kText) {
            std::string text;
            if (!body.Text(text)) return std::nullopt;
            // A repeated key overwrites the earlier value, so the last one wins.
            g.entries[key] = std::move(text);
        } else {
            return std::nullopt;
        }
    }
    // Bytes left over after the counted entries mean count and body disagree.
    if (!body.AtEnd()) return std::nullopt;
    return g;
}

}  // namespace engine
