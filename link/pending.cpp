// The waiting command on the main window; see pending.h.
#include "link/pending.h"

#include "app/panelset.h"
#include "link/state.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstdio>

namespace {

// The name of each command the slot can hold, in both languages.  To add
// a command: its row here and its sender in the scheduler's table.
struct PendingName {
    uint8_t code;
    const char *english;
    const char *chinese;
};

const PendingName PENDING_NAMES[] = {
    {1, "compass calibration", "罗盘校准"},
    {4, "stick range calibration", "遥控器行程校准"},
    {5, "channel reverse calibration", "正反舵校准"},
    {6, "stick centre calibration", "中点校准"},
    {7, "configuration read", "读取参数"},
    {8, "configuration write", "写入参数"},
};

}  // namespace

void ShowPendingCommand(void)
{
    const PendingName *waiting = nullptr;
    for (const PendingName &name : PENDING_NAMES)
        if (name.code == CalibFlag)
            waiting = &name;
    char text[96] = "";
    if (waiting != nullptr) {
        if (LanguageSetting == LANGUAGE_ENGLISH)
            std::snprintf(text, sizeof text, "Waiting to send: %s", waiting->english);
        else
            std::snprintf(text, sizeof text, "等待发送：%s", waiting->chinese);
    }
    SetCtrlVal(MAIN_PANEL, PENDING_STATUS, text);
    SetCtrlAttribute(MAIN_PANEL, PENDING_STATUS, ATTR_VISIBLE, waiting != nullptr ? 1 : 0);
    SetCtrlAttribute(MAIN_PANEL, PENDING_CANCEL_BUTTON, ATTR_VISIBLE, waiting != nullptr ? 1 : 0);
}

void SetPendingCommand(uint8_t code)
{
    CalibFlag = code;
    ShowPendingCommand();
}
