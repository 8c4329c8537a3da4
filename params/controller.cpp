// The controller's last-known configuration, the marks and the Verify
// command; see controller.h.
#include "params/controller.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/history.h"
#include "link/frame.h"
#include "link/reader.h"
#include "link/scheduler.h"
#include "link/state.h"
#include "params/checks.h"
#include "params/pagevalues.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstdio>
#include <map>

ControllerStateRecord ControllerState;

void ResetControllerRecords(void)
{
    ControllerState = ControllerStateRecord{};
}

namespace {

// The texts of CONFIG_DIFF_STATUS and of the marks, by language.  The
// first lines say what the count rests on, by ControllerBasis: %s is the
// time of day of the reply or of the write.
struct StatusTexts {
    const char *notRead;
    const char *none[2];
    const char *one[2];
    const char *many[2];            // %d settings, %s the time
    const char *writeUnconfirmed;   // %s: when the write went out
    const char *readUnanswered;     // %s: when the Read went out
    const char *mark;               // %s: the controller's value
    const char *line;               // name, pages' value, controller's value
};

const StatusTexts ENGLISH_TEXTS = {
    "Controller settings not read yet",
    {"The pages match the controller's settings as read at %s",
     "The pages match the controller's settings as written at %s"},
    {"1 setting differs from the controller's settings as read at %s",
     "1 setting differs from the controller's settings as written at %s"},
    {"%d settings differ from the controller's settings as read at %s",
     "%d settings differ from the controller's settings as written at %s"},
    "Write sent %s, not confirmed by the controller",
    "Read sent %s, no answer",
    "Controller: %s",
    "%s: pages %s, controller %s",
};

const StatusTexts CHINESE_TEXTS = {
    "尚未读取飞控参数",
    {"页面参数与 %s 读取的飞控参数一致", "页面参数与 %s 写入的飞控参数一致"},
    {"1 项参数与 %s 读取的飞控参数不同", "1 项参数与 %s 写入的飞控参数不同"},
    {"%d 项参数与 %s 读取的飞控参数不同", "%d 项参数与 %s 写入的飞控参数不同"},
    "已于 %s 写入，飞控未确认",
    "已于 %s 读取，飞控未回应",
    "飞控：%s",
    "%s：页面 %s，飞控 %s",
};

const StatusTexts &Texts()
{
    return LanguageSetting == LANGUAGE_ENGLISH ? ENGLISH_TEXTS : CHINESE_TEXTS;
}

bool Compared(const PageValue &row)
{
    return row.kind == VALUE_SELECTION || row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE;
}

void MarkRow(const PageValue &row, const char *text)
{
    const int count = row.kind == VALUE_SELECTION ? row.count : 1;
    for (int k = 0; k < count; ++k)
        SetCtrlAttribute(*row.page, row.control + k, ATTR_MARK_TEXT, text);
}

// One line of the status: `format` with the time of day of `wallMs`.
std::string TimedLine(const char *format, int64_t wallMs)
{
    char clock[16], line[160];
    FormatLocalClock(wallMs, clock, sizeof clock);
    std::snprintf(line, sizeof line, format, clock);
    return line;
}

// A timer started afresh: stopped first, so that its interval counts from
// now.
void RestartTimer(int control)
{
    SetCtrlAttribute(MAIN_PANEL, control, ATTR_ENABLED, 0);
    SetCtrlAttribute(MAIN_PANEL, control, ATTR_ENABLED, 1);
}

// What the count of differing settings rests on: "3 settings differ from
// the controller's settings as read at 14:03:12" (or as written at).
std::string CountLine(int count)
{
    const ControllerStateRecord &c = ControllerState;
    const int basis = c.basis == BASIS_WRITTEN ? BASIS_WRITTEN : BASIS_READ;
    char clock[16], status[192];
    FormatLocalClock(c.basisWallMs, clock, sizeof clock);
    if (count <= 1)
        std::snprintf(status, sizeof status, count == 0 ? Texts().none[basis] : Texts().one[basis], clock);
    else
        std::snprintf(status, sizeof status, Texts().many[basis], count, clock);
    return status;
}

// The mark after a page tab's text while settings on the page differ:
// their count, so that it reads without colour on every theme.
const char *TabMarkFormat()
{
    return LanguageSetting == LANGUAGE_ENGLISH ? " (%d)" : "（%d）";
}

// The tab of `page` shows how many of its settings differ ("Gains (2)")
// and names the count to a screen reader ("2 settings differ from the
// controller"); with none it shows its own text alone.
void MarkPageTab(int page, int count)
{
    const bool english = LanguageSetting == LANGUAGE_ENGLISH;
    char mark[16] = "", description[96] = "";
    if (count == 1)
        std::snprintf(description, sizeof description, "%s",
                      english ? "1 setting differs from the controller" : "1 项参数与飞控不同");
    else if (count > 1)
        std::snprintf(description, sizeof description,
                      english ? "%d settings differ from the controller" : "%d 项参数与飞控不同", count);
    if (count > 0)
        std::snprintf(mark, sizeof mark, TabMarkFormat(), count);
    SetTabPageMark(page, mark, description);
}

void StopVerify(void)
{
    ControllerState.verifyPending = 0;
    ControllerState.verifyOverdue = 0;
    SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 0);
}

// CONFIRM_TIMER runs while a Read or a write waits that it has not judged.
void StopConfirmTimerWhenIdle(void)
{
    const ControllerStateRecord &c = ControllerState;
    if (!(c.writeSent == 1 && c.writeOverdue == 0) && !(c.readSent == 1 && c.readOverdue == 0))
        SetCtrlAttribute(MAIN_PANEL, CONFIRM_TIMER, ATTR_ENABLED, 0);
}

// The write waiting into the history, confirmed or not.
void KeepWriteInHistory(bool confirmed)
{
    uint8_t payload[CONFIG_WRITE_LENGTH];
    PackConfigWrite(ControllerState.sent, payload);
    HistoryRecordWrite(payload, confirmed);
}

// The write waiting is given up: nothing will confirm it any more.  The
// history keeps it as not confirmed, unless its second already put it
// there.
void GiveUpWrite(void)
{
    if (ControllerState.writeSent == 1 && ControllerState.writeOverdue == 0)
        KeepWriteInHistory(false);
    ControllerState.writeSent = 0;
    ControllerState.writeOverdue = 0;
}

// The configuration known from now on, and the marks and line that follow.
void KnowConfig(const ConfigRecord &config, ControllerBasis basis, int64_t wallMs)
{
    ControllerState.known = 1;
    ControllerState.config = config;
    ControllerState.basis = basis;
    ControllerState.basisWallMs = wallMs;
    ShowControllerDifferences();
}

// A command sent at `sentMs` has had its second, and every report that
// arrived within it has been dispatched: without the reader a report has
// no arrival before the receive tick reads it; with the reader, the buffer
// is empty or the report dispatched last arrived after the second (reports
// are dispatched in the order they arrived).
bool Overdue(int64_t sentMs)
{
    const int64_t deadline = sentMs + ANSWER_TIMEOUT_MS;
    if (PlotClock() < deadline)
        return false;
    return ReaderRunning() == 0 || ReaderBufferEmpty() == 1 || RxArrivalMs > deadline;
}

}  // namespace

void RememberControllerConfig(const ConfigRecord &config)
{
    ControllerStateRecord &c = ControllerState;
    c.readSent = 0;
    c.readOverdue = 0;
    // A reply that arrived after the write was sent tells more than that
    // write's acknowledgement could: the controller's word on what it holds.
    if (c.writeSent == 1 && RxArrivalMs >= c.writeSentMs)
        GiveUpWrite();
    StopConfirmTimerWhenIdle();
    KnowConfig(config, BASIS_READ, WallClockAt(RxArrivalMs));
}

void RememberConfigWriteSent(const ConfigRecord &config)
{
    if (Com.connected != 1)
        return;
    StopVerify();  // a Verify's answer would now tell of this write
    GiveUpWrite();  // an earlier write not confirmed meanwhile
    ControllerStateRecord &c = ControllerState;
    c.writeSent = 1;
    c.sent = config;
    c.writeSentMs = PlotClock();
    c.writeSentWallMs = WallClock();
    RestartTimer(CONFIRM_TIMER);
    ShowControllerDifferences();
}

void RememberConfigReadSent(void)
{
    if (Com.connected != 1)
        return;
    StopVerify();  // the reply fills the pages
    ControllerStateRecord &c = ControllerState;
    c.readSent = 1;
    c.readOverdue = 0;
    c.readSentMs = PlotClock();
    c.readSentWallMs = WallClock();
    RestartTimer(CONFIRM_TIMER);
    ShowControllerDifferences();
}

void ConfirmConfigWrite(void)
{
    ControllerStateRecord &c = ControllerState;
    // An acknowledgement that arrived before this write went out answers
    // an earlier one.
    if (c.writeSent != 1 || RxArrivalMs < c.writeSentMs)
        return;
    KeepWriteInHistory(true);
    c.writeSent = 0;
    c.writeOverdue = 0;
    StopConfirmTimerWhenIdle();
    KnowConfig(c.sent, BASIS_WRITTEN, c.writeSentWallMs);
}

void ForgetControllerConfig(void)
{
    GiveUpWrite();  // the link closed on it
    HistoryControllerGone();
    ControllerState = ControllerStateRecord{};
    SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(MAIN_PANEL, CONFIRM_TIMER, ATTR_ENABLED, 0);
    ShowControllerDifferences();
}

int ListDifferences(const ConfigRecord &controller, std::string *lines)
{
    int count = 0;
    for (const PageValue &row : PAGE_VALUES) {
        if (!Compared(row))
            continue;
        const uint16_t page = PageFieldBits(row), held = ConfigFieldBits(row, controller);
        if (page == held)
            continue;
        ++count;
        if (lines == nullptr)
            continue;
        char pageText[32], heldText[32], line[160];
        FormatFieldValue(row, page, pageText, sizeof pageText);
        FormatFieldValue(row, held, heldText, sizeof heldText);
        std::snprintf(line, sizeof line, Texts().line,
                      LanguageSetting == LANGUAGE_ENGLISH ? row.englishName : row.chineseName,
                      pageText, heldText);
        if (!lines->empty())
            *lines += '\n';
        *lines += line;
    }
    return count;
}

int ShowControllerDifferences(void)
{
    const ControllerStateRecord &c = ControllerState;
    int count = 0;
    std::map<int, int> differing;  // page handle -> how many of its settings differ
    for (const PageValue &row : PAGE_VALUES) {
        if (!Compared(row))
            continue;
        int &onPage = differing[*row.page];
        const uint16_t held = ConfigFieldBits(row, c.config);
        if (c.known != 1 || PageFieldBits(row) == held) {
            MarkRow(row, "");
            continue;
        }
        ++count;
        ++onPage;
        char value[32], text[64];
        FormatFieldValue(row, held, value, sizeof value);
        std::snprintf(text, sizeof text, Texts().mark, value);
        MarkRow(row, text);
    }
    for (const auto &[page, onPage] : differing)
        MarkPageTab(page, onPage);
    std::string line = c.known != 1 ? std::string(Texts().notRead) : CountLine(count);
    // What no answer came for, then what the pages contradict in
    // themselves, each on its own line.
    if (c.writeSent == 1 && c.writeOverdue == 1)
        line += "\n" + TimedLine(Texts().writeUnconfirmed, c.writeSentWallMs);
    if (c.readSent == 1 && c.readOverdue == 1)
        line += "\n" + TimedLine(Texts().readUnanswered, c.readSentWallMs);
    if (const std::string contradictions = ShowContradictions(); !contradictions.empty())
        line += "\n" + contradictions;
    SetCtrlVal(MAIN_PANEL, CONFIG_DIFF_STATUS, line.c_str());
    return c.known == 1 ? count : 0;
}

void VerifyReply(void)
{
    StopVerify();
    ConfigRecord controller = ConfigData;
    UnpackConfigReply(Com.rxReport + 6, &controller);
    RememberControllerConfig(controller);
    std::string lines;
    if (ListDifferences(controller, &lines) == 0)
        ShowMessage(MSG_VERIFY_MATCH);
    else
        ShowMessageWithDetails(MSG_VERIFY_DIFFERS, lines);
}

void EndVerify(void)
{
    StopVerify();
}

void StartVerify(void)
{
    ControllerStateRecord &c = ControllerState;
    c.verifyPending = 1;
    c.verifyOverdue = 0;
    c.verifySentMs = PlotClock();
    c.readSent = 0;  // its reply is now the Verify's
    c.readOverdue = 0;
    StopConfirmTimerWhenIdle();
    RestartTimer(VERIFY_TIMER);
    ShowControllerDifferences();
}

int VerifyTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    ControllerStateRecord &c = ControllerState;
    if (c.verifyPending != 1 || c.verifyOverdue == 1) {
        SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 0);
        return 0;
    }
    if (!Overdue(c.verifySentMs))
        return 0;  // the next tick looks again
    // Still waiting: a reply that comes later is compared all the same.
    c.verifyOverdue = 1;
    SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 0);
    ShowMessage(MSG_VERIFY_NO_REPLY);
    return 0;
}

int ConfirmTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    ControllerStateRecord &c = ControllerState;
    bool judged = false;
    if (c.writeSent == 1 && c.writeOverdue == 0 && Overdue(c.writeSentMs)) {
        // Kept as not confirmed; a late acknowledgement still confirms it.
        KeepWriteInHistory(false);
        c.writeOverdue = 1;
        judged = true;
    }
    if (c.readSent == 1 && c.readOverdue == 0 && Overdue(c.readSentMs)) {
        c.readOverdue = 1;
        judged = true;
    }
    StopConfirmTimerWhenIdle();
    if (judged)
        ShowControllerDifferences();
    return 0;
}

int VerifyConfigData(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    StartVerify();
    Req_ConfigData();
    return 0;
}

void ConfigWriteAcknowledged(void)
{
    ConfirmConfigWrite();
    ShowMessage(MSG_WRITE_SUCCESSFUL);
}

void SendConfigRead(void)
{
    if (SendConfigRequest() == 1)
        RememberConfigReadSent();
}
