// Reading the resource-file container; see resource.h.
#include "ui/resource.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Cursor over the file's bytes that never reads past the end.
struct Reader {
    const std::vector<uint8_t> &bytes;
    size_t at = 0;

    bool U32(uint32_t *value)
    {
        if (bytes.size() - at < 4)
            return false;
        *value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                 uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    bool Bytes(uint32_t count, std::string *value)
    {
        if (bytes.size() - at < count)
            return false;
        value->assign(reinterpret_cast<const char *>(bytes.data() + at), count);
        at += count;
        return true;
    }
};

// A resource file is a few hundred kilobytes; anything far larger is not one.
constexpr size_t MAX_RESOURCE_FILE = 64u << 20;
constexpr uint32_t MAX_ENTRIES = 64;

}  // namespace

bool ReadResourceFile(const std::string &path, ResourceFile *out)
{
    out->entries.clear();
    out->damaged.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> bytes;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 12 || size_t(size) > MAX_RESOURCE_FILE)
        return false;
    in.seekg(0);
    bytes.resize(size_t(size));
    if (!in.read(reinterpret_cast<char *>(bytes.data()), size))
        return false;

    if (std::memcmp(bytes.data(), RESOURCE_MAGIC, 4) != 0)
        return false;
    Reader reader{bytes, 4};
    uint32_t version = 0, count = 0;
    if (!reader.U32(&version) || version != RESOURCE_VERSION ||
        !reader.U32(&count) || count > MAX_ENTRIES)
        return false;

    std::map<std::string, std::string> entries;
    std::set<std::string> damaged;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0, dataLength = 0, crc = 0;
        std::string name, data;
        if (!reader.U32(&nameLength) || !reader.Bytes(nameLength, &name) ||
            !reader.U32(&dataLength) || !reader.U32(&crc) ||
            !reader.Bytes(dataLength, &data))
            return false;
        if (Crc32(reinterpret_cast<const uint8_t *>(data.data()), data.size()) != crc)
            damaged.insert(name);
        else
            entries[name] = std::move(data);
    }
    if (reader.at != bytes.size())
        return false;
    out->entries = std::move(entries);
    out->damaged = std::move(damaged);
    return true;
}

namespace {

void PutU32(std::string *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteResourceFile(const std::string &path,
                       const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string out(RESOURCE_MAGIC, 4);
    PutU32(&out, RESOURCE_VERSION);
    PutU32(&out, uint32_t(entries.size()));
    for (const auto &[name, data] : entries) {
        PutU32(&out, uint32_t(name.size()));
        out.append(name);
        PutU32(&out, uint32_t(data.size()));
        PutU32(&out, Crc32(reinterpret_cast<const uint8_t *>(data.data()), data.size()));
        out.append(data);
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
