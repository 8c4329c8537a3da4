// A settings file of any content and length, loaded with LOAD_BUTTON: the
// file dialog is answered with a scratch file that holds the input.  The
// loaded values then go out in a configuration write, as the operator's
// next press of WRITE_BUTTON would send them.
//
// Aborts (a finding) when the load does not reach the file through its
// dialog, when a complete file does not become Para byte for byte (its two
// 16-bit selections brought into the write's 8-bit field) or shows any
// message but the one naming values brought into their range, or when a
// short one changes Para or shows anything but its one message.
//
// Round trip: a complete file loaded and saved again gives the same 272
// bytes apart from what the save recomputes (the format mark, the spare
// values, the second and third attitude gain, a selection of 0, the mixer
// rows of the airframe type, the gimbal constant) and from the values the
// pages show, which the load brings onto their fields' range and steps.  A
// file the tool wrote, loaded and saved again, gives exactly its 272 bytes
// back, values included.
#include "app/messages.h"
#include "app/shell.h"
#include "files/para.h"
#include "fuzz/fuzz_support.h"
#include "link/byteorder.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Fail(const char *what)
{
    std::fprintf(stderr, "rotordesk fuzz: %s\n", what);
    std::abort();
}

// One message, the one naming the values a load brought into their range.
bool BroughtIntoRange(const std::vector<UiTestPopup> &popups)
{
    const std::string text = MessageTable[MSG_SETTINGS_BROUGHT_INTO_RANGE].englishText;
    return popups.size() == 1 && popups[0].text.rfind(text + "\n", 0) == 0;
}

std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::vector<uint8_t> bytes(SETTINGS_RECORD_SIZE + 1);
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

// LOAD_BUTTON with `from`, then SAVE_BUTTON into `to` (a new file); the
// saved bytes.  The load may name values it brought into their range when
// `mayBringIntoRange`; nothing else may show a message.
std::vector<uint8_t> LoadAndSave(const std::string &from, const std::string &to,
                                 bool mayBringIntoRange)
{
    std::remove(to.c_str());
    UiTestClearFileDialogs();
    UiTestClearPopups();
    UiTestAnswerNextFileDialog(from);
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    UiTestAnswerNextFileDialog(to);
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    if (!UiTestPopups().empty() && !(mayBringIntoRange && BroughtIntoRange(UiTestPopups())))
        Fail("a load and save of a complete file brought a message");
    std::vector<uint8_t> saved = ReadFile(to);
    if (saved.size() != SETTINGS_RECORD_SIZE)
        Fail("a save did not write 272 bytes into a new file");
    return saved;
}

void PutF32(uint8_t *at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(at, bits);
}

// The file as a load keeps it in Para: the failsafe (74) and airframe (96)
// selections brought into the write's 8-bit field, their high bytes 0.
void AsLoaded(uint8_t record[SETTINGS_RECORD_SIZE])
{
    record[75] = 0;
    record[97] = 0;
}

void CheckRoundTrip(const uint8_t *file, const std::vector<uint8_t> &saved)
{
    // The values the pages show: low and landing voltage, the attitude gain
    // (three elements), height and GPS gain, the byte setting, the
    // velocities, settings B and A, the gimbal gains.
    static const int VALUE_BYTES[][2] = {{4, 8}, {40, 12}, {52, 8}, {76, 2}, {80, 16}, {228, 8}};
    uint8_t expected[SETTINGS_RECORD_SIZE];
    std::memcpy(expected, file, sizeof expected);
    AsLoaded(expected);
    bool compare[SETTINGS_RECORD_SIZE];
    for (bool &c : compare)
        c = true;

    // What the save recomputes.
    expected[0] = SETTINGS_FORMAT_MARK;
    std::memset(expected + 12, 0, 28);
    if (expected[60] == 0)
        expected[60] = 2;
    if (GetU16(expected + 74) == 0)
        PutU16(expected + 74, 1);
    if (GetU16(expected + 96) == 0)
        PutU16(expected + 96, 1);
    SettingsRecord mixed;
    DecodeSettingsRecord(expected, &mixed);
    FillMixerRows(&mixed, GetU16(expected + 96));
    EncodeSettingsRecord(mixed, expected);
    PutF32(expected + 236, 1.0f);

    for (const auto &[offset, length] : VALUE_BYTES)
        for (int i = offset; i < offset + length; ++i)
            compare[i] = false;
    for (int i = 0; i < SETTINGS_RECORD_SIZE; ++i)
        if (compare[i] && saved[i] != expected[i]) {
            std::fprintf(stderr, "rotordesk fuzz: saved byte %d is %02X, expected %02X\n", i,
                         saved[i], expected[i]);
            Fail("a load and save did not give the file's bytes back");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStartProgram();
    FuzzConnect();
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    static const std::string path = FuzzScratchDir() + "/settings.cfg";
    FuzzWriteFile(path, data, size);
    uint8_t before[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, before);

    // Every input starts with no dialog recorded and one answer waiting, so
    // the recorder holds one dialog at most however long the run.
    UiTestClearFileDialogs();
    UiTestClearPopups();
    UiTestAnswerNextFileDialog(path);
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    if (UiTestFileDialogs().size() != 1)
        Fail("LOAD_BUTTON did not open exactly one file dialog");

    uint8_t after[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, after);
    if (size >= SETTINGS_RECORD_SIZE) {
        if (!UiTestPopups().empty() && !BroughtIntoRange(UiTestPopups()))
            Fail("a complete settings file brought a message other than the range message");
        uint8_t loaded[SETTINGS_RECORD_SIZE];
        std::memcpy(loaded, data, sizeof loaded);
        AsLoaded(loaded);
        if (std::memcmp(after, loaded, SETTINGS_RECORD_SIZE) != 0)
            Fail("a complete settings file did not become Para byte for byte");
    } else {
        if (UiTestPopups().size() != 1)
            Fail("a short settings file did not bring exactly one message");
        if (std::memcmp(after, before, SETTINGS_RECORD_SIZE) != 0)
            Fail("a short settings file changed Para");
    }

    if (size >= SETTINGS_RECORD_SIZE) {
        static const std::string once = FuzzScratchDir() + "/saved-once.cfg";
        static const std::string twice = FuzzScratchDir() + "/saved-twice.cfg";
        const std::vector<uint8_t> saved = LoadAndSave(path, once, true);
        CheckRoundTrip(data, saved);
        const std::vector<uint8_t> again = LoadAndSave(once, twice, false);
        for (size_t i = 0; i < saved.size(); ++i)
            if (again[i] != saved[i]) {
                std::fprintf(stderr, "rotordesk fuzz: byte %zu was saved as %02X, then as %02X\n", i,
                             saved[i], again[i]);
                Fail("a file the tool saved, loaded and saved again, changed");
            }
    }

    UiTestClick(MAIN_PANEL, WRITE_BUTTON);
    FuzzDrainInput();
    UiTestClearPopups();
    return 0;
}
