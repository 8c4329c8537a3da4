// The flight monitor: real-time frames (command 1) decoded and shown on
// MONITOR_PAGE, including the calibration-running and locked states.
#pragma once

#include <cstdint>

#include "link/protocol.h"  // RealTimeRecord, REALTIME_FIELDS, REALTIME_LENGTH

enum {
    MONITOR_CALIB_GROUP_SIZE = 7,  // controls dimmed while a calibration runs
    MONITOR_BAR_COUNT = 18,    // indicators of the level bar
    CALIB_STATUS_RANGE_RUNNING = 131,  // stick-range calibration under way:
                                       // the countdown runs
};

// Status-flag bits of statusFlags that drive more than one indicator.
enum {
    STATUS_CALIB_RUNNING = 0x0400,  // bit 10: a calibration is under way
    STATUS_LOCKED = 0x1000,         // bit 12: the controller is locked
};

// The last real-time payload, values as received (unscaled), in payload
// order.  One global, all zero at start.
extern RealTimeRecord RealTimeData;

// What the monitor remembers between frames.
struct MonitorRecord {
    uint8_t hasLastStatus;  // 1 once a frame carried a status with a text
    uint8_t lastStatus;     // calibStatus of the last such frame: the text
                            // that the locked text gives way to when the
                            // controller is unlocked by a frame whose
                            // status has no text
    uint8_t live;           // 1 once a frame filled the page since the link
                            // last went down (ShowMonitorNotLive)
};

extern MonitorRecord Monitor;

// RealTimeData and Monitor back to zero, the chart and the recording
// (ResetPlot, ResetRecording) as at start.  For test set-up only.
void ResetMonitorRecords(void);

// The controls that take no input (dimmed) while the controller reports a
// calibration under way: every control whose press would send a command
// into the running calibration from the monitor page.  The four
// calibration buttons lie on MONITOR_PAGE, the read and write buttons
// beside the tabs on MAIN_PANEL.
struct CalibGroupControl {
    bool onMainPanel;  // on MAIN_PANEL, else on MONITOR_PAGE
    int control;       // control id
};
extern const CalibGroupControl MONITOR_CALIB_GROUP[MONITOR_CALIB_GROUP_SIZE];

// Handler of an accepted command-1 frame in Com (payload at rxReport + 6,
// length rxLength).  A payload of at least REALTIME_LENGTH bytes is decoded
// by REALTIME_FIELDS (bytes past the record are ignored) into RealTimeData
// and shown on the MONITOR_PAGE of the current MAIN_PANEL, each value as
// its row scales it: readouts, sticks with the reverse
// preview (boxes read now), doubled values, status text, bar, flags, the
// calibration-running display (group dimmed, MONITOR_CALIB_LED, countdown
// and its timer, CalibCount set to 30 when no calibration runs) and the
// locked state, whose text replaces the status text.  A status without
// text leaves the status display as it was, unless it shows the locked
// text and the frame is unlocked: then it shows the last status text any
// frame carried (empty if none has).  A shorter payload changes nothing:
// RealTimeData, the page and CalibCount keep what they held.  Then the
// chart and a recording under way take the frame.  Returns 1: the receive
// loop's tail follows.
int RealTimeFrame(void);

// What the link going down leaves on MONITOR_PAGE, so that no frozen value
// passes for a live one: the countdown stopped and hidden, the calibration
// group (with the read and write buttons) free again, the bar, flag and
// calibration indicators dark, and the readouts, sticks, doubled values,
// status text and the calibration's state and instruction dimmed until the
// next real-time frame that RealTimeFrame shows, which undims them.
void ShowMonitorNotLive(void);

// Writes the status text the last frames left (the locked text, or the
// last status any frame carried) in the language of LanguageSetting into
// MONITOR_CALIB_STATUS, with no such frame yet leaving the display, and the
// calibration's state and instruction beside it (MONITOR_CALIB_STATE,
// MONITOR_CALIB_HINT: "Finished" / "已完成") as that frame left them.
void ShowMonitorStatusInLanguage(void);
