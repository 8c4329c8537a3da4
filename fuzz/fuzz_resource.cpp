// A resource file of any content, loaded panel by panel as start-up and the
// language switch load one: the container reader, then, for a container
// that checks, the form loader with the panels' own widgets, the control
// table check and, in a Chinese file, the translation loader of its
// catalog.
//
// The custom mutator keeps the container's CRC-32s valid: it takes the
// input apart into its entries, mutates the data of one of them (or, now
// and then, its name or the count) and writes the container again with the
// right checksum for every entry, so the mutations reach the form and
// catalog loaders instead of stopping at a failed checksum.  One mutation
// in sixteen works on the raw bytes instead, so a bad magic, length or
// checksum is tried too.  Seeds: the build's own uc.u and ue.u and small
// containers of one airframe form (fuzz/CMakeLists.txt makes them).
//
// Every LoadPanel result must be a handle or one of the failures it names;
// a loaded panel is shown, hidden and discarded again, and every control of
// it read, which builds the pages that were left for later.
#include "fuzz/fuzz_support.h"
#include "ui/panels.h"
#include "ui/resource.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

uint32_t GetLe32(const uint8_t *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutLe32(std::string *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(char(value >> (8 * i)));
}

// The entries of a container, in file order, whatever their checksums say;
// false when the bytes are no container.
bool Split(const uint8_t *data, size_t size, Entries *entries)
{
    if (size < 12 || std::memcmp(data, RESOURCE_MAGIC, 4) != 0)
        return false;
    const uint32_t count = GetLe32(data + 8);
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 4)
            return false;
        const uint32_t nameLength = GetLe32(data + at);
        at += 4;
        if (size - at < size_t(nameLength) + 8)
            return false;
        std::string name(reinterpret_cast<const char *>(data + at), nameLength);
        at += nameLength;
        const uint32_t dataLength = GetLe32(data + at);
        at += 8;  // the length and the checksum, which Join writes anew
        if (size - at < dataLength)
            return false;
        entries->emplace_back(std::move(name),
                              std::string(reinterpret_cast<const char *>(data + at), dataLength));
        at += dataLength;
    }
    return at == size;
}

// The container of `entries`, every checksum right.
std::string Join(const Entries &entries)
{
    std::string out(RESOURCE_MAGIC, 4);
    PutLe32(&out, RESOURCE_VERSION);
    PutLe32(&out, uint32_t(entries.size()));
    for (const auto &[name, data] : entries) {
        PutLe32(&out, uint32_t(name.size()));
        out += name;
        PutLe32(&out, uint32_t(data.size()));
        PutLe32(&out, Crc32(reinterpret_cast<const uint8_t *>(data.data()), data.size()));
        out += data;
    }
    return out;
}

// Mutates `text` in place with libFuzzer's own mutations, up to `most` bytes.
void MutateText(std::string *text, size_t most)
{
    most = std::max(most, text->size());
    std::vector<uint8_t> bytes(text->begin(), text->end());
    bytes.resize(std::max(most, bytes.size()) + 1);
    const size_t n = LLVMFuzzerMutate(bytes.data(), text->size(), most);
    text->assign(reinterpret_cast<const char *>(bytes.data()), n);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize,
                                          unsigned int seed)
{
    std::minstd_rand random(seed);
    Entries entries;
    if (random() % 16 == 0 || !Split(data, size, &entries) || entries.empty())
        return LLVMFuzzerMutate(data, size, maxSize);

    auto &[name, bytes] = entries[random() % entries.size()];
    switch (random() % 16) {
    case 0:
        MutateText(&name, name.size() + 8);
        break;
    case 1:
        entries.erase(entries.begin() + long(random() % entries.size()));
        break;
    default: {
        // The container's other bytes stay; the entry may grow into the rest.
        const size_t others = size - std::min(size, bytes.size());
        MutateText(&bytes, maxSize > others ? maxSize - others : bytes.size());
        break;
    }
    }
    const std::string out = Join(entries);
    if (out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStartProgram();
    // Two names in turn: the loader keeps the file it read last while its
    // size and time stay, and two inputs can share both.
    static int turn = 0;
    turn ^= 1;
    const std::string path = FuzzScratchDir() + (turn ? "/fuzz-a.u" : "/fuzz-b.u");
    FuzzWriteFile(path, data, size);
    for (int resource = 1; resource <= RESOURCE_COUNT; ++resource) {
        const int panel = LoadPanel(0, path.c_str(), resource);
        if (panel > 0) {
            if (DisplayPanel(panel) != 0 || HidePanel(panel) != 0)
                std::abort();  // a loaded panel that cannot be used
            // Its pages are built as their controls are read: each one the
            // load took must build.
            for (int i = 0; i < ControlTableSize; ++i) {
                const ControlEntry &entry = ControlTable[i];
                if (entry.resource != resource)
                    continue;
                int owner = panel, visible = 0;
                if (entry.place == PLACE_PAGE &&
                    GetPanelHandleFromTabPage(panel, entry.tab, entry.page, &owner) != 0)
                    std::abort();
                if (GetCtrlAttribute(owner, entry.id, ATTR_VISIBLE, &visible) != 0)
                    std::abort();  // a part that the load took, but that cannot be built
            }
            if (DiscardPanel(panel) != 0)
                std::abort();
            continue;
        }
        switch (panel) {
        case UI_ERR_FILE:
        case UI_ERR_RESOURCE:
        case UI_ERR_FORM:
        case UI_ERR_CONTROL_MISSING:
        case UI_ERR_CALLBACK:
            break;
        default:
            std::fprintf(stderr, "rotordesk fuzz: LoadPanel returned %d\n", panel);
            std::abort();
        }
    }
    return 0;
}
