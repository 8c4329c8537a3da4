// The link's state: what was last received and sent, the open device, the
// pending command and sensor-check mode, the link statistics, the program's
// one clock with the arrival stamp, and the automatic reconnect.  Every
// unit of link/ and the features that fill the link's slots reach this
// state here, so the link's files include one another one way only.
#pragma once

#include <cstdint>

#include <hidapi/hidapi.h>

// The link record: what was last received and sent, the link indicator and
// the connection state.  One global instance, all zero at start.
struct LinkRecord {
    uint8_t rxReport[512];  // receive area: each input report is read into
                            // its start, so a frame begins at byte 0
    uint8_t txReport[512];  // transmit area: the 65-byte output report is
                            // built at its start; bytes 65 on are unused
    uint16_t rxCommand;     // command code of the last accepted frame
    uint16_t rxLength;      // payload length of the last accepted frame;
                            // the payload starts at rxReport[6]
    uint16_t rxChecksum;    // checksum field of the last accepted frame
    uint8_t linkLedState;   // 0 or 1: the state last shown on LINK_LED
    uint8_t connected;      // 1 while the controller is open, else 0;
                            // nothing is sent while it is 0
};

extern LinkRecord Com;

// Payload assembly area shared by every sender: a sender writes its payload
// at the start and passes TxBuffer and the length to FrameData.  Sending
// does not change it.
extern uint8_t TxBuffer[256];

// 1 when the last report FrameData handed to the device was not taken
// whole (hid_write negative, the controller gone, or short), 0 when it was.  A call
// of FrameData that sends nothing leaves it as it was.  The send timer reads
// it to keep a pending command pending when its frame never left.
extern uint8_t FrameWriteFailed;

// The open controller, or nullptr while disconnected.  Written only by
// ComConfig, by Disconnect and by the language switch.
extern hid_device *handle;

// Pending-command slot served by the send timer while MONITOR_PAGE is
// active; 0 nothing pending.  Setting it replaces whatever was pending.
//   1 compass calibration, 4 stick range, 5 channel reverse, 6 stick centre
//   (their calibration codes, link/protocol.h), 7 configuration request, 8
//   configuration write; each has its row of WaitingCommands (pending.h).
// It survives disconnecting and a language switch, held (CalibHeld); any
// other value is left alone by the send timer.
extern uint8_t CalibFlag;

enum {
    PENDING_CONFIG_READ = 7,   // CalibFlag: the configuration request
    PENDING_CONFIG_WRITE = 8,  // CalibFlag: the configuration write
};

// 1 while the command in CalibFlag is held: the link closed before it was
// sent (switched off, controller lost, language switch), it was pressed
// while the link was off, or the device refused its frame.  The send timer
// leaves a held command alone, so that it never goes to whatever
// controller is connected next; only PENDING_SEND_BUTTON makes it an
// ordinary waiting command again, and a new command replaces it.  0 while
// nothing is held; survives a language switch.
extern uint8_t CalibHeld;

// 1 in sensor-check mode (SENSOR_TABS shown, the two sensor requests sent
// by turns), else 0.
extern uint8_t sensorCheckEnable;

// The scheduler's own memory: which sensor-check record is asked for next.
struct SchedulerRecord {
    uint8_t sensorRequestTurn;  // 0: sensor check 1 next, 1: sensor check 2.
                                // Never reset by the program, so leaving the
                                // mode after an odd number of requests
                                // resumes with the other.
};

extern SchedulerRecord Scheduler;

enum {
    LINK_STATS_PERIOD_MS = 1000,  // LINK_STATS is brought up to date this often
    LINK_STATS_STALL_MS = 250,    // ticks further apart than this stood still
};

// What the receive loop has counted since connecting.
struct LinkStatsRecord {
    uint32_t accepted;        // frames accepted in the current period
    uint32_t acceptedTotal;   // frames accepted since connecting
    uint32_t invalid;         // reports dropped as invalid since connecting
    int64_t periodStartMs;    // PlotClock() when the period began
    int64_t lastTickEndMs;    // PlotClock() at the end of the last tick
    uint8_t periodRunning;    // 0 until the first tick after connecting that
                              // emptied the input buffer
    uint8_t catchingUp;       // the ticks stood still; the period starts
                              // afresh once the input buffer was emptied
};

extern LinkStatsRecord LinkStats;

// The program's one clock: milliseconds of a monotonic clock, the steady
// clock unless a test replaces it.  The reader stamps each report's
// arrival with it on its own thread, and the link statistics, the chart,
// the recording and every time-out read "now" through it, so a stamp and
// "now" always compare.  A test may replace it only while no reader runs
// (before connecting with LinkUseReader on, or after disconnecting).
extern int64_t (*PlotClock)(void);
// The same clock under the name the link statistics first knew it by:
// assigning either name replaces both.
extern int64_t (*&LinkStatsClock)(void);

// The wall clock: milliseconds since 1970-01-01 00:00 UTC, the system
// clock unless a test replaces it.  The times the window shows of an event
// (a command sent, a reply read, a reconnect) come from it; no time-out
// reads it, since the system clock may be set back or forward at any time.
extern int64_t (*WallClock)(void);

// The wall-clock time of a moment `plotMs` on PlotClock (an arrival stamp,
// say): WallClock() less the time elapsed on PlotClock since then.
int64_t WallClockAt(int64_t plotMs);

// `wallMs` (as WallClock gives it) as the local time of day "14:03:12"
// into `text`; `size` 9 or more holds it whole.  A time the C library
// cannot convert gives "--:--:--".
void FormatLocalClock(int64_t wallMs, char *text, unsigned size);

// Arrival time, on PlotClock, of the report being dispatched now: the
// reader's stamp of it, or without the reader PlotClock() at the read.
// The receive tick sets it before it accepts each report; a handler reads
// it for the frame it handles (the chart's ring, the recording's time).
extern int64_t RxArrivalMs;

enum {
    RECONNECT_STEADY_MS = 10000,  // a controller lost again this soon after
                                  // a reconnect is not watched for again;
                                  // the link line says "reconnected" as long
};

// The automatic reconnect as the window's thread sees it (link/reconnect.h).
struct LinkReconnectRecord {
    uint8_t watching;       // 1 while the watch looks for a lost controller
    int64_t reconnectedMs;  // PlotClock() at the last automatic reconnect,
                            // 0 after connecting with the switch
};

extern LinkReconnectRecord Reconnect;

// Every record above back to its state at start: not connected, no device,
// nothing pending or held, sensor check off, the sensor alternation at
// check 1, the statistics empty, no reconnect (PlotClock stays).  For test
// set-up only; the program never calls it (a disconnect keeps the pending
// command, held, and the sensor alternation).
void ResetLinkRecords(void);
