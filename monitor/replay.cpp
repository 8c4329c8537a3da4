// Reading a flight recording back; see replay.h.
#include "monitor/replay.h"

#include "monitor/recording.h"
#include "ui/regular_file.h"
#include "ui/ui.h"

#include <charconv>
#include <cstring>
#include <fcntl.h>

static_assert(REPLAY_LINE_LIMIT >= 32 * RECORD_LINE_MOST,
              "a line of the writer must stay far under the replay's limit");

namespace {

enum {
    REPLAY_CHUNK = 65536,          // bytes read from the file at a time
    REPLAY_TIME_MOST = 1LL << 40,  // ms of a recording at most (34 years)
};

// What NextLine found.
enum LineResult {
    LINE_WHOLE,       // a line and its newline
    LINE_CUT,         // bytes after the last newline, where the file ends
    LINE_END,         // the file ended after a newline
    LINE_TOO_LONG,    // more than REPLAY_LINE_LIMIT bytes without a newline
    LINE_UNREADABLE,  // the read failed
};

// A file read a chunk at a time.
struct LineReader {
    int file;
    std::vector<char> chunk;  // REPLAY_CHUNK bytes
    size_t at;                // next byte of chunk to take
    size_t end;               // bytes of chunk read
    bool fileEnded;           // the last read reached the end of the file
};

// The next line of `reader` into *line, without its newline.
LineResult NextLine(LineReader *reader, std::string *line)
{
    line->clear();
    for (;;) {
        if (reader->at == reader->end) {
            if (reader->fileEnded)
                return line->empty() ? LINE_END : LINE_CUT;
            const int n = CVI_ReadFile(reader->file, reader->chunk.data(), REPLAY_CHUNK);
            if (n < 0)
                return LINE_UNREADABLE;
            reader->at = 0;
            reader->end = size_t(n);
            reader->fileEnded = n < REPLAY_CHUNK;  // CVI_ReadFile stops short only at the end
            continue;
        }
        const char *start = reader->chunk.data() + reader->at;
        const char *newline =
            static_cast<const char *>(std::memchr(start, '\n', reader->end - reader->at));
        const size_t take = newline != nullptr ? size_t(newline - start) : reader->end - reader->at;
        if (line->size() + take > REPLAY_LINE_LIMIT)
            return LINE_TOO_LONG;
        line->append(start, take);
        reader->at += take;
        if (newline != nullptr) {
            reader->at++;
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            return LINE_WHOLE;
        }
    }
}

// Splits one CSV line into its cells, reusing the strings of *cells;
// quoted cells may hold commas and doubled quotes.  Returns the number of
// cells (the first of *cells are they).
size_t SplitCells(const std::string &line, std::vector<std::string> *cells)
{
    size_t count = 0;
    auto nextCell = [&]() -> std::string * {
        if (count == cells->size())
            cells->emplace_back();
        std::string *cell = &(*cells)[count++];
        cell->clear();
        return cell;
    };
    std::string *cell = nextCell();
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                *cell += '"';
                i++;
            } else if (c == '"') {
                quoted = false;
            } else {
                *cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cell = nextCell();
        } else {
            *cell += c;
        }
    }
    return count;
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

// Where the header puts time_ms and each raw_ column.
struct ColumnPlaces {
    size_t time;
    size_t raw[RECORD_RAW_FIELDS];
};

// Finds the columns in the header line; false with *missing the first key
// it lacks.
bool FindColumns(const std::string &header, ColumnPlaces *places, std::string *missing)
{
    std::vector<std::string> cells;
    cells.resize(SplitCells(header, &cells));
    for (std::string &cell : cells)
        cell = CellKey(cell);
    auto find = [&](const std::string &key, size_t *place) {
        for (size_t i = 0; i < cells.size(); i++)
            if (cells[i] == key) {
                *place = i;
                return true;
            }
        *missing = key;
        return false;
    };
    if (!find(RECORD_TIME_COLUMN.key, &places->time))
        return false;
    for (int f = 0; f < RECORD_RAW_FIELDS; f++)
        if (!find(RawColumnKey(REALTIME_FIELDS[f]), &places->raw[f]))
            return false;
    return true;
}

// The frame of one line, or false with *bad the key of the first cell
// that is missing or out of its range.
bool ParseFrameLine(const std::string &line, const ColumnPlaces &places, int64_t lastTimeMs,
                    std::vector<std::string> *cells, RecordedFrame *frame, std::string *bad)
{
    const size_t count = SplitCells(line, cells);
    long long value = 0;
    if (places.time >= count || !ParseInteger((*cells)[places.time], &value) ||
        value < lastTimeMs || value > REPLAY_TIME_MOST) {
        *bad = RECORD_TIME_COLUMN.key;
        return false;
    }
    frame->timeMs = value;
    for (int f = 0; f < RECORD_RAW_FIELDS; f++) {
        const FieldRow &field = REALTIME_FIELDS[f];
        if (places.raw[f] >= count || !ParseInteger((*cells)[places.raw[f]], &value) ||
            !FieldValueFits(field, value)) {
            *bad = RawColumnKey(field);
            return false;
        }
        PutFieldValue(field, value, frame->payload);
    }
    return true;
}

std::string LineText(const char *path, long long lineNumber)
{
    return std::string(path) + " line " + std::to_string(lineNumber);
}

std::string TooLongText(const char *path, long long lineNumber)
{
    return LineText(path, lineNumber) + ": longer than " + std::to_string(REPLAY_LINE_LIMIT) +
           " bytes, not a recording";
}

// Reads the open recording; see ReadRecording.
int ReadLines(const char *path, LineReader *reader, std::vector<RecordedFrame> *frames,
              std::string *error, std::string *note)
{
    std::string line;
    LineResult result = NextLine(reader, &line);
    switch (result) {
    case LINE_END: *error = std::string(path) + ": empty, not a recording"; return 0;
    case LINE_TOO_LONG: *error = TooLongText(path, 1); return 0;
    case LINE_UNREADABLE: *error = std::string("cannot read the recording ") + path; return 0;
    case LINE_WHOLE: case LINE_CUT: break;
    }
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    ColumnPlaces places{};
    std::string missing;
    if (!FindColumns(line, &places, &missing)) {
        *error = std::string(path) + ": not a recording (no " + missing + " column)";
        return 0;
    }
    long long lineNumber = 1;
    long long cutLine = 0;  // the number of a last line without its newline
    int64_t lastTimeMs = 0;
    std::vector<std::string> cells;
    while (result == LINE_WHOLE) {
        result = NextLine(reader, &line);
        lineNumber++;
        switch (result) {
        case LINE_END: break;
        case LINE_CUT: cutLine = lineNumber; break;
        case LINE_TOO_LONG: *error = TooLongText(path, lineNumber); return 0;
        case LINE_UNREADABLE: *error = std::string("cannot read the recording ") + path; return 0;
        case LINE_WHOLE: {
            if (line.empty())
                continue;
            RecordedFrame frame{};
            std::string bad;
            if (!ParseFrameLine(line, places, lastTimeMs, &cells, &frame, &bad)) {
                *error = LineText(path, lineNumber) + ": bad " + bad;
                return 0;
            }
            if (frames->size() >= REPLAY_FRAME_LIMIT) {
                *error = std::string(path) + ": more than " + std::to_string(REPLAY_FRAME_LIMIT) +
                         " frames, too long to replay";
                return 0;
            }
            lastTimeMs = frame.timeMs;
            frames->push_back(frame);
            break;
        }
        }
    }
    const std::string cut =
        cutLine > 0 ? "the last line (" + std::to_string(cutLine) + ") is incomplete" : "";
    if (frames->empty()) {
        *error = std::string(path) + ": no frames recorded" + (cutLine > 0 ? ", " + cut : "");
        return 0;
    }
    if (cutLine > 0)
        *note = std::string(path) + ": " + cut + " and was left out";
    return 1;
}

}  // namespace

int ReadRecording(const char *path, std::vector<RecordedFrame> *frames, std::string *error,
                  std::string *note)
{
    frames->clear();
    error->clear();
    note->clear();
    // A pipe or a device would hold start-up up (or forever); only a file
    // is a recording, and opening it never waits.
    const int file = OpenRegularFile(path, O_RDONLY);
    if (file == REGULAR_FILE_NOT_REGULAR) {
        *error = std::string(path) + ": not a regular file";
        return 0;
    }
    if (file < 0) {
        *error = std::string("cannot open the recording ") + path;
        return 0;
    }
    LineReader reader{file, std::vector<char>(REPLAY_CHUNK), 0, 0, false};
    const int read = ReadLines(path, &reader, frames, error, note);
    CVI_CloseFile(file);
    if (!read)
        std::vector<RecordedFrame>().swap(*frames);
    return read;
}
