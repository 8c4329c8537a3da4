// Flight-data recording: while MONITOR_RECORD_SWITCH is on, every decoded
// real-time frame becomes one line of a CSV file (UTF-8).  The receive
// tick only appends the line to a buffer in memory; MONITOR_PLOT_TIMER
// writes the buffer out every RECORD_FLUSH_MS and stopping writes the rest,
// so the receive tick never waits for the disk.
//
// The file: one header line, each column "Caption [key]" with the caption
// in the current language and the stable English key, then one line per
// frame: time_ms (the frame's arrival, RxArrivalMs, since the recording
// started; frames that arrived before the start are left out), the shown
// values of the series (series.h) at the page's decimals, status (the
// text MONITOR_CALIB_STATUS shows, quoted when it holds a comma or a
// quote), flags (statusFlags as a number), then every field of
// REALTIME_FIELDS as received: raw_readout1 .. raw_readout9, raw_stick1 ..
// raw_stick4, raw_value1 .. raw_value4, raw_level, raw_flags, raw_calib
// (columns.h).  Captions and keys are the table's.
// Lines end in "\n".  Numbers never depend on the locale.
//
// The file holds whole lines only, whatever happens: a write the disk
// takes only in part is cut back to the last whole line, and a file that
// is no longer where it was opened (its folder removed or moved) ends the
// recording at the next write instead of taking lines nobody will see.
#pragma once

#include "monitor/columns.h"
#include "monitor/series.h"
#include "ui/ui.h"

#include <cstdint>
#include <string>

enum {
    RECORD_FLUSH_MS = 250,             // the buffer goes to the file this often
    RECORD_BUFFER_LIMIT = 4 << 20,     // bytes held at most between flushes;
                                       // beyond, the oldest waiting lines
                                       // would be lost, so a frame writes then
    RECORD_STATUS_TEXT_MOST = 63,      // bytes of the status text recorded at most
                                       // (the status texts take 15 at most)
};

// The longest line RecordFrame can write, in bytes with its "\n": time_ms
// as a 64-bit number, each shown value at most as "-" and 20 digits, "."
// and 6 decimals, the status quoted with every byte a doubled quote, the
// flags, and each raw field.  A recording's line is about 150 bytes.
constexpr int RECORD_SHOWN_DIGITS_MOST = 1 + 20 + 1 + 6;
constexpr int RECORD_LINE_MOST = 20 + MONITOR_SERIES_COUNT * (1 + RECORD_SHOWN_DIGITS_MOST) +
                                 1 + (2 + 2 * RECORD_STATUS_TEXT_MOST) + 1 + 5 +
                                 RECORD_RAW_FIELDS * (1 + RECORD_FIELD_DIGITS_MOST) + 1;

// The recording under way, if any.
struct RecordingRecord {
    int file;             // open CSV file, -1 when not recording
    std::string path;     // the path it was opened at, which must name
                          // the open file at every write
    int64_t written;      // bytes in the file, whole lines only
    int64_t startMs;      // PlotClock() at the start
    uint64_t frames;      // lines written or waiting
    int64_t lastFlushMs;  // PlotClock() at the last write to the file
    std::string pending;  // whole lines not yet written to the file
};
extern RecordingRecord Recording;

// Not recording, nothing pending (tests; the file of a recording under way
// is closed).
void ResetRecording(void);

// Starts recording into `path` (created or emptied) with the header line
// in the current language.  Returns 1, or 0 when the file cannot be opened
// (then nothing changes).  A recording under way is stopped first.
int StartRecording(const char *path);

// Writes what is pending and closes the file; nothing when not recording.
// Returns 1, or 0 when the last write failed or the file was no longer at
// its path (the file keeps the whole lines that reached it).
int StopRecording(void);

// Appends the line of one decoded frame: its shown values, the status text
// shown after it (its first RECORD_STATUS_TEXT_MOST bytes, cut before a
// character, not inside it) and its fields as received.  Nothing when not
// recording.
//   payload  the frame's RECORD_PAYLOAD_LENGTH payload bytes as received
void RecordFrame(const MonitorShownRecord &shown, const char *statusText, const uint8_t *payload);

// Called on every tick of MONITOR_PLOT_TIMER: every RECORD_FLUSH_MS writes
// the pending lines and shows the elapsed time and the frames in
// MONITOR_RECORD_STATUS beside the switch.  A failed write, or a file no
// longer at its path (fstat shows no link left, or the path names another
// file or none), stops the recording, turns the switch off and shows
// MSG_RECORD_WRITE_FAILED; the file keeps the whole lines written before.
void ServeRecording(void);

// The switch and MONITOR_RECORD_STATUS as the recording stands, on the
// current MONITOR_PAGE: off and "", or on and "1:05 · 65012 frames"
// ("1:05 · 65012 帧").
void ShowRecordingState(void);

// Ends a recording under way cleanly, as the link closes: the pending
// lines are written, the file closed, the switch turned off; a failed last
// write or a file no longer at its path shows MSG_RECORD_WRITE_FAILED.
// Nothing when not recording.
void EndRecordingWithTheLink(void);

// RecordSwitch, commit of MONITOR_RECORD_SWITCH.  On: without a link the
// switch goes back off with MSG_RECORD_NEEDS_LINK; otherwise the file
// dialog proposes "flight-YYYYMMDD-HHMMSS.csv" in the settings start
// folder; a cancel turns the switch back off, a file that cannot be opened
// too, with MSG_RECORD_NOT_OPENED.  Off: stops and closes.
ROTORDESK_CALLBACK(RecordSwitch);
