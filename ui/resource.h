// The resource-file container ("uc.u", "ue.u"): named entries, each with
// its CRC-32, written by ui/tools/uipack and read by LoadPanel.
//
//   "RDUI", u32 version (1), u32 entry count,
//   per entry: u32 name length, name bytes, u32 data length, u32 CRC-32,
//              data bytes
//
// All numbers little-endian.  Entries: "language" ("zh_CN" or "en"),
// "catalog.qm" (Chinese file only) and "panel1.ui" to "panel10.ui".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

inline constexpr char RESOURCE_MAGIC[4] = {'R', 'D', 'U', 'I'};
inline constexpr uint32_t RESOURCE_VERSION = 1;

// CRC-32 (IEEE 802.3, reflected, as zlib computes it), a byte at a time
// from a table: start-up checks the whole resource file, a quarter of a
// megabyte, before the first window.
inline constexpr std::array<uint32_t, 256> CRC32_TABLE = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        table[byte] = crc;
    }
    return table;
}();

inline uint32_t Crc32(const uint8_t *data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ CRC32_TABLE[(crc ^ data[i]) & 0xFFu];
    return ~crc;
}

// The entries of one resource file, by name.
struct ResourceFile {
    std::map<std::string, std::string> entries;  // intact entries
    std::set<std::string> damaged;               // entries whose CRC fails
};

// Reads and checks the container at `path`.  Returns false (and leaves
// `out` empty) when the file is missing, is no regular file (it is opened
// without waiting, so a FIFO cannot hold the reader up), cannot be read, is
// not a resource file, is cut short or has trailing bytes; `problem`, when
// given, then says which in a few words ("missing", "not a regular file",
// "cut short (entry 3 of 11 incomplete)"), and is emptied on success.  An
// entry whose CRC does not match is left out of `entries` and named in
// `damaged`, so that the intact panels of a file still load and the damaged
// one fails.
bool ReadResourceFile(const std::string &path, ResourceFile *out, std::string *problem = nullptr);

// Writes a container with `entries` in the given order to `path` (through
// a temporary file, so a failed write leaves no half file).  Returns false
// when the file cannot be written.
bool WriteResourceFile(const std::string &path,
                       const std::vector<std::pair<std::string, std::string>> &entries);
