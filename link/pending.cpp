// The waiting command on the main window; see pending.h.
#include "link/pending.h"

#include "app/panelset.h"
#include "link/state.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstdio>

namespace {

// The waiting line, and the line a held command adds below it.
const char *const WAITING_ENGLISH = "Waiting to send: %s";
const char *const WAITING_CHINESE = "等待发送：%s";
const char *const HELD_ENGLISH = "Held: the link closed before it was sent — Send or Cancel";
const char *const HELD_CHINESE = "已暂停：连接在发送前断开 — 发送或取消";

}  // namespace

const WaitingCommand *FindWaitingCommand(uint8_t code)
{
    for (const WaitingCommand &command : WaitingCommands)
        if (command.code == code)
            return &command;
    return nullptr;
}

void ShowPendingCommand(void)
{
    const WaitingCommand *waiting = FindWaitingCommand(CalibFlag);
    const bool english = LanguageSetting == LANGUAGE_ENGLISH;
    // CalibHeld counts only together with a known code, so an unknown code shows neither the held
    // line nor the Send button.
    const bool held = waiting != nullptr && CalibHeld == 1;
    // Stays empty when no row was found, which clears the old line on the panel.
    char text[192] = "";
    if (waiting != nullptr) {
        int n = std::snprintf(text, sizeof text, english ? WAITING_ENGLISH : WAITING_CHINESE,
                              english ? waiting->english : waiting->chinese);
        // snprintf returns the length it wanted, not what it stored, and a negative number on
        // failure. Without this test a name cut at 191 bytes would put text + n outside the
        // buffer; the held line is then left out.
        if (held && n > 0 && size_t(n) < sizeof text)
            std::snprintf(text + n, sizeof text - size_t(n), "\n%s",
                          english ? HELD_ENGLISH : HELD_CHINESE);
    }
    SetCtrlVal(MAIN_PANEL, PENDING_STATUS, text);
    SetCtrlAttribute(MAIN_PANEL, PENDING_STATUS, ATTR_VISIBLE, waiting != nullptr ? 1 : 0);
    SetCtrlAttribute(MAIN_PANEL, PENDING_CANCEL_BUTTON, ATTR_VISIBLE, waiting != nullptr ? 1 : 0);
    SetCtrlAttribute(MAIN_PANEL, PENDING_SEND_BUTTON, ATTR_VISIBLE, held ? 1 : 0);
    SetCtrlAttribute(MAIN_PANEL, PENDING_SEND_BUTTON, ATTR_DIMMED, Com.connected == 1 ? 0 : 1);
}

void SetPendingCommand(uint8_t code)
{
    CalibFlag = code;
    // The whole && expression is the condition of ?:, so code 0 gives 0, and code 1 gives 1 while
    // Com.connected is 0. Both globals must be set before ShowPendingCommand reads them.
    CalibHeld = code != 0 && Com.connected != 1 ? 1 : 0;
    ShowPendingCommand();
}

void HoldPendingCommand(void)
{
    // Keeps CalibHeld from being set for an empty slot.
    if (CalibFlag == 0)
        return;
    CalibHeld = 1;
    ShowPendingCommand();
}
