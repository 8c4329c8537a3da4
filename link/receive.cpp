// Receive loop: every input report waiting at a tick of RECEIVE_TIMER,
// dispatched by command code, the acknowledgements and the link
// statistics; see receive.h.
#include "link/receive.h"

#include <chrono>
#include <cstdio>

#include "app/messages.h"
#include "app/panelset.h"
#include "link/byteorder.h"
#include "link/connect.h"
#include "link/device.h"
#include "link/dispatch.h"
#include "link/frame.h"
#include "link/protocol.h"
#include "link/reader.h"
#include "link/reconnect.h"
#include "ui/panels.h"

// The LINK_STATS text, by language: frames per second, invalid reports,
// and the reports the reader's full buffer lost, when there are any.
static const char *const LINK_STATS_ENGLISH = "%u frames/s · %u invalid";
static const char *const LINK_STATS_CHINESE = "%u 帧/秒 · %u 无效";
static const char *const LINK_STATS_LOST_ENGLISH = "%u frames/s · %u invalid · %llu lost";
static const char *const LINK_STATS_LOST_CHINESE = "%u 帧/秒 · %u 无效 · %llu 丢失";

// Called at the end of every tick: a clock read, and once a period one text
// written.  A period counts only frames that arrived while it ran: when the
// ticks stood still (a message was open, or the program could not run) the
// reports that piled up meanwhile are drained first, and the period starts
// afresh once a tick has found the input buffer empty.
static void UpdateLinkStats(bool bufferEmptied)
{
    const int64_t now = LinkStatsClock();
    if (LinkStats.periodRunning && now - LinkStats.lastTickEndMs > LINK_STATS_STALL_MS)
        LinkStats.catchingUp = 1;
    LinkStats.lastTickEndMs = now;
    if (!LinkStats.periodRunning || LinkStats.catchingUp) {
        if (!bufferEmptied)
            return;
        LinkStats.periodRunning = 1;
        LinkStats.catchingUp = 0;
        LinkStats.periodStartMs = now;
        LinkStats.accepted = 0;
        return;
    }
    const int64_t elapsed = now - LinkStats.periodStartMs;
    if (elapsed < LINK_STATS_PERIOD_MS)
        return;
    const unsigned perSecond =
        static_cast<unsigned>((LinkStats.accepted * 1000LL + elapsed / 2) / elapsed);
    const bool english = LanguageSetting == LANGUAGE_ENGLISH;
    const unsigned long long lost = ReaderDropped();
    char text[96];
    if (lost == 0)
        std::snprintf(text, sizeof text, english ? LINK_STATS_ENGLISH : LINK_STATS_CHINESE,
                      perSecond, static_cast<unsigned>(LinkStats.invalid));
    else
        std::snprintf(text, sizeof text, english ? LINK_STATS_LOST_ENGLISH : LINK_STATS_LOST_CHINESE,
                      perSecond, static_cast<unsigned>(LinkStats.invalid), lost);
    if (!ReconnectNoteShown(now))
        SetCtrlVal(MAIN_PANEL, LINK_STATS, text);
    LinkStats.periodStartMs = now;
    LinkStats.accepted = 0;
}

// The controller went away under an open handle: hidapi's reason on
// standard error, the link closed as switching off closes it (and watched
// for, with the reader), and one message for the operator.  A pending
// command stays pending.
static void ControllerLost(const char *reason)
{
    PrintDeviceFailure("hid_read_timeout", reason);
    CloseLostLink();
    ShowMessage(MSG_CONTROLLER_LOST);
}

int AcknowledgementFrame(void)
{
    // Without both bytes there is no acknowledged code, only the checksum
    // behind a shorter payload.
    if (Com.rxLength < ACK_LENGTH)
        return 1;
    const uint16_t code = GetU16(Com.rxReport + 6);
    if (LinkListeners.acknowledged != nullptr)
        LinkListeners.acknowledged(code);
    for (const AcknowledgementHandler &handler : AcknowledgementHandlers)
        if (handler.code == code) {
            handler.handle();
            break;
        }
    return 1;
}

// Accepts the report just read into Com.rxReport, dispatches it and toggles
// LINK_LED after it.  Returns false when its handling showed a pop-up: the
// tick ends there, and what waits behind it is taken on the next tick, after
// the operator has closed it.
static bool HandleReport(int bytesRead)
{
    if (!AcceptFrame(bytesRead)) {
        LinkStats.invalid++;
        return true;
    }
    LinkStats.accepted++;
    LinkStats.acceptedTotal++;
    const uint32_t messagesBefore = MessagesShown;

    for (const FrameHandler &handler : FrameHandlers)
        if (handler.command == Com.rxCommand) {
            if (Com.rxLength >= handler.shortest && !handler.handle())
                return false;
            break;
        }

    Com.linkLedState = Com.linkLedState == 1 ? 0 : 1;
    SetCtrlVal(MAIN_PANEL, LINK_LED, Com.linkLedState);
    return MessagesShown == messagesBefore;
}

// The next report into Com.rxReport, and RxArrivalMs: from the reader's
// buffer while it runs, else read from the device without waiting.
// Returns as a read does (the bytes, 0 for nothing, -1 on an error with its
// text in `reason`).
static int TakeReport(bool fromReader, char *reason)
{
    if (fromReader)
        return ReaderTake(Com.rxReport, RECEIVE_REPORT_SIZE, &RxArrivalMs, reason);
    const int bytesRead = DeviceRead(handle, Com.rxReport, RECEIVE_REPORT_SIZE, 0, reason, false);
    RxArrivalMs = PlotClock();
    return bytesRead;
}

// True once the tick has run for RECEIVE_TICK_BUDGET_MS: the clock is read
// every RECEIVE_CLOCK_EVERY reports (the steady clock itself, which tests
// do not move).
static bool TickBudgetSpent(int taken, std::chrono::steady_clock::time_point began)
{
    if (taken == 0 || taken % RECEIVE_CLOCK_EVERY != 0)
        return false;
    return std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(RECEIVE_TICK_BUDGET_MS);
}

int RecTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    if (handle == nullptr) {
        AdoptFoundController();  // the ticks run on while the watch looks
        return 0;
    }
    // Every report already waiting, without waiting for one more: the
    // thread stays free for the operator whether the controller is silent
    // or streams at full rate.  From the reader's buffer, a backlog is
    // taken in ticks of at most RECEIVE_TICK_BUDGET_MS.
    const bool fromReader = ReaderRunning() != 0;
    const int most = fromReader ? RECEIVE_BUFFERED_PER_TICK : RECEIVE_REPORTS_PER_TICK;
    const auto began = std::chrono::steady_clock::now();
    char reason[DEVICE_REASON_SIZE];
    bool emptied = false;
    for (int taken = 0; taken < most && !(fromReader && TickBudgetSpent(taken, began)); taken++) {
        const int bytesRead = TakeReport(fromReader, reason);
        if (bytesRead < 0) {
            ControllerLost(reason);
            return 0;
        }
        if (bytesRead == 0) {
            emptied = true;
            break;
        }
        if (!HandleReport(bytesRead))
            break;
    }
    UpdateLinkStats(emptied);
    return 0;
}
