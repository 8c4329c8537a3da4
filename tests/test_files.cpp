// Settings files: the 272-byte record, saving the pages to a file and
// loading them back, and the faults a file can bring.
#include "app/callbacks.h"
#include "app/shell.h"
#include "files/para.h"
#include "files/settings_file.h"
#include "params/config.h"
#include "params/selectors.h"
#include "link/connect.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes of 32-bit integers, for the mixer rows.
Bytes Int32s(std::initializer_list<int32_t> values)
{
    Bytes bytes;
    // The cast to uint32_t comes before the shift, so a negative value is taken as its two's
    // complement pattern: -27 is 0xFFFFFFE5 and gives E5 FF FF FF.
    for (int32_t value : values)
        for (int n = 0; n < 4; ++n)
            bytes.push_back(uint8_t(uint32_t(value) >> (8 * n)));
    return bytes;
}

// A range that runs past the end gives an empty result instead of reading outside the vector.
// Compared with a non-empty expectation, that shows up as a failed check, so a file that is too
// short fails the test without crashing it.
Bytes Slice(const Bytes &bytes, size_t offset, size_t size)
{
    if (offset + size > bytes.size())
        return {};
    return Bytes(bytes.begin() + long(offset), bytes.begin() + long(offset + size));
}

// Overwrites in place and does not grow the vector. The caller must have sized it to hold offset
// plus the part, since nothing is checked here.
void Place(Bytes *bytes, size_t offset, const Bytes &part)
{
    std::copy(part.begin(), part.end(), bytes->begin() + long(offset));
}

// Tests compare records through their encoded bytes, so reserved and spare bytes count in the
// comparison just as the named fields do.
Bytes Encoded(const SettingsRecord &record)
{
    Bytes bytes(SETTINGS_RECORD_SIZE);
    EncodeSettingsRecord(record, bytes.data());
    return bytes;
}

// ---------------------------------------------------------------------------
// The record's encoding

// One distinct value in every field and reserved byte, and where it lies.
struct FieldCase {
    // Only a label, printed when a check fails.
    const char *field;
    size_t offset;
    // Serves as the expected content and, through its size, as the length of the range to compare.
    Bytes bytes;
};

// Must be kept in step with DISTINCT_FIELDS, which holds the same values as bytes. Elements not
// set here, such as spareFloats[1] to [5], stay zero, and the whole-record comparison expects
// zeros at their offsets.
SettingsRecord DistinctRecord()
{
    SettingsRecord r{};
    r.formatMark = 20;
    r.reserved0[0] = 0xA1, r.reserved0[1] = 0xA2, r.reserved0[2] = 0xA3;
    r.lowVoltage = 105.0f;
    r.landingVoltage = 109.1f;
    // The first and last of the seven spare floats mark both ends of the array: index 6 lies at 12
    // + 6 * 4 = 36, and the next field starts at 40.
    r.spareFloats[0] = 1.0f;
    r.spareFloats[6] = -2.0f;
    r.attitudeGain[0] = 0.5f, r.attitudeGain[1] = 1.5f, r.attitudeGain[2] = 2.5f;
    r.heightGain = 3.0f;
    r.gpsGain = 4.0f;
    r.receiverType = 3;
    for (int n = 0; n < 13; ++n)
        r.reserved1[n] = uint8_t(0xB0 + n);
    // The two bytes differ, so a swapped byte order would show: little-endian gives 02 01.
    r.failsafeMode = 0x0102;
    r.byteSetting = 0xBEEF;
    r.reserved2[0] = 0xC1, r.reserved2[1] = 0xC2;
    r.levelVelocity = 6.0f;
    r.verticalVelocity = -4.0f;
    r.gainSettingB = 8.0f;
    r.gainSettingA = -16.0f;
    r.airframeType = 0x0307;
    r.reserved3[0] = 0xD1, r.reserved3[1] = 0xD2;
    // Each mixer row is eight 32-bit integers, 32 bytes, and the rows start at 100, 132, 164 and
    // 196. One element is set per row, each at another index, so a wrong row start or stride
    // shows: pitchMix[3] lies at 132 + 3 * 4 = 144, rollMix[7] at 164 + 7 * 4 = 192.
    r.throttleMix[0] = 100;
    r.pitchMix[3] = -27;
    r.rollMix[7] = -100;
    r.yawMix[1] = 0x01020304;
    r.gimbalRollGain = 0.25f;
    r.gimbalPitchGain = -0.75f;
    r.gimbalSpare = 1.0f;
    // The record stores the information values in the order 2, 3, 4, 1, from offset 240 to 252.
    // The assignments follow that order.
    r.infoValue2 = 0x11223344;
    r.infoValue3 = -1;
    r.infoValue4 = 0x7F000001;
    r.infoValue1 = 0x0102;
    for (int n = 0; n < 16; ++n)
        r.reserved4[n] = uint8_t(0xE0 + n);
    return r;
}

// Offsets count from the start of the record. Floats are their IEEE single-precision bits, low
// byte first: 105.0 is 0x42D20000 and so reads 00 00 D2 42.
const FieldCase DISTINCT_FIELDS[] = {
    {"formatMark", 0, {0x14}},
    {"reserved 1..3", 1, {0xA1, 0xA2, 0xA3}},
    {"lowVoltage 105.0", 4, {0x00, 0x00, 0xD2, 0x42}},
    {"landingVoltage 109.1", 8, {0x33, 0x33, 0xDA, 0x42}},
    {"spareFloats[0]", 12, {0x00, 0x00, 0x80, 0x3F}},
    {"spareFloats[6]", 36, {0x00, 0x00, 0x00, 0xC0}},
    {"attitudeGain[0]", 40, {0x00, 0x00, 0x00, 0x3F}},
    {"attitudeGain[1]", 44, {0x00, 0x00, 0xC0, 0x3F}},
    {"attitudeGain[2]", 48, {0x00, 0x00, 0x20, 0x40}},
    {"heightGain", 52, {0x00, 0x00, 0x40, 0x40}},
    {"gpsGain", 56, {0x00, 0x00, 0x80, 0x40}},
    {"receiverType", 60, {0x03}},
    {"reserved 61..73", 61, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC}},
    {"failsafeMode", 74, {0x02, 0x01}},
    {"byteSetting", 76, {0xEF, 0xBE}},
    {"reserved 78..79", 78, {0xC1, 0xC2}},
    {"levelVelocity", 80, {0x00, 0x00, 0xC0, 0x40}},
    {"verticalVelocity", 84, {0x00, 0x00, 0x80, 0xC0}},
    {"gainSettingB", 88, {0x00, 0x00, 0x00, 0x41}},
    {"gainSettingA", 92, {0x00, 0x00, 0x80, 0xC1}},
    {"airframeType", 96, {0x07, 0x03}},
    {"reserved 98..99", 98, {0xD1, 0xD2}},
    {"throttleMix[0]", 100, {0x64, 0x00, 0x00, 0x00}},
    {"pitchMix[3]", 144, {0xE5, 0xFF, 0xFF, 0xFF}},
    {"rollMix[7]", 192, {0x9C, 0xFF, 0xFF, 0xFF}},
    {"yawMix[1]", 200, {0x04, 0x03, 0x02, 0x01}},
    {"gimbalRollGain", 228, {0x00, 0x00, 0x80, 0x3E}},
    {"gimbalPitchGain", 232, {0x00, 0x00, 0x40, 0xBF}},
    {"gimbalSpare", 236, {0x00, 0x00, 0x80, 0x3F}},
    {"infoValue2", 240, {0x44, 0x33, 0x22, 0x11}},
    {"infoValue3", 244, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"infoValue4", 248, {0x01, 0x00, 0x00, 0x7F}},
    {"infoValue1", 252, {0x02, 0x01, 0x00, 0x00}},
    {"reserved 256..271", 256, {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA,
                                0xEB, 0xEC, 0xED, 0xEE, 0xEF}},
};

// The loop over single fields names the one that is wrong. The comparison of the whole record then
// catches a stray byte written between or beyond the listed ranges.
TEST(SettingsRecord, EveryFieldLiesAtItsOffsetLittleEndian)
{
    Bytes expected(SETTINGS_RECORD_SIZE, 0);
    for (const FieldCase &c : DISTINCT_FIELDS)
        Place(&expected, c.offset, c.bytes);
    const Bytes bytes = Encoded(DistinctRecord());
    for (const FieldCase &c : DISTINCT_FIELDS)
        EXPECT_EQ(Slice(bytes, c.offset, c.bytes.size()), c.bytes) << c.field;
    EXPECT_EQ(bytes, expected);  // and nothing anywhere else
}

// Encoding the decoded record again must give the same bytes, which shows that decoding drops
// nothing. Two fields exchanged in both directions would survive that round trip, so some members
// are also checked by name.
TEST(SettingsRecord, DecodingTakesEveryByteBack)
{
    Bytes file(SETTINGS_RECORD_SIZE, 0);
    for (const FieldCase &c : DISTINCT_FIELDS)
        Place(&file, c.offset, c.bytes);
    SettingsRecord record{};
    DecodeSettingsRecord(file.data(), &record);
    EXPECT_EQ(Encoded(record), file);
    EXPECT_EQ(record.landingVoltage, 109.1f);
    // Bytes 02 01 at offset 74: 2 + 1 * 256 = 258.
    EXPECT_EQ(record.failsafeMode, 258);
    EXPECT_EQ(record.airframeType, 0x0307);
    EXPECT_EQ(record.pitchMix[3], -27);
    EXPECT_EQ(record.infoValue3, -1);
    EXPECT_EQ(record.infoValue1, 0x0102);
    EXPECT_EQ(record.reserved4[15], 0xEF);
}

// ---------------------------------------------------------------------------
// Saving and loading through the pages

// Every value a load puts into a control, and the selection buttons and the
// battery type, as the operator sees them.
struct PageState {
    // Filled by Pages() in a fixed order, so two snapshots can be compared element by element. The
    // comparison of the floats is exact.
    std::vector<float> numerics;
    std::vector<int> whole;  // info displays, 16 buttons, battery type
    bool operator==(const PageState &) const = default;
};

const int BASIC_NUMERICS[] = {BASIC_BYTE_SETTING, BASIC_LANDING_VOLTAGE, BASIC_LOW_VOLTAGE};
// Attitude has a single control here, although the record keeps three attitude gains.
const int GAIN_NUMERICS[] = {GAIN_ATTITUDE,       GAIN_HEIGHT,      GAIN_GPS,
                             GAIN_LEVEL_VELOCITY, GAIN_VERTICAL_VELOCITY, GAIN_GIMBAL_ROLL,
                             GAIN_GIMBAL_PITCH,   GAIN_SETTING_A,   GAIN_SETTING_B};
const int INFO_DISPLAYS[] = {GAIN_INFO_1, GAIN_INFO_2, GAIN_INFO_3, GAIN_INFO_4};

// Starts from -1, which is neither lit nor unlit, so a read that stored nothing could not pass for
// an unlit button. Pages() reads the battery type through it as well.
int Button(int control)
{
    int value = -1;
    GetCtrlVal(BASIC_PAGE, control, &value);
    return value;
}

float Numeric(int page, int control)
{
    float value = -12345.0f;
    GetCtrlVal(page, control, &value);
    return value;
}

int Info(int control)
{
    int value = -12345;
    GetCtrlVal(GAIN_PAGE, control, &value);
    return value;
}

// A snapshot to take before an action and compare afterwards, for tests that expect the pages to
// stay as they were.
PageState Pages()
{
    PageState state;
    for (int control : BASIC_NUMERICS)
        state.numerics.push_back(Numeric(BASIC_PAGE, control));
    for (int control : GAIN_NUMERICS)
        state.numerics.push_back(Numeric(GAIN_PAGE, control));
    for (int control : INFO_DISPLAYS)
        state.whole.push_back(Info(control));
    // Buttons are reached as first control plus n, so the control numbers within a group must be
    // consecutive.
    for (int n = 0; n < 8; ++n)
        state.whole.push_back(Button(BASIC_AIRFRAME_1 + n));
    for (int n = 0; n < 4; ++n)
        state.whole.push_back(Button(BASIC_RECEIVER_1 + n));
    for (int n = 0; n < 4; ++n)
        state.whole.push_back(Button(BASIC_FAILSAFE_1 + n));
    state.whole.push_back(Button(BASIC_BATTERY_TYPE));
    return state;
}

// Gives one entry per button in button order. With button 3 of 4 lit the result is 0, 0, 1, 0.
std::vector<int> Lit(int firstButton, int count)
{
    std::vector<int> lit;
    for (int n = 0; n < count; ++n)
        lit.push_back(Button(firstButton + n));
    return lit;
}

// Initialisers are positional: airframe, receiver, failsafe. That is not the order in the file,
// where receiver (60) and failsafe (74) come before airframe (96).
struct Selections {
    int airframe, receiver, failsafe;
    bool operator==(const Selections &) const = default;
};

// Reads ConfigData, not Para. The two hold selections of their own, and a save takes its
// selections from Para without changing these.
Selections ConfigSelections()
{
    return {ConfigData.airframeType, ConfigData.receiverType, ConfigData.failsafeMode};
}

class SettingsFileTest : public ::testing::Test {
protected:
    // Para and ConfigData are globals that outlive a test, so both are cleared for each one. This
    // comes after the panels are loaded, so whatever start-up put into them is gone too, and the
    // tests begin with no selection made.
    void SetUp() override
    {
        StartRuntime();
        LoadAndShowPanels(LANGUAGE_ENGLISH);
        Para = SettingsRecord{};
        ConfigData = ConfigRecord{};
        dir = ScratchDir("settings-files");
    }

    static void Save(const std::string &path)
    {
        // The answer has to be queued before the click, because the click opens the dialog and
        // runs the save to its end. The file can be read as soon as this returns.
        UiTestAnswerNextFileDialog(path);
        UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    }
    static void Load(const std::string &path)
    {
        UiTestAnswerNextFileDialog(path);
        UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    }
    // A file of the tool's own making with these changes.
    std::string FileWith(const std::vector<FieldCase> &fields, const std::string &name = "in.cfg")
    {
        // Fields that are not listed keep the values of a default record.
        Bytes bytes = Encoded(SettingsRecord{});
        for (const FieldCase &c : fields)
            Place(&bytes, c.offset, c.bytes);
        // With the default name a later call in the same test writes to the same path, so a file
        // must be loaded before the next one is made.
        const std::string path = dir + "/" + name;
        WriteBytes(path, bytes);
        return path;
    }

    // Scratch directory of the running test; the files the tests write go below it.
    std::string dir;
};

TEST_F(SettingsFileTest, DialogsOpenInTheStartDirectoryWithTheirNamesInBothLanguages)
{
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        LanguageSetting = language;
        // The second argument cancels the dialog, so it is recorded but no file is read or
        // written.
        UiTestAnswerNextFileDialog("", true);
        UiTestClick(MAIN_PANEL, SAVE_BUTTON);
        // Calling back() on an empty list would be undefined, so the test stops here if no dialog
        // came up.
        ASSERT_FALSE(UiTestFileDialogs().empty());
        // Taken as a copy, because the load dialog below is added to the same list.
        const UiTestFileDialog save = UiTestFileDialogs().back();
        UiTestAnswerNextFileDialog("", true);
        UiTestClick(MAIN_PANEL, LOAD_BUTTON);
        const UiTestFileDialog load = UiTestFileDialogs().back();

        EXPECT_EQ(save.directory, SettingsStartDirectory());
        EXPECT_EQ(save.fileSpec, "Config.cfg");
        EXPECT_EQ(save.filter, "Config.cfg");
        EXPECT_EQ(save.buttonLabel, VAL_SAVE_BUTTON);
        EXPECT_EQ(load.directory, SettingsStartDirectory());
        EXPECT_EQ(load.fileSpec, "*.cfg");
        EXPECT_EQ(load.filter, "*.cfg");
        // The title is expected in Chinese under both language settings; it does not follow
        // LanguageSetting.
        for (const UiTestFileDialog &d : {save, load}) {
            EXPECT_EQ(d.title, "请输入数据文件名");
            EXPECT_EQ(d.restrictDirectory, 0);
            EXPECT_EQ(d.restrictExtension, 0);
            EXPECT_EQ(d.allowCancel, 1);
            EXPECT_EQ(d.allowMakeDirectory, 1);
        }
    }
    EXPECT_TRUE(UiTestPopups().empty());
}

// Runs SettingsStartDirectory() against a made-up home directory. It takes the documents folder
// named in user-dirs.dirs if that folder exists, and the home directory in the other cases.
TEST_F(SettingsFileTest, StartDirectoryFollowsTheDesktopDocumentsFolder)
{
    const char *homeVariable = std::getenv("HOME"), *xdgVariable = std::getenv("XDG_CONFIG_HOME");
    // Copied into strings at once, because the pointers from getenv may no longer be valid after
    // setenv. Further down, xdgVariable is only compared with nullptr.
    const std::string oldHome = homeVariable != nullptr ? homeVariable : "";
    const std::string oldXdg = xdgVariable != nullptr ? xdgVariable : "";
    const std::string home = dir + "/home", other = dir + "/elsewhere";
    // Missing is deliberately not created, so the case that names it has to fall back to the home
    // directory.
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/Dokumente");
    std::filesystem::create_directories(other);
    const std::string absoluteLine = "XDG_DOCUMENTS_DIR=\"" + other + "\"\n";
    struct Case {
        const char *name;
        const char *userDirs;  // nullptr: no user-dirs.dirs
        std::string expected;
    } cases[] = {
        {"no user-dirs.dirs", nullptr, home},
        {"documents under $HOME", "# made by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         home + "/Dokumente"},
        {"absolute documents folder", absoluteLine.c_str(), other},
        {"documents folder missing", "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", home},
        {"other folders only", "XDG_MUSIC_DIR=\"$HOME/Dokumente\"\n", home},
    };
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");  // the default ~/.config
    // Between them the cases cover a comment line ahead of the entry, $HOME replaced inside the
    // quotes, an absolute path, a folder that does not exist and an entry for another folder. The
    // directory is worked out anew on every call, so changing the file is enough.
    for (const Case &c : cases) {
        const std::string file = home + "/.config/user-dirs.dirs";
        // Clears what the previous case wrote. Removing a file that is not there is no error.
        std::filesystem::remove(file);
        if (c.userDirs != nullptr)
            WriteBytes(file, Bytes(c.userDirs, c.userDirs + std::strlen(c.userDirs)));
        EXPECT_EQ(SettingsStartDirectory(), c.expected) << c.name;
    }
    {
        // a FIFO in its place is nothing to wait on: as if there were none
        std::filesystem::remove(home + "/.config/user-dirs.dirs");
        // The guard is given the line that names the other folder, so getting the home directory
        // back shows that the FIFO's content was not used.
        const FifoGuard fifo(home + "/.config/user-dirs.dirs", Bytes(absoluteLine.begin(), absoluteLine.end()));
        EXPECT_EQ(SettingsStartDirectory(), home);
    }
    // $XDG_CONFIG_HOME is where user-dirs.dirs is looked for when it is set
    const std::string xdg = dir + "/xdg";
    std::filesystem::create_directories(xdg);
    WriteBytes(xdg + "/user-dirs.dirs", Bytes(absoluteLine.begin(), absoluteLine.end()));
    // With nothing left under ~/.config, the expected folder can only come from the file in
    // $XDG_CONFIG_HOME.
    std::filesystem::remove(home + "/.config/user-dirs.dirs");
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    EXPECT_EQ(SettingsStartDirectory(), other);

    // the dialogs keep opening there, wherever the last file went
    Save(dir + "/saved.cfg");
    // The save before this went to the scratch directory itself, which is not the documents
    // folder, so a dialog that remembered the last place used would show it here.
    UiTestAnswerNextFileDialog("", true);
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    EXPECT_EQ(UiTestFileDialogs().back().directory, other);

    // The environment belongs to the whole process, so later tests would inherit the made-up home.
    // The checks above are EXPECTs, which do not leave the function, so a failed one still gets to
    // this point.
    setenv("HOME", oldHome.c_str(), 1);
    if (xdgVariable != nullptr)
        setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// With no selection made, the save writes airframe type 1, receiver type 2 and failsafe mode 1
// with the mixer rows of type 1. Those defaults go to the file and do not appear as choices in
// ConfigData or on the buttons.
TEST_F(SettingsFileTest, SaveRightAfterStartStoresTheDefaultSelectionsOnly)
{
    const PageState before = Pages();
    const std::string path = dir + "/fresh.cfg";
    Save(path);
    const Bytes file = ReadBytes(path);
    ASSERT_EQ(file.size(), size_t(SETTINGS_RECORD_SIZE));
    EXPECT_TRUE(UiTestPopups().empty());  // a good save says nothing

    // Voltages, gains and the byte setting are left out, as they depend on what the controls show
    // after start-up. In the type 1 rows the first four elements are in use and the last four are
    // zero.
    const FieldCase fixed[] = {
        {"formatMark", 0, {0x14}},
        {"receiverType 2", 60, {0x02}},
        {"failsafeMode 1", 74, {0x01, 0x00}},
        {"airframeType 1", 96, {0x01, 0x00}},
        {"type-1 throttle", 100, Int32s({100, 100, 100, 100, 0, 0, 0, 0})},
        {"type-1 pitch", 132, Int32s({100, 100, -100, -100, 0, 0, 0, 0})},
        {"type-1 roll", 164, Int32s({-100, 100, 100, -100, 0, 0, 0, 0})},
        {"type-1 yaw", 196, Int32s({100, -100, 100, -100, 0, 0, 0, 0})},
        {"gimbalSpare 1.0", 236, {0x00, 0x00, 0x80, 0x3F}},
        {"reserved 1..3", 1, Bytes(3, 0)},
        {"spareFloats", 12, Bytes(28, 0)},
        {"reserved 61..73", 61, Bytes(13, 0)},
        {"reserved 78..79", 78, Bytes(2, 0)},
        {"reserved 98..99", 98, Bytes(2, 0)},
        {"info values and reserved 256..271", 240, Bytes(32, 0)},
    };
    for (const FieldCase &c : fixed)
        EXPECT_EQ(Slice(file, c.offset, c.bytes.size()), c.bytes) << c.field;
    // the choices stay open: neither ConfigData nor a button changed
    EXPECT_EQ(ConfigSelections(), (Selections{0, 0, 0}));
    EXPECT_EQ(Pages(), before);
}

// The expectation is built on zeros and compared as a whole file, so reserved bytes, spare floats
// and information values must be zero as well.
TEST_F(SettingsFileTest, SavedFileHoldsWhatThePagesShow)
{
    // the values of a factory reset, with distinct settings A and B
    SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, 10.91);
    // Controls show volts and the file holds tenths of a volt: 10.80 becomes 108.0.
    SetCtrlVal(BASIC_PAGE, BASIC_LANDING_VOLTAGE, 10.80);
    SetCtrlVal(BASIC_PAGE, BASIC_BYTE_SETTING, 15.0);
    SetCtrlVal(GAIN_PAGE, GAIN_ATTITUDE, 1.0);
    SetCtrlVal(GAIN_PAGE, GAIN_HEIGHT, 1.5);
    SetCtrlVal(GAIN_PAGE, GAIN_GPS, 2.0);
    SetCtrlVal(GAIN_PAGE, GAIN_LEVEL_VELOCITY, 6.0);
    SetCtrlVal(GAIN_PAGE, GAIN_VERTICAL_VELOCITY, 4.0);
    SetCtrlVal(GAIN_PAGE, GAIN_GIMBAL_ROLL, 0.5);
    SetCtrlVal(GAIN_PAGE, GAIN_GIMBAL_PITCH, -0.25);
    // The file stores B (offset 88) before A (offset 92). Different values make an exchange of the
    // two visible.
    SetCtrlVal(GAIN_PAGE, GAIN_SETTING_A, -3.0);
    SetCtrlVal(GAIN_PAGE, GAIN_SETTING_B, 7.0);
    // Selections already set in Para are saved as they are; the defaults step in for a zero.
    // ConfigData stays at zero here and plays no part.
    Para.airframeType = 1, Para.receiverType = 3, Para.failsafeMode = 4;
    const std::string path = dir + "/factory.cfg";
    Save(path);

    Bytes expected(SETTINGS_RECORD_SIZE, 0);
    const FieldCase fields[] = {
        {"formatMark", 0, {0x14}},
        {"lowVoltage 109.1", 4, {0x33, 0x33, 0xDA, 0x42}},
        {"landingVoltage 108.0", 8, {0x00, 0x00, 0xD8, 0x42}},
        {"attitudeGain[0]", 40, {0x00, 0x00, 0x80, 0x3F}},
        {"attitudeGain[1]", 44, {0x00, 0x00, 0x80, 0x3F}},
        {"attitudeGain[2]", 48, {0x00, 0x00, 0x80, 0x3F}},
        {"heightGain", 52, {0x00, 0x00, 0xC0, 0x3F}},
        {"gpsGain", 56, {0x00, 0x00, 0x00, 0x40}},
        {"receiverType", 60, {0x03}},
        {"failsafeMode", 74, {0x04, 0x00}},
        {"byteSetting", 76, {0x0F, 0x00}},
        {"levelVelocity", 80, {0x00, 0x00, 0xC0, 0x40}},
        {"verticalVelocity", 84, {0x00, 0x00, 0x80, 0x40}},
        {"gainSettingB", 88, {0x00, 0x00, 0xE0, 0x40}},
        {"gainSettingA", 92, {0x00, 0x00, 0x40, 0xC0}},
        {"airframeType", 96, {0x01, 0x00}},
        {"throttleMix", 100, Int32s({100, 100, 100, 100, 0, 0, 0, 0})},
        {"pitchMix", 132, Int32s({100, 100, -100, -100, 0, 0, 0, 0})},
        {"rollMix", 164, Int32s({-100, 100, 100, -100, 0, 0, 0, 0})},
        {"yawMix", 196, Int32s({100, -100, 100, -100, 0, 0, 0, 0})},
        {"gimbalRollGain", 228, {0x00, 0x00, 0x00, 0x3F}},
        {"gimbalPitchGain", 232, {0x00, 0x00, 0x80, 0xBE}},
        {"gimbalSpare", 236, {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const FieldCase &c : fields)
        Place(&expected, c.offset, c.bytes);
    EXPECT_EQ(ReadBytes(path), expected);
}

// The single-precision value of 10.9 is about 10.8999996. Ten times that lies exactly halfway
// between 109.0 and the next float below, and rounding to even gives 109.0. The byte setting drops
// its fraction, so 15.9 is stored as 15 and 0.99 as 0.
TEST_F(SettingsFileTest, VoltagesAreTenthsRoundedOnceAndTheByteSettingTruncated)
{
    struct Case {
        double volts;
        Bytes tenths;
        double byteSetting;
        Bytes whole;
    } cases[] = {
        {10.5, {0x00, 0x00, 0xD2, 0x42}, 15.9, {0x0F, 0x00}},   // 105.0, 15
        {10.91, {0x33, 0x33, 0xDA, 0x42}, 255.0, {0xFF, 0x00}}, // 109.1
        {10.9, {0x00, 0x00, 0xDA, 0x42}, 0.99, {0x00, 0x00}},   // the product ties: 109.0
        {0.0, {0x00, 0x00, 0x00, 0x00}, 0.0, {0x00, 0x00}},
    };
    // Both voltages get the same value, so the offsets 4 and 8 must hold the same bytes. Each
    // round saves over the file of the round before.
    for (const Case &c : cases) {
        SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, c.volts);
        SetCtrlVal(BASIC_PAGE, BASIC_LANDING_VOLTAGE, c.volts);
        SetCtrlVal(BASIC_PAGE, BASIC_BYTE_SETTING, c.byteSetting);
        const std::string path = dir + "/volts.cfg";
        Save(path);
        const Bytes file = ReadBytes(path);
        EXPECT_EQ(Slice(file, 4, 4), c.tenths) << c.volts;
        EXPECT_EQ(Slice(file, 8, 4), c.tenths) << c.volts;
        EXPECT_EQ(Slice(file, 76, 2), c.whole) << c.byteSetting;
    }
}

TEST_F(SettingsFileTest, MixerRowsFollowTheAirframeType)
{
    const std::string path = dir + "/mix.cfg";
    Para.airframeType = 7;
    ConfigData.airframeType = 7;
    Save(path);
    Bytes file = ReadBytes(path);
    EXPECT_EQ(Slice(file, 96, 2), (Bytes{0x07, 0x00}));
    // The rows are read one by one, 32 bytes each, in the order throttle, pitch, roll, yaw.
    EXPECT_EQ(Slice(file, 100, 32), Int32s({100, 100, 100, 100, 100, 100, 100, 100}));
    EXPECT_EQ(Slice(file, 132, 32), Int32s({100, 100, 27, -27, -100, -100, -27, 27}));
    EXPECT_EQ(Slice(file, 164, 32), Int32s({-27, 27, 100, 100, 27, -27, -100, -100}));
    EXPECT_EQ(Slice(file, 196, 32), Int32s({100, -100, 100, -100, 100, -100, 100, -100}));

    // a type outside 1..8 is stored as it is and leaves the rows it found
    Para.airframeType = 9;
    // Type 9 has no rows of its own, so Para keeps those that type 7 left behind. Zero is handled
    // differently: on a fresh start it is saved as type 1.
    Save(path);
    const Bytes again = ReadBytes(path);
    EXPECT_EQ(Slice(again, 96, 2), (Bytes{0x09, 0x00}));
    // The 128 bytes from offset 100 are the four rows of 32 bytes together.
    EXPECT_EQ(Slice(again, 100, 128), Slice(file, 100, 128));
    EXPECT_EQ(ConfigData.airframeType, 7);
}

// The pages are captured into Para before the dialog opens. Cancelling therefore skips the writing
// but does not undo the capture, and Para already holds the format mark, the gain, the default
// airframe type and its mixer rows.
TEST_F(SettingsFileTest, CancelledSaveKeepsTheCapturedRecordAndWritesNothing)
{
    SetCtrlVal(GAIN_PAGE, GAIN_HEIGHT, 2.5);
    UiTestAnswerNextFileDialog(dir + "/never.cfg", true);
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    EXPECT_FALSE(FileExists(dir + "/never.cfg"));
    EXPECT_EQ(Para.formatMark, 20);
    EXPECT_EQ(Para.heightGain, 2.5f);
    EXPECT_EQ(Para.airframeType, 1);
    EXPECT_EQ(Para.pitchMix[2], -100);
    EXPECT_TRUE(UiTestPopups().empty());

    // a cancelled load changes nothing
    const Bytes record = Encoded(Para);
    const PageState pages = Pages();
    UiTestAnswerNextFileDialog(dir + "/never.cfg", true);
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    EXPECT_EQ(Encoded(Para), record);
    EXPECT_EQ(Pages(), pages);
    EXPECT_TRUE(UiTestPopups().empty());
}

// Bytes that no control feeds stay in Para from the load until the next save, which writes them
// out again. Each gets a value other than zero, so a save that cleared them would be noticed.
TEST_F(SettingsFileTest, LoadShowsTheInformationValuesInFileOrderAndCarriesUnfedBytesOver)
{
    const std::string in = FileWith({
        {"formatMark not 20", 0, {0x07}},
        {"reserved 1..3", 1, {0x5A, 0x5B, 0x5C}},
        {"reserved 61..73", 61, Bytes(13, 0x61)},
        {"reserved 78..79", 78, {0x78, 0x79}},
        {"reserved 98..99", 98, {0x98, 0x99}},
        {"infoValue2", 240, Int32s({2222})},
        {"infoValue3", 244, Int32s({-3333})},
        {"infoValue4", 248, Int32s({4444})},
        {"infoValue1", 252, Int32s({1111})},
        {"reserved 256..271", 256, Bytes(16, 0xA5)},
    });
    Load(in);
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(Info(GAIN_INFO_1), 1111);  // offset 252
    EXPECT_EQ(Info(GAIN_INFO_2), 2222);  // offset 240
    EXPECT_EQ(Info(GAIN_INFO_3), -3333);
    EXPECT_EQ(Info(GAIN_INFO_4), 4444);

    const std::string out = dir + "/out.cfg";
    Save(out);
    const Bytes original = ReadBytes(in), saved = ReadBytes(out);
    EXPECT_EQ(saved[0], 20);  // the mark is rewritten, never tested
    // The last pair, 32 bytes from 240, spans the four information values (16 bytes) and the
    // reserved bytes 256 to 271.
    for (auto [offset, size] : {std::pair{1, 3}, {61, 13}, {78, 2}, {98, 2}, {240, 32}})
        EXPECT_EQ(Slice(saved, size_t(offset), size_t(size)), Slice(original, size_t(offset), size_t(size)))
            << offset;
}

TEST_F(SettingsFileTest, UnequalAttitudeGainsLoadElementZeroAndSaveItThreeTimes)
{
    // Three different gains meet one control. It takes the first, and the next save writes the
    // shown 1.5 to all three elements, so 2.5 and 3.5 are lost.
    Load(FileWith({{"attitudeGain", 40, {0x00, 0x00, 0xC0, 0x3F,    // 1.5
                                         0x00, 0x00, 0x20, 0x40,    // 2.5
                                         0x00, 0x00, 0x60, 0x40}}}));  // 3.5
    EXPECT_EQ(Numeric(GAIN_PAGE, GAIN_ATTITUDE), 1.5f);
    const std::string out = dir + "/out.cfg";
    Save(out);
    const Bytes oneAndAHalf = {0x00, 0x00, 0xC0, 0x3F};
    const Bytes file = ReadBytes(out);
    for (size_t offset : {40u, 44u, 48u})
        EXPECT_EQ(Slice(file, offset, 4), oneAndAHalf) << offset;
}

// Airframe and failsafe are two bytes in the file, and the values beyond their range come back as
// their low byte: 258 (0x0102) as 2, 0x0103 as 3, each with a message. The receiver is a single
// byte and is kept unchanged: 9 reaches ConfigData, lights no button and brings no message. Zeros
// likewise pass without one.
TEST_F(SettingsFileTest, LoadedSelectionsReachConfigDataAndTheirButtonsWhenInRange)
{
    struct Case {
        const char *name;
        Bytes airframe, receiver, failsafe;  // offsets 96, 60, 74
        Selections config;
        int litAirframe, litReceiver, litFailsafe;  // 0: no button lit
        const char *broughtIntoRange;  // the message's line, or ""
    } cases[] = {
        {"all in range", {5, 0}, {4}, {2, 0}, {5, 4, 2}, 5, 4, 2, ""},
        {"failsafe 258", {8, 0}, {1}, {0x02, 0x01}, {8, 1, 2}, 8, 1, 2, "Failsafe: Failsafe mode 2"},
        {"airframe 0x0103", {0x03, 0x01}, {2}, {3, 0}, {3, 2, 3}, 3, 2, 3, "Airframe: Hexa X"},
        {"receiver 9", {1, 0}, {9}, {1, 0}, {1, 9, 1}, 1, 0, 1, ""},
        {"zero selections", {0, 0}, {0}, {0, 0}, {0, 0, 0}, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        // a known lighting before the load: airframe 6, receiver 3, failsafe 3
        ShowSelection(BASIC_AIRFRAME_1, 8, 6);
        // No case expects airframe 6 or receiver 3, so either one still lit after the load means
        // the old lighting was not cleared.
        ShowSelection(BASIC_RECEIVER_1, 4, 3);
        ShowSelection(BASIC_FAILSAFE_1, 4, 3);
        ConfigData = ConfigRecord{};
        UiTestClearPopups();
        Load(FileWith({{"airframe", 96, c.airframe}, {"receiver", 60, c.receiver},
                       {"failsafe", 74, c.failsafe}}));
        EXPECT_EQ(ConfigSelections(), c.config) << c.name;
        // A lit value of 0 matches no n + 1, so the expectation is then a group with every button
        // out.
        auto expectLit = [&](int first, int count, int lit) {
            std::vector<int> expected(size_t(count), 0);
            for (int n = 0; n < count; ++n)
                expected[size_t(n)] = n + 1 == lit ? 1 : 0;
            EXPECT_EQ(Lit(first, count), expected) << c.name;
        };
        expectLit(BASIC_AIRFRAME_1, 8, c.litAirframe);
        expectLit(BASIC_RECEIVER_1, 4, c.litReceiver);
        expectLit(BASIC_FAILSAFE_1, 4, c.litFailsafe);
        if (c.broughtIntoRange[0] == '\0')
            EXPECT_TRUE(UiTestPopups().empty()) << c.name;
        else
            ExpectOnePopup("Message",
                           std::string("These settings of the file lay beyond their range and "
                                       "were brought into it！\n") +
                               c.broughtIntoRange);
    }
}

// A save rewrites the first 272 bytes in place without shortening the file, and a load takes those
// bytes and ignores the rest.
TEST_F(SettingsFileTest, SavingOverALongerFileKeepsItsTailAndLoadingReadsOnlyTheRecord)
{
    const std::string path = dir + "/long.cfg";
    Bytes longer(300, 0xEE);
    // Covers the filler up to offset 271. Without it the 0xEE bytes would be read as settings,
    // with selections far out of range.
    Place(&longer, 0, Encoded(SettingsRecord{}));  // a record that loads cleanly ...
    Place(&longer, 96, {0x04, 0x00});
    Place(&longer, 272, Bytes(28, 0x77));  // ... and a tail
    WriteBytes(path, longer);
    Load(path);
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(ConfigData.airframeType, 4);
    EXPECT_EQ(Slice(Encoded(Para), 0, 272), Slice(longer, 0, 272));

    SetCtrlVal(GAIN_PAGE, GAIN_GPS, 3.0);
    Save(path);
    const Bytes file = ReadBytes(path);
    ASSERT_EQ(file.size(), 300u);
    // Compared with Para as the save left it, not with the file loaded before, because the save
    // captures the pages and sets the mixer rows anew.
    EXPECT_EQ(Slice(file, 0, 272), Encoded(Para));
    EXPECT_EQ(Slice(file, 56, 4), (Bytes{0x00, 0x00, 0x40, 0x40}));
    EXPECT_EQ(Slice(file, 272, 28), Bytes(28, 0x77));
}

// The controls are zeroed and the records cleared between save and load, so the values found at
// the end can only have come from the file.
TEST_F(SettingsFileTest, SaveThenLoadRestoresEveryControl)
{
    struct Value {
        int page, control;
        double saved;
    } values[] = {
        {BASIC_PAGE, BASIC_BYTE_SETTING, 200.0},
        {BASIC_PAGE, BASIC_LANDING_VOLTAGE, 14.35},
        {BASIC_PAGE, BASIC_LOW_VOLTAGE, 14.91},
        {GAIN_PAGE, GAIN_ATTITUDE, 1.23},
        {GAIN_PAGE, GAIN_HEIGHT, -2.34},
        {GAIN_PAGE, GAIN_GPS, 3.45},
        {GAIN_PAGE, GAIN_LEVEL_VELOCITY, 12.5},
        {GAIN_PAGE, GAIN_VERTICAL_VELOCITY, -7.5},
        {GAIN_PAGE, GAIN_GIMBAL_ROLL, 0.75},
        {GAIN_PAGE, GAIN_GIMBAL_PITCH, -1.25},
        {GAIN_PAGE, GAIN_SETTING_A, -120.0},
        {GAIN_PAGE, GAIN_SETTING_B, 3000.0},
    };
    for (const Value &v : values)
        SetCtrlVal(v.page, v.control, v.saved);
    SetCtrlVal(BASIC_PAGE, BASIC_BATTERY_TYPE, 3);
    Para.airframeType = 6, Para.receiverType = 3, Para.failsafeMode = 2;
    SimUseScripted();
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // files never talk to the controller
    // Needed for the check at the end: an empty list of written reports means something only if
    // the link was open.
    ASSERT_TRUE(SimIsOpen());
    const std::string path = dir + "/round.cfg";
    Save(path);

    // everything else in the meantime, then the load
    for (const Value &v : values)
        SetCtrlVal(v.page, v.control, 0.0);
    // Differs from the 3 shown during the save, so a load that restored the battery type would be
    // seen.
    SetCtrlVal(BASIC_PAGE, BASIC_BATTERY_TYPE, 1);
    Para = SettingsRecord{};
    ConfigData = ConfigRecord{};
    // A marker in a field that is no selection, to show that the load leaves the rest of
    // ConfigData alone.
    ConfigData.lowVoltage = 1234;
    Load(path);
    EXPECT_TRUE(UiTestPopups().empty());
    // Allows a few units in the last place, since the voltages are multiplied and divided on their
    // way through the file.
    for (const Value &v : values)
        EXPECT_FLOAT_EQ(Numeric(v.page, v.control), float(v.saved)) << v.control;
    EXPECT_EQ(ConfigSelections(), (Selections{6, 3, 2}));
    EXPECT_EQ(Lit(BASIC_AIRFRAME_1, 8), (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Lit(BASIC_RECEIVER_1, 4), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(Lit(BASIC_FAILSAFE_1, 4), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(Button(BASIC_BATTERY_TYPE), 1);  // the battery type is not the file's
    EXPECT_EQ(ConfigData.lowVoltage, 1234);    // only the selections go into ConfigData
    EXPECT_TRUE(SimWrittenReports().empty());
    // Closes the link opened above before the test ends.
    Disconnect(MAIN_PANEL);
}

// A voltage travels as tenths rounded to single precision; the load must
// find the shown value again however that rounding fell, or every load and
// save would lose a hundredth (3.62 V came back as 3.61 V, then 3.60 V).
TEST_F(SettingsFileTest, SavedVoltagesLoadBackAsShownAndSaveAgainUnchanged)
{
    for (const double volts : {3.62, 10.91, 14.91, 7.47, 22.4, 0.01, 655.35}) {
        SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, volts);
        SetCtrlVal(BASIC_PAGE, BASIC_LANDING_VOLTAGE, volts);
        const std::string first = dir + "/first.cfg", second = dir + "/second.cfg";
        Save(first);
        // Moves the controls off the saved value, so the load has to bring it back.
        SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, 1.0);
        SetCtrlVal(BASIC_PAGE, BASIC_LANDING_VOLTAGE, 1.0);
        Load(first);
        EXPECT_TRUE(UiTestPopups().empty()) << volts;
        // Exact equality, on purpose: a small drift would add up over repeated loads and saves.
        // The byte comparison of the two files below checks the same for the stored tenths.
        EXPECT_EQ(Numeric(BASIC_PAGE, BASIC_LOW_VOLTAGE), float(volts)) << volts;
        EXPECT_EQ(Numeric(BASIC_PAGE, BASIC_LANDING_VOLTAGE), float(volts)) << volts;
        Save(second);
        EXPECT_EQ(ReadBytes(second), ReadBytes(first)) << volts;
        UiTestClearPopups();
    }
}

// Each case must give its message and leave Para, the pages and the selections in ConfigData as
// they were, so the file has to be checked before anything is taken from it.
TEST_F(SettingsFileTest, UnusableFilesChangeNothingAndSayWhy)
{
    const std::string shortFile = dir + "/short.cfg";
    WriteBytes(shortFile, Bytes(100, 0x42));
    const std::string emptyFile = dir + "/empty.cfg";
    WriteBytes(emptyFile, Bytes{});
    const std::string folder = dir + "/folder.cfg";
    std::filesystem::create_directories(folder);
    const std::string missing = dir + "/missing.cfg";
    // No regular file: opening a FIFO to read would wait for a writer, and
    // a device hands out whatever it makes.
    const FifoGuard fifo(dir + "/fifo.cfg");

    // /dev/zero would readily deliver 272 bytes, so counting the bytes read cannot rule it out; it
    // has to be refused for not being a regular file. The two short files open normally and are
    // refused for their length, with a message of their own.
    struct Case {
        const char *name;
        std::string path;
        const char *english, *chinese;
    } cases[] = {
        {"missing file", missing, "Unable to read the settings file; nothing was changed！",
         "无法读取数据文件，参数未改变！"},
        {"a folder", folder, "Unable to read the settings file; nothing was changed！",
         "无法读取数据文件，参数未改变！"},
        {"a FIFO", dir + "/fifo.cfg", "Unable to read the settings file; nothing was changed！",
         "无法读取数据文件，参数未改变！"},
        {"a device", "/dev/zero", "Unable to read the settings file; nothing was changed！",
         "无法读取数据文件，参数未改变！"},
        {"100 bytes", shortFile,
         "This is not a settings file (fewer than 272 bytes); nothing was changed！",
         "该文件不是数据文件（不足272字节），参数未改变！"},
        {"empty file", emptyFile,
         "This is not a settings file (fewer than 272 bytes); nothing was changed！",
         "该文件不是数据文件（不足272字节），参数未改变！"},
    };
    // a record, selections and pages that are not all zero
    SetCtrlVal(GAIN_PAGE, GAIN_HEIGHT, 2.5);
    SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, 10.5);
    Para.airframeType = 3, Para.receiverType = 1, Para.failsafeMode = 4;
    Save(dir + "/before.cfg");
    // Light the button and set ConfigData to match Para, so a load that reset either of them would
    // be caught.
    ShowSelection(BASIC_AIRFRAME_1, 8, 3);
    ConfigData.airframeType = 3, ConfigData.receiverType = 1, ConfigData.failsafeMode = 4;
    // Set after the save, so this value is in Para alone. If it is still there afterwards, Para
    // was left untouched and not rebuilt from the pages or the last file.
    Para.infoValue1 = 99;

    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        LanguageSetting = language;
        for (const Case &c : cases) {
            // Taken afresh for every case, so a change made by one case is not reported again by
            // those after it.
            const Bytes record = Encoded(Para);
            const PageState pages = Pages();
            UiTestClearPopups();
            Load(c.path);
            if (language == LANGUAGE_ENGLISH)
                ExpectOnePopup("Message", c.english);
            else
                ExpectOnePopup("系统消息", c.chinese);
            EXPECT_EQ(Encoded(Para), record) << c.name;
            EXPECT_EQ(Pages(), pages) << c.name;
            EXPECT_EQ(ConfigSelections(), (Selections{3, 1, 4})) << c.name;
        }
    }
    EXPECT_FALSE(FileExists(missing));  // a load never creates a file
}

// A save counts as done only if the bytes reached a regular file. /dev/null accepts every write,
// so the success of the write alone does not settle it, while /dev/full refuses with no space
// left.
TEST_F(SettingsFileTest, SaveThatCannotWriteSaysSo)
{
    const std::string folder = dir + "/a-folder";
    std::filesystem::create_directories(folder);
    const FifoGuard fifo(dir + "/fifo.cfg");
    struct Case {
        const char *name;
        std::string path;
    } cases[] = {
        {"inside a missing folder", dir + "/no-such-folder/Config.cfg"},
        {"a folder itself", folder},
        // no regular file: what goes in is gone, or never arrives
        {"a FIFO", dir + "/fifo.cfg"},
        {"a device that swallows everything", "/dev/null"},
        {"a device that takes no byte", "/dev/full"},
    };
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        LanguageSetting = language;
        for (const Case &c : cases) {
            // rfind with position 0 matches only at the start, so this asks whether the path
            // begins with /dev/.
            if (c.path.rfind("/dev/", 0) == 0 && !FileExists(c.path))  // not on every system
                continue;
            UiTestClearPopups();
            Save(c.path);
            if (language == LANGUAGE_ENGLISH)
                ExpectOnePopup("Message", "Unable to save the settings file！");
            else
                ExpectOnePopup("系统消息", "数据文件保存失败！");
            EXPECT_EQ(Para.formatMark, 20) << c.name;  // the record holds what was captured
        }
    }
    // A failed save must not have created the missing folder or put anything into the existing
    // one.
    EXPECT_FALSE(FileExists(dir + "/no-such-folder"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(SettingsFileTest, FailedSaveRemovesOnlyTheFileItCreated)
{
    // The disk fills after 100 bytes: every save fails part-way.
    const Bytes shorter(50, 0x5A);
    // Every byte holds its own position modulo 256, so shifted or overwritten content can be told
    // from the original.
    Bytes longer(300);
    for (size_t n = 0; n < longer.size(); ++n)
        longer[n] = uint8_t(n);
    struct Case {
        const char *name;
        const char *file;
        // Decides what is expected: without content the failed save must leave no file behind,
        // with content the file must still be there.
        std::optional<Bytes> before;  // nothing: the save creates the file
    } cases[] = {
        {"a new file is removed again", "new.cfg", std::nullopt},
        {"an existing shorter file stays", "shorter.cfg", shorter},
        {"an existing longer file keeps its length and tail", "longer.cfg", longer},
    };
    for (const Case &c : cases) {
        const std::string path = dir + "/" + c.file;
        if (c.before)
            WriteBytes(path, *c.before);
        UiTestClearPopups();
        {
            // The limit lasts for this block only, so preparing the file and the checks that
            // follow run without it.
            const FileSizeLimit fullAfter(100);
            Save(path);
        }
        ExpectOnePopup("Message", "Unable to save the settings file！");
        // There was no content before, so nothing is left to compare once the file is known to be
        // gone.
        if (!c.before) {
            EXPECT_FALSE(FileExists(path)) << c.name;
            continue;
        }
        ASSERT_TRUE(FileExists(path)) << c.name;
        const Bytes after = ReadBytes(path);
        EXPECT_GE(after.size(), c.before->size()) << c.name << ": truncated";
        // The first 100 bytes may already carry the new record, as the save writes in place. From
        // 100 on nothing could be written, so the remaining 200 of the 300 bytes must be the old
        // ones.
        if (c.before->size() > SETTINGS_RECORD_SIZE) {
            EXPECT_EQ(Slice(after, 100, c.before->size() - 100),
                      Slice(*c.before, 100, c.before->size() - 100))
                << c.name << ": bytes past the disk's end changed";
        }
    }
    // With room on the disk the same new file is saved whole.
    Save(dir + "/new.cfg");
    // The name is free again because the first case removed its partial file. A whole record here
    // shows that the failures above came from the size limit and not from the path.
    EXPECT_EQ(ReadBytes(dir + "/new.cfg").size(), size_t(SETTINGS_RECORD_SIZE));
}

}  // namespace
