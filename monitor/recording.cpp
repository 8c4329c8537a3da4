// Flight-data recording and reading a recording back; see recording.h.
#include "monitor/recording.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/settings_file.h"
#include "link/byteorder.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

RecordingRecord Recording = {-1, 0, 0, 0, {}};

namespace {

struct Caption {
    const char *key;
    const char *english;
    const char *chinese;
};
const Caption TIME_COLUMN = {"time_ms", "Time (ms)", "时间（毫秒）"};
const Caption STATUS_COLUMN = {"status", "Status", "状态"};
const Caption FLAGS_COLUMN = {"flags", "Flags", "标志"};

// The payload's fields as received, in payload order: where each lies,
// how wide it is and whether it is signed.  To add a field: a row here.
enum FieldType { FIELD_S16, FIELD_U8, FIELD_S8, FIELD_U16 };
struct RawField {
    Caption caption;
    int offset;
    FieldType type;
};
const RawField RAW_FIELDS[RECORD_RAW_FIELDS] = {
    {{"raw_readout1", "Raw readout 1", "原始读数 1"}, 0, FIELD_S16},
    {{"raw_readout2", "Raw readout 2", "原始读数 2"}, 2, FIELD_S16},
    {{"raw_readout3", "Raw readout 3", "原始读数 3"}, 4, FIELD_S16},
    {{"raw_readout4", "Raw readout 4", "原始读数 4"}, 6, FIELD_S16},
    {{"raw_readout5", "Raw readout 5", "原始读数 5"}, 8, FIELD_S16},
    {{"raw_readout6", "Raw readout 6", "原始读数 6"}, 10, FIELD_S16},
    {{"raw_readout7", "Raw readout 7", "原始读数 7"}, 12, FIELD_S16},
    {{"raw_readout8", "Raw readout 8", "原始读数 8"}, 14, FIELD_U8},
    {{"raw_readout9", "Raw readout 9", "原始读数 9"}, 15, FIELD_S16},
    {{"raw_stick1", "Raw stick 1", "原始摇杆 1"}, 17, FIELD_S8},
    {{"raw_stick2", "Raw stick 2", "原始摇杆 2"}, 18, FIELD_S8},
    {{"raw_stick3", "Raw stick 3", "原始摇杆 3"}, 19, FIELD_S8},
    {{"raw_stick4", "Raw stick 4", "原始摇杆 4"}, 20, FIELD_S8},
    {{"raw_value1", "Raw value 1", "原始数值 1"}, 21, FIELD_S8},
    {{"raw_value2", "Raw value 2", "原始数值 2"}, 22, FIELD_S8},
    {{"raw_value3", "Raw value 3", "原始数值 3"}, 23, FIELD_S8},
    {{"raw_value4", "Raw value 4", "原始数值 4"}, 24, FIELD_S8},
    {{"raw_level", "Raw level", "原始等级"}, 25, FIELD_U8},
    {{"raw_flags", "Raw flags", "原始标志"}, 26, FIELD_U16},
    {{"raw_calib", "Raw calibration status", "原始校准状态"}, 28, FIELD_U8},
};

struct RecordText {
    const char *english;
    const char *chinese;
};
const RecordText FRAMES_TEXT = {"frames", "帧"};
const RecordText DIALOG_TITLE = {"Record flight data", "记录飞行数据"};
const char RECORD_FILTER[] = "*.csv";

const char *InLanguage(const RecordText &text)
{
    return LanguageSetting == LANGUAGE_ENGLISH ? text.english : text.chinese;
}

void AppendHeaderCell(std::string *line, const char *caption, const char *key)
{
    if (!line->empty())
        *line += ',';
    *line += caption;
    *line += " [";
    *line += key;
    *line += ']';
}

void AppendHeaderCell(std::string *line, const Caption &caption)
{
    AppendHeaderCell(line, LanguageSetting == LANGUAGE_ENGLISH ? caption.english : caption.chinese,
                     caption.key);
}

// `value` with `decimals` places (0 to 6), rounded, whatever the locale.
void AppendFixed(std::string *line, double value, int decimals)
{
    long long scale = 1;
    for (int i = 0; i < decimals; i++)
        scale *= 10;
    const long long scaled = std::llround(value * double(scale));
    const unsigned long long magnitude =
        scaled < 0 ? 0ULL - static_cast<unsigned long long>(scaled) : scaled;
    if (scaled < 0)
        *line += '-';
    char digits[24];
    const auto whole = std::to_chars(digits, digits + sizeof digits, magnitude / scale);
    line->append(digits, whole.ptr);
    if (decimals == 0)
        return;
    *line += '.';
    unsigned long long fraction = magnitude % scale;
    char places[8];
    for (int i = decimals - 1; i >= 0; i--) {
        places[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    line->append(places, places + decimals);
}

void AppendInteger(std::string *line, long long value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line->append(text, result.ptr);
}

void AppendQuotedIfNeeded(std::string *line, const char *text)
{
    if (std::strpbrk(text, ",\"\r\n") == nullptr) {
        *line += text;
        return;
    }
    *line += '"';
    for (const char *c = text; *c != '\0'; c++) {
        if (*c == '"')
            *line += '"';
        *line += *c;
    }
    *line += '"';
}

long long FieldValue(const RawField &field, const uint8_t *payload)
{
    const uint8_t *at = payload + field.offset;
    switch (field.type) {
    case FIELD_S16: return GetS16(at);
    case FIELD_U16: return GetU16(at);
    case FIELD_S8: return int8_t(at[0]);
    case FIELD_U8: return at[0];
    }
    return 0;
}

bool FieldInRange(const RawField &field, long long value)
{
    switch (field.type) {
    case FIELD_S16: return value >= -32768 && value <= 32767;
    case FIELD_U16: return value >= 0 && value <= 65535;
    case FIELD_S8: return value >= -128 && value <= 127;
    case FIELD_U8: return value >= 0 && value <= 255;
    }
    return false;
}

void PutField(const RawField &field, long long value, uint8_t *payload)
{
    uint8_t *at = payload + field.offset;
    if (field.type == FIELD_S16 || field.type == FIELD_U16)
        PutU16(at, uint16_t(value & 0xFFFF));
    else
        at[0] = uint8_t(value & 0xFF);
}

// Writes the pending lines; false when the file took them not all.
bool WritePending(void)
{
    Recording.lastFlushMs = PlotClock();
    if (Recording.pending.empty())
        return true;
    const int written = CVI_WriteFile(Recording.file, Recording.pending.data(),
                                      unsigned(Recording.pending.size()));
    const bool whole = written == int(Recording.pending.size());
    Recording.pending.clear();
    return whole;
}

// Ends a recording whose write failed: the file keeps what reached it.
void WriteFailed(void)
{
    CVI_CloseFile(Recording.file);
    Recording.file = -1;
    Recording.pending.clear();
    ShowRecordingState();
    ShowMessage(MSG_RECORD_WRITE_FAILED);
}

std::string ProposedFileName(void)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "flight-%Y%m%d-%H%M%S.csv", &local);
    return name;
}

}  // namespace

void ResetRecording(void)
{
    if (Recording.file >= 0)
        CVI_CloseFile(Recording.file);
    Recording.file = -1;
    Recording.startMs = 0;
    Recording.frames = 0;
    Recording.lastFlushMs = 0;
    Recording.pending.clear();
}

int StartRecording(const char *path)
{
    const int file = CVI_OpenFile(path, VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_BINARY);
    if (file < 0)
        return 0;
    StopRecording();
    Recording.file = file;
    Recording.startMs = PlotClock();
    Recording.lastFlushMs = Recording.startMs;
    Recording.frames = 0;
    std::string &header = Recording.pending;
    header.clear();
    AppendHeaderCell(&header, TIME_COLUMN);
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
        AppendHeaderCell(&header, SeriesCaption(k), MONITOR_SERIES[k].key);
    AppendHeaderCell(&header, STATUS_COLUMN);
    AppendHeaderCell(&header, FLAGS_COLUMN);
    for (const RawField &field : RAW_FIELDS)
        AppendHeaderCell(&header, field.caption);
    header += '\n';
    return 1;
}

int StopRecording(void)
{
    if (Recording.file < 0)
        return 1;
    const bool whole = WritePending();
    CVI_CloseFile(Recording.file);
    Recording.file = -1;
    return whole ? 1 : 0;
}

void RecordFrame(const MonitorShownRecord &shown, const char *statusText, const uint8_t *payload)
{
    // A frame that arrived before the recording began (while its file
    // dialog stood open) is no part of it; the others keep their arrival.
    if (Recording.file < 0 || RxArrivalMs < Recording.startMs)
        return;
    std::string &line = Recording.pending;
    AppendInteger(&line, RxArrivalMs - Recording.startMs);
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        line += ',';
        AppendFixed(&line, shown.value[k], MONITOR_SERIES[k].decimals);
    }
    line += ',';
    AppendQuotedIfNeeded(&line, statusText);
    line += ',';
    AppendInteger(&line, GetU16(payload + 26));
    for (const RawField &field : RAW_FIELDS) {
        line += ',';
        AppendInteger(&line, FieldValue(field, payload));
    }
    line += '\n';
    Recording.frames++;
    // Only when the timer cannot keep up does a frame wait for the disk.
    if (Recording.pending.size() > RECORD_BUFFER_LIMIT && !WritePending())
        WriteFailed();
}

void ServeRecording(void)
{
    if (Recording.file < 0 || PlotClock() - Recording.lastFlushMs < RECORD_FLUSH_MS)
        return;
    if (!WritePending()) {
        WriteFailed();
        return;
    }
    ShowRecordingState();
}

void ShowRecordingState(void)
{
    const bool on = Recording.file >= 0;
    SetCtrlVal(MONITOR_PAGE, MONITOR_RECORD_SWITCH, on ? 1 : 0);
    if (!on) {
        SetCtrlVal(MONITOR_PAGE, MONITOR_RECORD_STATUS, "");
        return;
    }
    const long long seconds = (PlotClock() - Recording.startMs) / 1000;
    char text[96];
    std::snprintf(text, sizeof text, "%lld:%02lld · %llu %s", seconds / 60, seconds % 60,
                  static_cast<unsigned long long>(Recording.frames), InLanguage(FRAMES_TEXT));
    SetCtrlVal(MONITOR_PAGE, MONITOR_RECORD_STATUS, text);
}

void EndRecordingWithTheLink(void)
{
    if (Recording.file < 0)
        return;
    const bool whole = StopRecording();
    ShowRecordingState();
    if (!whole)
        ShowMessage(MSG_RECORD_WRITE_FAILED);
}

int RecordSwitch(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    if (on != 1) {
        if (!StopRecording()) {
            ShowRecordingState();
            ShowMessage(MSG_RECORD_WRITE_FAILED);
        }
        ShowRecordingState();
        return 0;
    }
    if (!Com.connected) {
        ShowRecordingState();
        ShowMessage(MSG_RECORD_NEEDS_LINK);
        return 0;
    }
    char path[MAX_PATHNAME_LEN] = {};
    const std::string directory = SettingsStartDirectory();
    const std::string proposed = ProposedFileName();
    if (FileSelectPopup(directory.c_str(), proposed.c_str(), RECORD_FILTER,
                        InLanguage(DIALOG_TITLE), VAL_SAVE_BUTTON, 0, 0, 1, 1, path) <= 0) {
        ShowRecordingState();
        return 0;
    }
    if (!StartRecording(path)) {
        ShowRecordingState();
        ShowMessage(MSG_RECORD_NOT_OPENED);
        return 0;
    }
    ShowRecordingState();
    return 0;
}

// ---- reading a recording back ----------------------------------------------

namespace {

// Splits one CSV line into its cells; quoted cells may hold commas and
// doubled quotes.
std::vector<std::string> SplitCells(const std::string &line)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                i++;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// The key of a header cell "Caption [key]", or the whole cell.
std::string CellKey(const std::string &cell)
{
    const size_t open = cell.rfind('[');
    const size_t close = cell.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return cell.substr(open + 1, close - open - 1);
    return cell;
}

bool ParseInteger(const std::string &text, long long *value)
{
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

}  // namespace

int ReadRecording(const char *path, std::vector<RecordedFrame> *frames, std::string *error)
{
    frames->clear();
    // A pipe or a device would hold start-up up (or forever); only a file
    // is a recording.
    std::error_code status;
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
        *error = std::string(path) + ": not a regular file";
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::string("cannot open the recording ") + path;
        return 0;
    }
    std::string line;
    if (!std::getline(in, line)) {
        *error = std::string(path) + ": empty, not a recording";
        return 0;
    }
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::vector<std::string> header = SplitCells(line);
    auto column = [&](const char *key) {
        for (size_t i = 0; i < header.size(); i++)
            if (CellKey(header[i]) == key)
                return int(i);
        return -1;
    };
    const int timeColumn = column(TIME_COLUMN.key);
    int rawColumns[RECORD_RAW_FIELDS];
    for (int f = 0; f < RECORD_RAW_FIELDS; f++) {
        rawColumns[f] = column(RAW_FIELDS[f].caption.key);
        if (rawColumns[f] < 0 || timeColumn < 0) {
            *error = std::string(path) + ": not a recording (no " +
                     (timeColumn < 0 ? TIME_COLUMN.key : RAW_FIELDS[f].caption.key) + " column)";
            return 0;
        }
    }
    long long lineNumber = 1;
    int64_t lastTime = 0;
    while (std::getline(in, line)) {
        lineNumber++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> cells = SplitCells(line);
        auto bad = [&](const char *key) {
            *error = std::string(path) + " line " + std::to_string(lineNumber) + ": bad " + key;
            frames->clear();
            return 0;
        };
        RecordedFrame frame{};
        long long value = 0;
        if (size_t(timeColumn) >= cells.size() || !ParseInteger(cells[timeColumn], &value) ||
            value < lastTime || value > (1LL << 40))
            return bad(TIME_COLUMN.key);
        frame.timeMs = lastTime = value;
        for (int f = 0; f < RECORD_RAW_FIELDS; f++) {
            const RawField &field = RAW_FIELDS[f];
            if (size_t(rawColumns[f]) >= cells.size() ||
                !ParseInteger(cells[rawColumns[f]], &value) || !FieldInRange(field, value))
                return bad(field.caption.key);
            PutField(field, value, frame.payload);
        }
        frames->push_back(frame);
    }
    if (in.bad()) {
        *error = std::string("cannot read the recording ") + path;
        frames->clear();
        return 0;
    }
    if (frames->empty()) {
        *error = std::string(path) + ": no frames recorded";
        return 0;
    }
    return 1;
}
