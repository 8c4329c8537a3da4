// Reading the resource-file container; see resource.h.
#include "ui/resource.h"

#include "ui/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// Cursor over the file's bytes that never reads past the end.
struct Reader {
    // Held by reference, so the vector must outlive the reader and stay unchanged while it is in
    // use.
    const std::vector<uint8_t> &bytes;
    size_t at = 0;

    bool U32(uint32_t *value)
    {
        // `at` never passes the size, so the subtraction cannot wrap. Comparing with what is left,
        // instead of adding to `at`, also keeps a huge length in `Bytes` from overflowing the
        // check.
        if (bytes.size() - at < 4)
            return false;
        *value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                 uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    // Takes `count` raw bytes, zero bytes included; a count of 0 succeeds and gives an empty
    // string. On failure neither `at` nor `*value` changes.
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

// All bytes of the regular file `path`, opened without waiting on it; false
// with *problem saying why when it is missing, no regular file, unreadable
// or too large to be a resource file.
bool ReadWholeFile(const std::string &path, std::vector<uint8_t> *bytes, std::string *problem)
{
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    // Tested before the general failure below, because errno only tells the reason for
    // REGULAR_FILE_NOT_OPENED.
    if (fd == REGULAR_FILE_NOT_REGULAR) {
        *problem = "not a regular file";
        return false;
    }
    if (fd < 0) {
        *problem = errno == ENOENT ? "missing" : std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    bool good = true;
    // A read may return less than a chunk, so only a result of 0 ends the file. Errors leave
    // through `break` so that the descriptor is closed in one place.
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *problem = std::strerror(errno);
            good = false;
            break;
        }
        if (n == 0)
            break;
        // Checked before the insert, so `bytes` never grows past the limit; a file of exactly 64
        // MiB still passes.
        if (bytes->size() + size_t(n) > MAX_RESOURCE_FILE) {
            *problem = "too large to be a resource file";
            good = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    close(fd);
    return good;
}

}  // namespace

bool ReadResourceFile(const std::string &path, ResourceFile *out, std::string *problem)
{
    out->entries.clear();
    out->damaged.clear();
    // Stands in for a null `problem`, so that the code below can write to it without asking.
    std::string ignored;
    if (problem == nullptr)
        problem = &ignored;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, problem))
        return false;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), RESOURCE_MAGIC, 4) != 0) {
        *problem = "not a resource file";
        return false;
    }
    // Starts behind the four magic bytes. The check for 12 bytes above covers the version and the
    // count too, so both can be read.
    Reader reader{bytes, 4};
    uint32_t version = 0, count = 0;
    if (!reader.U32(&version) || version != RESOURCE_VERSION) {
        *problem = "resource file of version " + std::to_string(version) + ", not " +
                   std::to_string(RESOURCE_VERSION);
        return false;
    }
    if (!reader.U32(&count) || count > MAX_ENTRIES) {
        *problem = "damaged (" + std::to_string(count) + " entries)";
        return false;
    }

    // Filled apart from `out`, which therefore stays empty when a later entry turns out to be cut
    // short.
    std::map<std::string, std::string> entries;
    std::set<std::string> damaged;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0, dataLength = 0, crc = 0;
        std::string name, data;
        if (!reader.U32(&nameLength) || !reader.Bytes(nameLength, &name) ||
            !reader.U32(&dataLength) || !reader.U32(&crc) ||
            !reader.Bytes(dataLength, &data)) {
            *problem = "cut short (entry " + std::to_string(i + 1) + " of " +
                       std::to_string(count) + " incomplete)";
            return false;
        }
        // The lengths were sound, so a wrong CRC costs this entry alone and reading goes on with
        // the next. Of two intact entries with one name the later stays.
        if (Crc32(reinterpret_cast<const uint8_t *>(data.data()), data.size()) != crc)
            damaged.insert(name);
        else
            entries[name] = std::move(data);
    }
    if (reader.at != bytes.size()) {
        *problem = "damaged (" + std::to_string(bytes.size() - reader.at) +
                   " bytes after the last entry)";
        return false;
    }
    out->entries = std::move(entries);
    out->damaged = std::move(damaged);
    problem->clear();
    return true;
}

namespace {

// Lowest byte first, as `Reader::U32` takes it: 11 becomes 0B 00 00 00.
void PutU32(std::string *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteResourceFile(const std::string &path,
                       const std::vector<std::pair<std::string, std::string>> &entries)
{
    // The length is given because RESOURCE_MAGIC has no terminating zero.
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
    // Beside the target, hence in the same directory, so that the rename can replace the old file
    // in one step.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.data(), std::streamsize(out.size()));
        // Flushing brings out a write error before the rename; a failed open or write shows here
        // too, as the stream keeps its error state. The block's end then closes the file.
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
