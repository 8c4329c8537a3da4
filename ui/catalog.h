// The Chinese catalog of a resource file ("catalog.qm", as lrelease writes
// it), read without trusting it: a resource file is input like any other,
// and a catalog whose checksum is right may still be damaged or made up.
//
//   16-byte magic, then sections: u8 tag, u32 length (big-endian), data.
//   Tags: 0x42 hashes, 0x69 messages, 0xA7 language, 0x2F contexts,
//   0x88 numerus rules, 0x96 dependencies; every other tag is refused.
//   The messages section is a run of records, each a list of items ended
//   by the end tag 0x01: 0x03 translation (u32 length, UTF-16BE, 0xFFFFFFFF
//   for none), 0x06 source text, 0x07 context, 0x08 comment (u32 length,
//   bytes each), 0x05 obsolete (no data), 0x02/0x04 old 16-bit source text
//   and context (u32 length, data).
//
// The hash table only speeds up a lookup; the messages are read in order
// instead, so no offset stored in the file is ever followed.
#pragma once

#include <map>
#include <string>
#include <tuple>

// (context, source text, comment) -> translation, UTF-16.
using CatalogKey = std::tuple<std::string, std::string, std::string>;
using Catalog = std::map<CatalogKey, std::u16string>;

// Reads the catalog in `qm` into `out`.  Returns false (and leaves `out`
// empty) when the magic is wrong, a section or item runs past its end, a
// tag is unknown, a translation has an odd length or the messages do not
// end with a whole record.  A record without a translation adds nothing;
// of several translations (plural forms) the first counts.
bool ReadCatalog(const std::string &qm, Catalog *out);

// The translation of `source` in `context`: with `comment` if the catalog
// has one for it, otherwise without a comment; nullptr when none.
const std::u16string *LookUpCatalog(const Catalog &catalog, const std::string &context,
                                    const std::string &source, const std::string &comment);
