// The on-disk form of the key-value store: one generation of every key, checksummed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

using StoreValue = std::variant<int32_t, std::string>;
using StoreEntries = std::map<std::string, StoreValue, std::less<>>;

struct StoreGeneration {
    uint64_t generation = 0;
    StoreEntries entries;
};

// Layout, little-endian: "KVS1", u64 generation, u32 entry count, u32 body length, the body, then a CRC-32
// of everything before it. Each entry: u8 kind (1 int, 2 text), u32 key length, key, then an i32 or a
// u32 length and the text.
std::string EncodeStore(const StoreGeneration& g);
// Empty when the bytes are not one whole, intact generation (truncated, empty, garbage, bad checksum).
std::optional<StoreGeneration> DecodeStore(const std::string& bytes);

uint32_t Crc32(const void* data, size_t size);

}  // namespace engine
