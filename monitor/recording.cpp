// Flight-data recording; see recording.h.
#include "monitor/recording.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/settings_file.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "params/unwritten.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

RecordingRecord Recording = {-1, {}, 0, 0, 0, 0, {}};

namespace {

const LanguageText FRAMES_TEXT = {"frames", "帧"};
const LanguageText DIALOG_TITLE = {"Record flight data", "记录飞行数据"};
const char RECORD_FILTER[] = "*.csv";

void AppendHeaderCell(std::string *line, const char *caption, const char *key)
{
    if (!line->empty())
        *line += ',';
    *line += caption;
    *line += " [";
    *line += key;
    *line += ']';
}

void AppendHeaderCell(std::string *line, const RecordCaption &caption)
{
    AppendHeaderCell(line, InLanguage({caption.english, caption.chinese}), caption.key);
}

// `value` with `decimals` places (0 to 6), rounded, whatever the locale;
// at most RECORD_SHOWN_DIGITS_MOST characters.
void AppendFixed(std::string *line, double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 6);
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

void AppendQuotedIfNeeded(std::string *line, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        *line += text;
        return;
    }
    *line += '"';
    for (const char c : text) {
        if (c == '"')
            *line += '"';
        *line += c;
    }
    *line += '"';
}

// Whether the file opened is still the one its path names: a folder
// removed with the file in it leaves the open file without a link, and
// writes to it succeed into nothing; a folder moved away or replaced
// leaves the path naming another file or none.
bool FileStillAtItsPath(void)
{
    struct stat opened {};
    struct stat named {};
    return fstat(Recording.file, &opened) == 0 && opened.st_nlink > 0 &&
           stat(Recording.path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// After a write the file took only in part: cuts the file back to the
// last whole line that reached it, so that it never ends inside a line.
void CutBackToWholeLines(void)
{
    struct stat now {};
    int64_t reached = 0;  // bytes of the pending lines in the file
    if (fstat(Recording.file, &now) == 0)
        reached = std::clamp<int64_t>(int64_t(now.st_size) - Recording.written, 0,
                                      int64_t(Recording.pending.size()));
    const size_t lastEnd = Recording.pending.rfind('\n', reached > 0 ? size_t(reached - 1) : 0);
    const int64_t whole = reached > 0 && lastEnd != std::string::npos ? int64_t(lastEnd) + 1 : 0;
    Recording.written += whole;
    if (ftruncate(Recording.file, off_t(Recording.written)) != 0)
        std::perror("rotordesk: cutting the recording back to its last whole line");
}

// Writes the pending lines; false when the file took them not all or is
// no longer at its path.  The file keeps whole lines only either way.
bool WritePending(void)
{
    Recording.lastFlushMs = PlotClock();
    if (!FileStillAtItsPath()) {
        Recording.pending.clear();
        return false;
    }
    if (Recording.pending.empty())
        return true;
    const int written = CVI_WriteFile(Recording.file, Recording.pending.data(),
                                      unsigned(Recording.pending.size()));
    const bool whole = written == int(Recording.pending.size());
    if (whole)
        Recording.written += int64_t(Recording.pending.size());
    else
        CutBackToWholeLines();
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

// The first RECORD_STATUS_TEXT_MOST bytes of `text` at most, cut before a
// UTF-8 character rather than inside one.
std::string_view StatusCell(const char *text)
{
    size_t length = strnlen(text, RECORD_STATUS_TEXT_MOST + 1);
    if (length > RECORD_STATUS_TEXT_MOST) {
        length = RECORD_STATUS_TEXT_MOST;
        while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80)
            length--;
    }
    return std::string_view(text, length);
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
    Recording = RecordingRecord{-1, {}, 0, 0, 0, 0, {}};
}

int StartRecording(const char *path)
{
    const int file = CVI_OpenFile(path, VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_BINARY);
    if (file < 0)
        return 0;
    StopRecording();
    Recording.file = file;
    Recording.path = path;
    Recording.written = 0;
    Recording.startMs = PlotClock();
    Recording.lastFlushMs = Recording.startMs;
    Recording.frames = 0;
    std::string &header = Recording.pending;
    header.clear();
    AppendHeaderCell(&header, RECORD_TIME_COLUMN);
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
        AppendHeaderCell(&header, SeriesCaption(k), SeriesField(k).key);
    AppendHeaderCell(&header, RECORD_STATUS_COLUMN);
    AppendHeaderCell(&header, InLanguage({RECORD_FLAGS_FIELD.english, RECORD_FLAGS_FIELD.chinese}),
                     RECORD_FLAGS_FIELD.key);
    for (const FieldRow &field : REALTIME_FIELDS)
        AppendHeaderCell(&header, InLanguage({field.rawEnglish, field.rawChinese}),
                         RawColumnKey(field).c_str());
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
        AppendFixed(&line, shown.value[k], SeriesField(k).decimals);
    }
    line += ',';
    AppendQuotedIfNeeded(&line, StatusCell(statusText));
    line += ',';
    AppendInteger(&line, FieldValue(RECORD_FLAGS_FIELD, payload));
    for (const FieldRow &field : REALTIME_FIELDS) {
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
    KeepRecordingInHistory(path);
    ShowRecordingState();
    return 0;
}
