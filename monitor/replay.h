// Reading a flight recording (recording.h) back, for the demo's replay:
// the frames as the controller sent them and when they came.  The file is
// read line by line in a buffer of its own size, so a file of any size
// costs memory only for the frames it holds.
#pragma once

#include "monitor/columns.h"

#include <cstdint>
#include <string>
#include <vector>

enum {
    // Bytes a line may hold before its newline.  The writer's lines are
    // about 150 bytes and never over RECORD_LINE_MOST (recording.h); the
    // header is under 2 kB in either language.  A longer line is no
    // recording's, and the file is refused as soon as it is met.
    REPLAY_LINE_LIMIT = 65536,
    // Frames a replay holds at most: 9 h 19 min at 1000 frames/s, the most
    // a full-speed USB HID endpoint delivers (186 h at the demo's 50), in
    // 1.3 GB.  A file with more is refused as too long.
    REPLAY_FRAME_LIMIT = 1 << 25,
};

// One recorded frame: when it came and its payload as the controller sent it.
struct RecordedFrame {
    int64_t timeMs;
    uint8_t payload[RECORD_PAYLOAD_LENGTH];
};

// Reads a recording: the header must name time_ms and every raw_ column (in
// any order, other columns are ignored), each line must give them as whole
// numbers in their field's range, times never falling, from 0 to 2^40 ms.
// A line counts only with its newline: a last line without one, as a
// recording cut short by a full disk or a crash ends, is left out however
// it reads, and *note says so in one line ("PATH: the last line (444) is
// incomplete and was left out"); otherwise *note is empty.  Empty lines are
// skipped; "\r\n" line ends and a UTF-8 byte order mark are taken.
// Returns 1 with every frame in *frames, or 0 with *frames empty and one
// line of reason in *error: missing or unreadable, not a regular file
// (never waited on), empty, not a recording (a header without the
// columns), a bad line and its number, a line over REPLAY_LINE_LIMIT bytes
// and its number, over REPLAY_FRAME_LIMIT frames, no frames (", the last
// line (2) is incomplete" added when a cut line was all there was); *note
// is empty then.
int ReadRecording(const char *path, std::vector<RecordedFrame> *frames, std::string *error,
                  std::string *note);
