// Saving and loading settings files; see settings_file.h.
#include "files/settings_file.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/history.h"
#include "files/para.h"
#include "params/config.h"
#include "params/controller.h"
#include "params/pagevalues.h"
#include "params/unwritten.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

// The dialog's title is this Chinese text in both languages.
constexpr char DIALOG_TITLE[] = "请输入数据文件名";
constexpr char SAVE_PROPOSED_FILE[] = "Config.cfg";
constexpr char SAVE_FILTER[] = "Config.cfg";
constexpr char LOAD_PROPOSED_FILE[] = "*.cfg";
constexpr char LOAD_FILTER[] = "*.cfg";

#ifndef _WIN32
constexpr unsigned USER_DIRS_MAX_SIZE = 65536;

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
    // Read through the runtime's file functions, which open only a regular
    // file and never wait; a real user-dirs.dirs is a few hundred bytes.
    std::string text(USER_DIRS_MAX_SIZE, '\0');
    const int file = CVI_OpenFile((config + "/user-dirs.dirs").c_str(), VAL_READ_ONLY,
                                  VAL_OPEN_AS_IS, VAL_ASCII);
    const int got = file < 0 ? 0 : CVI_ReadFile(file, text.data(), USER_DIRS_MAX_SIZE);
    CVI_CloseFile(file);
    text.resize(size_t(std::max(got, 0)));
    std::istringstream in(text);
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

char *ParaField(const PageValue &row, SettingsRecord *record = &Para)
{
    return reinterpret_cast<char *>(record) + row.paraOffset;
}

const char *ParaField(const PageValue &row, const SettingsRecord &record)
{
    return reinterpret_cast<const char *>(&record) + row.paraOffset;
}

void StoreFloats(const PageValue &row, float value, int count, SettingsRecord *record)
{
    for (int k = 0; k < count; ++k)
        std::memcpy(ParaField(row, record) + k * sizeof(float), &value, sizeof value);
}

// One row into `record` from the value its control shows (or its
// constant).  Voltages go in tenths: the product of the control's
// single-precision value and 10 (exact in double) rounded once to single.
void CaptureRow(const PageValue &row, float shown, SettingsRecord *record)
{
    if (row.kind == VALUE_CONSTANT)
        shown = float(row.factory);
    const float stored = float(double(shown) * double(row.paraScale));
    switch (row.paraKind) {
    case PARA_U8: *reinterpret_cast<uint8_t *>(ParaField(row, record)) = uint8_t(row.factory); break;
    case PARA_U16:
        *reinterpret_cast<uint16_t *>(ParaField(row, record)) = WholeLow16(double(shown));
        break;
    case PARA_F32: StoreFloats(row, stored, 1, record); break;
    case PARA_F32_TRIPLE: StoreFloats(row, stored, 3, record); break;
    case PARA_F32_SEVEN: StoreFloats(row, stored, 7, record); break;
    case PARA_I32:
    case PARA_NONE: break;
    }
}

// A selection still 0 becomes its default in the record: the file gets the
// default, the choice stays open.
void CaptureSelection(const PageValue &row, SettingsRecord *record)
{
    char *at = ParaField(row, record);
    if (row.paraKind == PARA_U8)
        *reinterpret_cast<uint8_t *>(at) =
            uint8_t(SelectionOrDefault(row, *reinterpret_cast<uint8_t *>(at)));
    else
        *reinterpret_cast<uint16_t *>(at) =
            uint16_t(SelectionOrDefault(row, *reinterpret_cast<uint16_t *>(at)));
}

// Steps 1 to 8 of a save: the pages and the selections into Para.
void CaptureSettings()
{
    for (const PageValue &row : PAGE_VALUES) {
        if (row.kind == VALUE_SELECTION) {
            CaptureSelection(row, &Para);
        } else if (row.kind != VALUE_INFO) {
            float shown = 0;
            if (row.kind != VALUE_CONSTANT)
                GetCtrlVal(*row.page, row.control, &shown);
            CaptureRow(row, shown, &Para);
        }
    }
    FillMixerRows(&Para, Para.airframeType);
}

// The settings file now in the history, with the configuration the pages
// stand for.
void KeepFileInHistory(HistoryKind kind, const uint8_t bytes[SETTINGS_RECORD_SIZE],
                       const char *path)
{
    uint8_t config[CONFIG_WRITE_LENGTH];
    PagesConfigBytes(config);
    HistoryRecordSettingsFile(kind, config, bytes, path);
}

// Writes `record` over the first 272 bytes of `path`; true when all were
// written and the file closed cleanly.  A file that this save created and
// could not fill is removed again; one that was there before stays.  A
// file saved goes into the history.
bool WriteSettingsFile(const char *path, const SettingsRecord &record)
{
    uint8_t bytes[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(record, bytes);
    int created = 0;
    Stream = CVI_OpenFile(path, VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_BINARY, &created);
    if (Stream < 0)
        return false;
    const int written =
        CVI_WriteFile(Stream, reinterpret_cast<const char *>(bytes), SETTINGS_RECORD_SIZE);
    const int closed = CVI_CloseFile(Stream);
    const bool saved = written == SETTINGS_RECORD_SIZE && closed == 0;
    if (!saved && created)
        std::remove(path);
    if (saved)
        KeepFileInHistory(HISTORY_FILE_SAVED, bytes, path);
    return saved;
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

// The value a numeric row of Para stands for, in the control's units.
// Significant digits of the shortest decimal that reads back as `value`.
int ShortestDigits(float value)
{
    char text[32];
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value)
            return digits;
    }
    return 9;
}

// The value the page held when a scaled field (the voltages, stored as
// tenths) was saved: the save stored float(shown x scale), and several
// single-precision values round to the same stored one.  Of those near
// stored / scale the page held the one that stands for the shortest
// decimal, as the operator typed it; taking plain float(stored / scale)
// instead can land a hair below it, and the field's truncation then loses
// a step at every load and save (3.62 V came back as 3.61 V).
double UnscaledValue(float stored, unsigned scale)
{
    const float nearest = float(double(stored) / double(scale));
    if (!std::isfinite(nearest))
        return double(stored) / double(scale);
    float best = nearest;
    int bestDigits = 10;
    float below = nearest, above = nearest;
    for (int step = 0; step <= 4; ++step) {
        for (const float candidate : {below, above}) {
            if (float(double(candidate) * double(scale)) != stored)
                continue;
            if (const int digits = ShortestDigits(candidate); digits < bestDigits) {
                best = candidate;
                bestDigits = digits;
            }
        }
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
    }
    return bestDigits < 10 ? double(best) : double(stored) / double(scale);
}

double ParaValue(const PageValue &row, const SettingsRecord &record)
{
    const char *at = ParaField(row, record);
    if (row.paraKind == PARA_U16)
        return double(*reinterpret_cast<const uint16_t *>(at));
    float value = 0;
    std::memcpy(&value, at, sizeof value);  // element 0 of a triple
    return row.paraScale == 1 ? double(value) : UnscaledValue(value, row.paraScale);
}

// One line of the message about values brought into range: the row's name
// and the value it now holds ("Failsafe: Failsafe mode 3").
void NameBroughtIntoRange(const PageValue &row, uint16_t bits, std::string *changed)
{
    char value[64];
    FormatFieldValue(row, bits, value, sizeof value);
    if (!changed->empty())
        *changed += '\n';
    *changed += LanguageSetting == LANGUAGE_ENGLISH ? row.englishName : row.chineseName;
    *changed += LanguageSetting == LANGUAGE_ENGLISH ? ": " : "：";
    *changed += value;
}

}  // namespace

PageValueSet PageValuesOfRecord(const SettingsRecord &record)
{
    PageValueSet values;
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        const char *at = ParaField(row, record);
        values.present[k] = row.kind != VALUE_CONSTANT;
        if (row.kind == VALUE_SELECTION) {
            values.value[k] = row.paraKind == PARA_U8 ? *reinterpret_cast<const uint8_t *>(at)
                                                      : *reinterpret_cast<const uint16_t *>(at);
        } else if (row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE) {
            values.value[k] = ParaValue(row, record);
        } else if (row.kind == VALUE_INFO) {
            int32_t value = 0;
            std::memcpy(&value, at, sizeof value);
            values.value[k] = value;
        }
    }
    return values;
}

// Steps 3 to 6 of a load, for every source: the selections into ConfigData
// and onto the buttons, the values into the controls, each brought to its
// field's resolution and range as a write converts it.  A selection beyond
// the write's 8-bit field is brought into it as the write would send it
// (its low byte), in Para as in ConfigData.  Returns the settings that had
// to be brought into range, one line each.
std::string ShowPageValueSet(const PageValueSet &values)
{
    std::string changed;
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        if (!values.present[k])
            continue;
        if (row.kind == VALUE_SELECTION) {
            const double chosen = values.value[k];
            const unsigned stored = chosen >= 0 && chosen <= 65535 ? unsigned(chosen) : 0u;
            SetSelection(row, stored & 0xFFu);
            if (stored > 0xFFu)
                NameBroughtIntoRange(row, uint16_t(stored & 0xFFu), &changed);
        } else if (row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE) {
            uint16_t bits = 0;
            if (!ControlToFieldInRange(values.value[k], row.scale, row.fieldKind, &bits))
                NameBroughtIntoRange(row, bits, &changed);
            ShowNumericExactly(*row.page, row.control,
                               FieldToControl(bits, row.scale, row.fieldKind));
        } else if (row.kind == VALUE_INFO) {
            const double shown = values.value[k];
            SetCtrlVal(*row.page, row.control,
                       shown >= -2147483648.0 && shown <= 4294967295.0
                           ? int(int32_t(uint32_t(int64_t(shown))))
                           : 0);
        }
    }
    ShowControllerDifferences();
    return changed;
}

SettingsRecord RecordOfPageValues(const PageValueSet &values, const SettingsRecord &base)
{
    SettingsRecord record = base;
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        if (row.kind == VALUE_SELECTION) {
            if (values.present[k]) {
                char *at = ParaField(row, &record);
                const unsigned chosen = unsigned(values.value[k]);
                if (row.paraKind == PARA_U8)
                    *reinterpret_cast<uint8_t *>(at) = uint8_t(chosen);
                else
                    *reinterpret_cast<uint16_t *>(at) = uint16_t(chosen);
            }
            CaptureSelection(row, &record);
        } else if (row.kind == VALUE_CONSTANT ||
                   ((row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE) && values.present[k])) {
            CaptureRow(row, float(values.value[k]), &record);
        }
    }
    FillMixerRows(&record, record.airframeType);
    return record;
}

int SaveSettingsRecordAs(const SettingsRecord &record)
{
    char path[MAX_PATHNAME_LEN] = {};
    const std::string directory = SettingsStartDirectory();
    if (FileSelectPopup(directory.c_str(), SAVE_PROPOSED_FILE, SAVE_FILTER, DIALOG_TITLE,
                        VAL_SAVE_BUTTON, 0, 0, 1, 1, path) <= 0)
        return 0;
    if (!WriteSettingsFile(path, record)) {
        ShowMessage(MSG_SETTINGS_NOT_SAVED);
        return 0;
    }
    return 1;
}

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
    SaveSettingsRecordAs(Para);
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
    KeepUnwrittenEdits();
    DecodeSettingsRecord(bytes, &Para);
    const std::string changed = ShowPageValueSet(PageValuesOfRecord(Para));
    NotePagesTakenOver();
    KeepFileInHistory(HISTORY_FILE_LOADED, bytes, path);
    if (!changed.empty())
        ShowMessageWithDetails(MSG_SETTINGS_BROUGHT_INTO_RANGE, changed);
    return 0;
}
