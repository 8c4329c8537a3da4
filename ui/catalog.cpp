// Reading the resource files' Chinese catalog; see catalog.h.
#include "ui/catalog.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char CATALOG_MAGIC[16] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                             0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};

// Section and item tags are read at different levels, sections by ReadCatalog and items by
// ReadMessages, so the two sets of values never meet in one switch.
enum : uint8_t {
    SECTION_CONTEXTS = 0x2F,
    SECTION_HASHES = 0x42,
    SECTION_MESSAGES = 0x69,
    SECTION_NUMERUS_RULES = 0x88,
    SECTION_DEPENDENCIES = 0x96,
    SECTION_LANGUAGE = 0xA7,
    ITEM_END = 1,
    ITEM_SOURCE_TEXT_16 = 2,
    ITEM_TRANSLATION = 3,
    ITEM_CONTEXT_16 = 4,
    ITEM_OBSOLETE_1 = 5,
    ITEM_SOURCE_TEXT = 6,
    ITEM_CONTEXT = 7,
    ITEM_COMMENT = 8,
};

constexpr uint32_t NO_TRANSLATION = 0xFFFFFFFFu;

// Cursor over bytes that never reads past `end`.
struct Cursor {
    const unsigned char *at;
    const unsigned char *end;

    // Relies on `at` never passing `end`: a negative difference would turn into a huge size and
    // defeat the checks below.
    size_t Left() const { return size_t(end - at); }
    bool U8(uint8_t *value)
    {
        if (Left() < 1)
            return false;
        *value = *at++;
        return true;
    }
    bool U32(uint32_t *value)
    {
        if (Left() < 4)
            return false;
        *value = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
        at += 4;
        return true;
    }
    // Compares the length with what is left instead of advancing first, so a huge length cannot
    // carry the pointer past the end. `data` points into the caller's buffer and copies nothing.
    bool Take(uint32_t length, const unsigned char **data)
    {
        if (Left() < length)
            return false;
        *data = at;
        at += length;
        return true;
    }
};

// Gathers the items of one record in local strings and stores them at its end tag. On failure
// `catalog` may already hold earlier records, which is why ReadCatalog passes a local one.
bool ReadMessages(Cursor messages, Catalog *catalog)
{
    std::string context, source, comment;
    std::u16string translation;
    bool translated = false;
    while (messages.Left() > 0) {
        uint8_t item = 0;
        messages.U8(&item);
        if (item == ITEM_END) {
            // emplace keeps an entry already there, so of two records with the same key the first
            // wins, even across messages sections.
            if (translated)
                catalog->emplace(CatalogKey{context, source, comment}, translation);
            context.clear();
            source.clear();
            comment.clear();
            translation.clear();
            translated = false;
            continue;
        }
        // Must come before the length is read: this item has none, and the next item's bytes would
        // be taken for it.
        if (item == ITEM_OBSOLETE_1)
            continue;
        uint32_t length = 0;
        if (!messages.U32(&length))
            return false;
        // Here the length is only a marker with no data after it; Take would treat it as a real
        // size.
        if (item == ITEM_TRANSLATION && length == NO_TRANSLATION)
            continue;
        const unsigned char *data = nullptr;
        if (!messages.Take(length, &data))
            return false;
        switch (item) {
        case ITEM_TRANSLATION:
            if (length % 2 != 0)
                return false;
            // The flag, not an empty string, marks a translation as seen, so a first translation
            // of length 0 still counts.
            if (!translated) {
                translation.clear();
                // High byte first: 4E 2D becomes 0x4E2D. The even length keeps `i + 1` inside the
                // data.
                for (uint32_t i = 0; i < length; i += 2)
                    translation.push_back(char16_t(data[i] << 8 | data[i + 1]));
                translated = true;
            }
            break;
        case ITEM_SOURCE_TEXT:
            source.assign(reinterpret_cast<const char *>(data), length);
            break;
        case ITEM_CONTEXT:
            context.assign(reinterpret_cast<const char *>(data), length);
            break;
        case ITEM_COMMENT:
            comment.assign(reinterpret_cast<const char *>(data), length);
            break;
        case ITEM_SOURCE_TEXT_16:
        case ITEM_CONTEXT_16:
            break;  // superseded by the 8-bit items lrelease writes as well
        default:
            return false;
        }
    }
    // Every record ends with its end tag.
    return source.empty() && context.empty() && comment.empty() && !translated;
}

}  // namespace

bool ReadCatalog(const std::string &qm, Catalog *out)
{
    out->clear();
    const auto *bytes = reinterpret_cast<const unsigned char *>(qm.data());
    if (qm.size() < sizeof CATALOG_MAGIC || std::memcmp(bytes, CATALOG_MAGIC, sizeof CATALOG_MAGIC) != 0)
        return false;
    Cursor file{bytes + sizeof CATALOG_MAGIC, bytes + qm.size()};
    // Filled apart from `out`, which receives it only once the whole file has been read.
    Catalog catalog;
    while (file.Left() > 0) {
        uint8_t tag = 0;
        uint32_t length = 0;
        const unsigned char *data = nullptr;
        if (!file.U8(&tag) || !file.U32(&length) || !file.Take(length, &data))
            return false;
        switch (tag) {
        case SECTION_MESSAGES:
            if (!ReadMessages(Cursor{data, data + length}, &catalog))
                return false;
            break;
        // Take has already stepped over their data, so nothing in them is checked.
        case SECTION_CONTEXTS:
        case SECTION_HASHES:
        case SECTION_NUMERUS_RULES:
        case SECTION_DEPENDENCIES:
        case SECTION_LANGUAGE:
            break;
        default:
            return false;
        }
    }
    *out = std::move(catalog);
    return true;
}

// The result points into `catalog` and holds only as long as that entry does; reading into the
// same catalog again ends it.
const std::u16string *LookUpCatalog(const Catalog &catalog, const std::string &context,
                                    const std::string &source, const std::string &comment)
{
    auto found = catalog.find(CatalogKey{context, source, comment});
    if (found == catalog.end() && !comment.empty())
        found = catalog.find(CatalogKey{context, source, std::string()});
    return found == catalog.end() ? nullptr : &found->second;
}
