// A settings file of any content and length, loaded with LOAD_BUTTON: the
// file dialog is answered with a scratch file that holds the input.  The
// loaded values then go out in a configuration write, as the operator's
// next press of WRITE_BUTTON would send them.
//
// Aborts (a finding) when the load does not reach the file through its
// dialog, when a complete file does not become Para byte for byte, or when
// a short one changes Para or shows anything but its one message.
//
// Round trip: a complete file loaded and saved again gives the same 272
// bytes apart from what the save recomputes (the format mark, the spare
// values, the second and third attitude gain, a selection of 0, the mixer
// rows of the airframe type, the gimbal constant) and from values the
// pages cannot hold (beyond a numeric's limits, not a number); a voltage
// comes back within single-precision rounding, since the page shows a
// tenth of it.  A second load and save of the saved file gives its bytes
// exactly: whatever the pages hold, they hold it stably.
#include "app/shell.h"
#include "files/para.h"
#include "fuzz/fuzz_support.h"
#include "link/byteorder.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <cmath>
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
// saved bytes.  Neither may show a message.
std::vector<uint8_t> LoadAndSave(const std::string &from, const std::string &to)
{
    std::remove(to.c_str());
    UiTestClearFileDialogs();
    UiTestAnswerNextFileDialog(from);
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    UiTestAnswerNextFileDialog(to);
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    if (!UiTestPopups().empty())
        Fail("a load and save of a complete file brought a message");
    std::vector<uint8_t> saved = ReadFile(to);
    if (saved.size() != SETTINGS_RECORD_SIZE)
        Fail("a save did not write 272 bytes into a new file");
    return saved;
}

float F32(const uint8_t *at)
{
    const uint32_t bits = GetU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutF32(uint8_t *at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(at, bits);
}

// Whether the numeric can hold `value` as it is.
bool Holds(int page, int control, double value)
{
    double low = 0, high = 0;
    GetCtrlAttribute(page, control, ATTR_MIN_VALUE, &low);
    GetCtrlAttribute(page, control, ATTR_MAX_VALUE, &high);
    return value >= low && value <= high;
}

// The numeric fields of the file: offset, width, control, and 10 for the
// voltages that the page shows in volts.
struct ValueField {
    int offset;
    int width;  // 4: f32, 2: u16
    int page;
    int control;
    int tenths;
};

void CheckRoundTrip(const uint8_t *file, const std::vector<uint8_t> &saved)
{
    const ValueField FIELDS[] = {
        {4, 4, BASIC_PAGE, BASIC_LOW_VOLTAGE, 10},  {8, 4, BASIC_PAGE, BASIC_LANDING_VOLTAGE, 10},
        {40, 4, GAIN_PAGE, GAIN_ATTITUDE, 1},      {52, 4, GAIN_PAGE, GAIN_HEIGHT, 1},
        {56, 4, GAIN_PAGE, GAIN_GPS, 1},           {76, 2, BASIC_PAGE, BASIC_BYTE_SETTING, 1},
        {80, 4, GAIN_PAGE, GAIN_LEVEL_VELOCITY, 1}, {84, 4, GAIN_PAGE, GAIN_VERTICAL_VELOCITY, 1},
        {88, 4, GAIN_PAGE, GAIN_SETTING_B, 1},     {92, 4, GAIN_PAGE, GAIN_SETTING_A, 1},
        {228, 4, GAIN_PAGE, GAIN_GIMBAL_ROLL, 1},  {232, 4, GAIN_PAGE, GAIN_GIMBAL_PITCH, 1},
    };
    uint8_t expected[SETTINGS_RECORD_SIZE];
    std::memcpy(expected, file, sizeof expected);
    bool compare[SETTINGS_RECORD_SIZE];
    for (bool &c : compare)
        c = true;

    // What the save recomputes.
    expected[0] = SETTINGS_FORMAT_MARK;
    std::memset(expected + 12, 0, 28);
    std::memcpy(expected + 44, expected + 40, 4);
    std::memcpy(expected + 48, expected + 40, 4);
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

    for (const ValueField &field : FIELDS) {
        const double value = field.width == 2 ? double(GetU16(file + field.offset))
                                              : double(F32(file + field.offset)) / field.tenths;
        const bool held = !std::isnan(value) && Holds(field.page, field.control, value);
        for (int i = 0; i < field.width; ++i)
            compare[field.offset + i] = held && field.tenths == 1;
        if (field.offset == 40)  // the copies follow element 0
            for (int i = 44; i < 52; ++i)
                compare[i] = held;
        if (held && field.tenths != 1) {
            // The page held a tenth of it in single precision: two roundings,
            // and below the normal range of single precision a tenth keeps
            // fewer bits.
            const float loaded = F32(file + field.offset);
            const float back = F32(saved.data() + field.offset);
            const double rounding = std::fabs(double(loaded)) * 0x1p-22 + 0x1p-145;
            if (!(std::fabs(double(back) - double(loaded)) <= rounding))
                Fail("a loaded voltage came back changed beyond single-precision rounding");
        }
    }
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
        if (!UiTestPopups().empty())
            Fail("a complete settings file brought a message");
        if (std::memcmp(after, data, SETTINGS_RECORD_SIZE) != 0)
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
        const std::vector<uint8_t> saved = LoadAndSave(path, once);
        CheckRoundTrip(data, saved);
        if (LoadAndSave(once, twice) != saved)
            Fail("a saved file loaded and saved again changed");
    }

    UiTestClick(MAIN_PANEL, WRITE_BUTTON);
    FuzzDrainInput();
    UiTestClearPopups();
    return 0;
}
