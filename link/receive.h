// The receive loop: RecTimer, the tick callback of RECEIVE_TIMER, takes
// every input report already waiting, accepts each as a frame, hands it to
// the decoder of its command code and toggles LINK_LED after every
// dispatched frame.  It never waits for a report.  It also keeps the link
// statistics shown in LINK_STATS.
//
// Where the reports come from: while the link's reader runs (LinkUseReader,
// link/reader.h) from the reader's buffer, in the order they arrived, each
// with its arrival stamp, and the tick calls no hidapi function; otherwise
// the tick reads the device itself, and the stamp is the clock at the read.
// Either way RxArrivalMs holds the stamp while the report is dispatched.
//
// RecTimer, on EVENT_TIMER_TICK only, always returning 0.  While no device
// is open it only lets the reconnect watch's find be taken
// (AdoptFoundController, link/reconnect.h).  Otherwise up to
// RECEIVE_REPORTS_PER_TICK times (from the reader's buffer: up to
// RECEIVE_BUFFERED_PER_TICK times, and for no longer than
// RECEIVE_TICK_BUDGET_MS, so that the window answers while a backlog is
// taken):
//   1. The next report into Com.rxReport: ReaderTake, or
//      hid_read_timeout(handle, Com.rxReport, 65, 0), which returns at once.
//      0: nothing more waits, the tick ends.
//      Negative: the controller is gone (from the reader: after every
//      report that came before the failure); hidapi's reason goes to
//      standard error, the link is closed as switching off closes it
//      (CloseLostLink: with the reader the controller is then watched
//      for, else CONNECT_SWITCH is turned off) and MSG_CONTROLLER_LOST
//      shown; the tick ends.  CalibFlag stays pending.
//   2. AcceptFrame; a report that is no frame is counted as invalid and
//      dropped silently, LINK_LED unchanged.
//   3. By Com.rxCommand, through its row of FrameHandlers (dispatch.h,
//      defined in app/): 1 RealTimeFrame, 2 Sensor1Frame, 3 Sensor2Frame,
//      5 ConfigReply (when it returns 0 step 4 is left out), 15
//      AcknowledgementFrame below, every other code nothing.
//      A frame whose payload is shorter than its row's shortest (a
//      real-time or sensor frame shorter than its record) is still a valid
//      frame: no handler sees it, but it is dispatched and counted, so
//      LINK_LED toggles.
//   4. LINK_LED toggles (Com.linkLedState 0 <-> 1).
//   5. When the frame's handling showed a pop-up (MessagesShown moved) the
//      tick ends: at most one message comes from one tick, and the reports
//      behind it are taken on the next tick, after it was closed.
// Without the reader: the kernel keeps at most 64 reports for the device,
// so one tick empties it; RECEIVE_TIMER ticks every 10 ms, so at the
// controller's highest rate (1000 frames a second) about 10 wait at a tick
// and none is lost while the ticks run.  With the reader nothing is lost
// while they stand still either (a message open, a busy window), up to the
// reader's buffer of READER_CAPACITY reports.
// Acknowledgement (command 15), the acknowledged code in payload bytes 0, 1,
// told first to LinkListeners.acknowledged (link/frame.h), then to its row
// of AcknowledgementHandlers (dispatch.h, defined in app/):
//   4  CalibrationFinished: MONITOR_CALIB_TIMER disabled,
//      MONITOR_CALIB_COUNTDOWN hidden, MSG_CALIBRATION_FINISHED, then
//      MONITOR_REVERSE_1 to _4 unchecked
//   5  ConfigWriteAcknowledged: the write confirmed, MSG_WRITE_SUCCESSFUL
//   6  ResetAcknowledged: MSG_RESET_SYSTEM
//   any other code, or a payload shorter than 2 bytes: nothing
// Once a second RecTimer writes into LINK_STATS the frames accepted per
// second over that second and the reports dropped as invalid since
// connecting, e.g. "48 frames/s · 0 invalid" or "48 帧/秒 · 0 无效", and
// when the reader's buffer was ever full the reports it lost, "48 frames/s
// · 0 invalid · 12 lost" / "48 帧/秒 · 0 无效 · 12 丢失".  When the ticks
// stood still for more than LINK_STATS_STALL_MS (a message was open) the
// reports that piled up are not counted as a rate: the second starts
// afresh after the first tick that emptied the input buffer.  For
// RECONNECT_STEADY_MS after an automatic reconnect the time of it stays
// there instead.  While disconnected LINK_STATS reads "not connected" /
// "未连接".
#pragma once

#include <cstdint>

#include "link/state.h"  // LinkStats, PlotClock, RxArrivalMs
#include "ui/ui.h"

enum {
    RECEIVE_REPORTS_PER_TICK = 64,  // reports taken at most per tick: as many
                                    // as the kernel keeps for the device
    RECEIVE_BUFFERED_PER_TICK = 8192,  // from the reader's buffer, at most
    RECEIVE_TICK_BUDGET_MS = 40,    // a tick taking from the reader's buffer
                                    // ends once it has run this long, so with
                                    // the report it finishes it stays under
                                    // 50 ms
    RECEIVE_CLOCK_EVERY = 8,        // reports between two looks at the clock
    RECEIVE_REPORT_SIZE = 65,       // bytes asked for per read
};

ROTORDESK_CALLBACK(RecTimer);

// The handler of an acknowledgement in Com, as above.  Returns 1: the
// tick's tail follows.
int AcknowledgementFrame(void);
