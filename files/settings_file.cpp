// Saving and loading settings files; see settings_file.h.
#include "files/settings_file.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/para.h"
#include "params/config.h"
#include "params/selectors.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The dialog's title is this Chinese text in both languages.
constexpr char DIALOG_TITLE[] = "请输入数据文件名";
constexpr char SAVE_PROPOSED_FILE[] = "Config.cfg";
constexpr char SAVE_FILTER[] = "Config.cfg";
constexpr char LOAD_PROPOSED_FILE[] = "*.cfg";
constexpr char LOAD_FILTER[] = "*.cfg";

#ifndef _WIN32
bool IsDirectory(const std::string &path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_directory(path, ignored);
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, "$HOME/..." expanded; empty when
// the file or the line is missing.
std::string DocumentsDirectory(const std::string &home)
{
    std::string config;
    if (const char *dir = std::getenv("XDG_CONFIG_HOME"); dir != nullptr && dir[0] == '/')
        config = dir;
    else if (!home.empty())
        config = home + "/.config";
    else
        return {};
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    std::string line, found;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            continue;
        found = line.substr(key.size(), end - key.size());  // the last line counts
    }
    if (found.compare(0, 5, "$HOME") == 0 && (found.size() == 5 || found[5] == '/'))
        return home.empty() ? std::string() : home + found.substr(5);
    return !found.empty() && found[0] == '/' ? found : std::string();
}
#endif

// Whole part of a numeric's value, as the low 16 bits of a whole number.
uint16_t WholeLow16(double value)
{
    const double whole = std::trunc(value);
    if (!(std::fabs(whole) < 9.0e15))
        return 0;  // NaN or far beyond any control's range
    return uint16_t(int64_t(whole) & 0xFFFF);
}

// Voltages are stored in tenths of a volt: the product of the control's
// single-precision value and 10 (exact in double) rounded once to single.
float Tenths(float volts)
{
    return float(double(volts) * 10.0);
}

float ReadSingle(int page, int control)
{
    float value = 0.0f;
    GetCtrlVal(page, control, &value);
    return value;
}

// Steps 1 to 8 of a save: the pages and the selections into Para.
void CaptureSettings()
{
    Para.formatMark = SETTINGS_FORMAT_MARK;
    for (float &spare : Para.spareFloats)
        spare = 0.0f;
    Para.lowVoltage = Tenths(ReadSingle(BASIC_PAGE, BASIC_LOW_VOLTAGE));
    Para.landingVoltage = Tenths(ReadSingle(BASIC_PAGE, BASIC_LANDING_VOLTAGE));
    const float attitude = ReadSingle(GAIN_PAGE, GAIN_ATTITUDE);
    for (float &gain : Para.attitudeGain)
        gain = attitude;
    Para.heightGain = ReadSingle(GAIN_PAGE, GAIN_HEIGHT);
    Para.gpsGain = ReadSingle(GAIN_PAGE, GAIN_GPS);
    Para.byteSetting = WholeLow16(ReadSingle(BASIC_PAGE, BASIC_BYTE_SETTING));
    // Nothing chosen yet: the file gets the defaults, the choices stay open.
    if (Para.failsafeMode == 0)
        Para.failsafeMode = 1;
    if (Para.receiverType == 0)
        Para.receiverType = 2;
    if (Para.airframeType == 0)
        Para.airframeType = 1;
    FillMixerRows(&Para, Para.airframeType);
    Para.gimbalRollGain = ReadSingle(GAIN_PAGE, GAIN_GIMBAL_ROLL);
    Para.gimbalPitchGain = ReadSingle(GAIN_PAGE, GAIN_GIMBAL_PITCH);
    Para.gimbalSpare = 1.0f;
    Para.levelVelocity = ReadSingle(GAIN_PAGE, GAIN_LEVEL_VELOCITY);
    Para.verticalVelocity = ReadSingle(GAIN_PAGE, GAIN_VERTICAL_VELOCITY);
    Para.gainSettingA = ReadSingle(GAIN_PAGE, GAIN_SETTING_A);
    Para.gainSettingB = ReadSingle(GAIN_PAGE, GAIN_SETTING_B);
}

// Writes the record over the first 272 bytes of `path`; true when all were
// written and the file closed cleanly.
bool WriteSettingsFile(const char *path)
{
    uint8_t bytes[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, bytes);
    Stream = CVI_OpenFile(path, VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_BINARY);
    if (Stream < 0)
        return false;
    const int written =
        CVI_WriteFile(Stream, reinterpret_cast<const char *>(bytes), SETTINGS_RECORD_SIZE);
    const int closed = CVI_CloseFile(Stream);
    return written == SETTINGS_RECORD_SIZE && closed == 0;
}

// Reads the first 272 bytes of `path` into `bytes`.  Returns the number of
// bytes read (fewer for a short file), or -1 when the file cannot be
// opened or read.
int ReadSettingsFile(const char *path, uint8_t bytes[SETTINGS_RECORD_SIZE])
{
    Stream = CVI_OpenFile(path, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_BINARY);
    if (Stream < 0)
        return -1;
    const int got = CVI_ReadFile(Stream, reinterpret_cast<char *>(bytes), SETTINGS_RECORD_SIZE);
    CVI_CloseFile(Stream);
    return got;
}

// Steps 3 to 6 of a load: Para's selections into ConfigData and onto the
// buttons, its values into the controls, in this order.
void ShowSettings()
{
    ConfigData.airframeType = uint8_t(Para.airframeType);
    ShowSelection(BASIC_AIRFRAME_1, 8, Para.airframeType);
    ConfigData.receiverType = Para.receiverType;
    ShowSelection(BASIC_RECEIVER_1, 4, Para.receiverType);
    ConfigData.failsafeMode = uint8_t(Para.failsafeMode);
    ShowSelection(BASIC_FAILSAFE_1, 4, Para.failsafeMode);

    SetCtrlVal(BASIC_PAGE, BASIC_BYTE_SETTING, double(Para.byteSetting));
    SetCtrlVal(BASIC_PAGE, BASIC_LANDING_VOLTAGE, double(Para.landingVoltage) / 10.0);
    SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, double(Para.lowVoltage) / 10.0);
    SetCtrlVal(GAIN_PAGE, GAIN_ATTITUDE, double(Para.attitudeGain[0]));
    SetCtrlVal(GAIN_PAGE, GAIN_HEIGHT, double(Para.heightGain));
    SetCtrlVal(GAIN_PAGE, GAIN_GPS, double(Para.gpsGain));
    SetCtrlVal(GAIN_PAGE, GAIN_LEVEL_VELOCITY, double(Para.levelVelocity));
    SetCtrlVal(GAIN_PAGE, GAIN_VERTICAL_VELOCITY, double(Para.verticalVelocity));
    SetCtrlVal(GAIN_PAGE, GAIN_GIMBAL_ROLL, double(Para.gimbalRollGain));
    SetCtrlVal(GAIN_PAGE, GAIN_GIMBAL_PITCH, double(Para.gimbalPitchGain));
    SetCtrlVal(GAIN_PAGE, GAIN_SETTING_A, double(Para.gainSettingA));
    SetCtrlVal(GAIN_PAGE, GAIN_SETTING_B, double(Para.gainSettingB));
    SetCtrlVal(GAIN_PAGE, GAIN_INFO_2, int(Para.infoValue2));
    SetCtrlVal(GAIN_PAGE, GAIN_INFO_3, int(Para.infoValue3));
    SetCtrlVal(GAIN_PAGE, GAIN_INFO_4, int(Para.infoValue4));
    SetCtrlVal(GAIN_PAGE, GAIN_INFO_1, int(Para.infoValue1));
}

}  // namespace

std::string SettingsStartDirectory()
{
#ifdef _WIN32
    return "d:\\";
#else
    const char *homeVariable = std::getenv("HOME");
    const std::string home =
        homeVariable != nullptr && homeVariable[0] == '/' ? homeVariable : "";
    if (const std::string documents = DocumentsDirectory(home); IsDirectory(documents))
        return documents;
    if (IsDirectory(home))
        return home;
    return "/";
#endif
}

int CreateConfigFile(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    CaptureSettings();
    char path[MAX_PATHNAME_LEN] = {};
    const std::string directory = SettingsStartDirectory();
    if (FileSelectPopup(directory.c_str(), SAVE_PROPOSED_FILE, SAVE_FILTER, DIALOG_TITLE,
                        VAL_SAVE_BUTTON, 0, 0, 1, 1, path) <= 0)
        return 0;
    if (!WriteSettingsFile(path))
        ShowMessage(MSG_SETTINGS_NOT_SAVED);
    return 0;
}

int LoadConfigFile(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    char path[MAX_PATHNAME_LEN] = {};
    const std::string directory = SettingsStartDirectory();
    if (FileSelectPopup(directory.c_str(), LOAD_PROPOSED_FILE, LOAD_FILTER, DIALOG_TITLE,
                        VAL_LOAD_BUTTON, 0, 0, 1, 1, path) <= 0)
        return 0;
    // The record changes only once a whole file is in hand.
    uint8_t bytes[SETTINGS_RECORD_SIZE];
    const int got = ReadSettingsFile(path, bytes);
    if (got < 0) {
        ShowMessage(MSG_SETTINGS_UNREADABLE);
        return 0;
    }
    if (got < SETTINGS_RECORD_SIZE) {
        ShowMessage(MSG_SETTINGS_TOO_SHORT);
        return 0;
    }
    DecodeSettingsRecord(bytes, &Para);
    ShowSettings();
    return 0;
}
