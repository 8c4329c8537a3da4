// The controller's last-known configuration, the marks and the Verify
// command; see controller.h.
#include "params/controller.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/history.h"
#include "link/frame.h"
#include "link/scheduler.h"
#include "link/state.h"
#include "params/checks.h"
#include "params/pagevalues.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstdio>

ControllerStateRecord ControllerState;

void ResetControllerRecords(void)
{
    ControllerState = ControllerStateRecord{};
}

namespace {

// The texts of CONFIG_DIFF_STATUS and of the marks, by language.
struct StatusTexts {
    const char *notRead;
    const char *none;
    const char *one;
    const char *many;     // %d settings
    const char *mark;     // %s: the controller's value
    const char *line;     // name, pages' value, controller's value
};

const StatusTexts ENGLISH_TEXTS = {
    "Controller settings not read yet",
    "The pages match the controller",
    "1 setting differs from the controller",
    "%d settings differ from the controller",
    "Controller: %s",
    "%s: pages %s, controller %s",
};

const StatusTexts CHINESE_TEXTS = {
    "尚未读取飞控参数",
    "页面参数与飞控一致",
    "1 项参数与飞控不同",
    "%d 项参数与飞控不同",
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

void StopVerify(void)
{
    ControllerState.verifyPending = 0;
    SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 0);
}

}  // namespace

void RememberControllerConfig(const ConfigRecord &config)
{
    ControllerState.known = 1;
    ControllerState.config = config;
    ShowControllerDifferences();
}

void RememberConfigWriteSent(const ConfigRecord &config)
{
    if (Com.connected != 1)
        return;
    ControllerState.writeSent = 1;
    ControllerState.sent = config;
}

void ConfirmConfigWrite(void)
{
    if (ControllerState.writeSent != 1)
        return;
    ControllerState.writeSent = 0;
    uint8_t payload[CONFIG_WRITE_LENGTH];
    PackConfigWrite(ControllerState.sent, payload);
    HistoryRecordWrite(payload, true);
    RememberControllerConfig(ControllerState.sent);
}

void ForgetControllerConfig(void)
{
    // A write the link closed on was never confirmed.
    if (ControllerState.writeSent == 1) {
        uint8_t payload[CONFIG_WRITE_LENGTH];
        PackConfigWrite(ControllerState.sent, payload);
        HistoryRecordWrite(payload, false);
    }
    HistoryControllerGone();
    ControllerState = ControllerStateRecord{};
    SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 0);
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
    int count = 0;
    for (const PageValue &row : PAGE_VALUES) {
        if (!Compared(row))
            continue;
        const uint16_t held = ConfigFieldBits(row, ControllerState.config);
        if (ControllerState.known != 1 || PageFieldBits(row) == held) {
            MarkRow(row, "");
            continue;
        }
        ++count;
        char value[32], text[64];
        FormatFieldValue(row, held, value, sizeof value);
        std::snprintf(text, sizeof text, Texts().mark, value);
        MarkRow(row, text);
    }
    char status[96];
    if (ControllerState.known != 1)
        std::snprintf(status, sizeof status, "%s", Texts().notRead);
    else if (count <= 1)
        std::snprintf(status, sizeof status, "%s", count == 0 ? Texts().none : Texts().one);
    else
        std::snprintf(status, sizeof status, Texts().many, count);
    // What the pages contradict in themselves follows on its own line.
    std::string line = status;
    if (const std::string contradictions = ShowContradictions(); !contradictions.empty())
        line += "\n" + contradictions;
    SetCtrlVal(MAIN_PANEL, CONFIG_DIFF_STATUS, line.c_str());
    return ControllerState.known == 1 ? count : 0;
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
    ControllerState.verifyPending = 1;
    // Stopped first, so that the second of the timer starts afresh.
    SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED, 1);
}

int VerifyTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    const int waiting = ControllerState.verifyPending;
    StopVerify();
    if (waiting == 1)
        ShowMessage(MSG_VERIFY_NO_REPLY);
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
