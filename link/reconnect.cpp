// The automatic reconnect on the window's thread; see reconnect.h.
#include "link/reconnect.h"

#include <cstdio>

#include "app/panelset.h"
#include "link/connect.h"
#include "link/pending.h"
#include "link/reader.h"
#include "link/state.h"
#include "link/watch.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// What LINK_STATS says of the watch, in both languages.
const LanguageText WAITING_TEXT = {"waiting for the controller", "等待飞控接入"};
const LanguageText RECONNECTED_TEXT = {"reconnected %s", "已重新连接 %s"};
const LanguageText GAVE_UP_TEXT = {"lost again within 10 s: not reconnecting",
                                     "10 秒内再次断开：不再自动重连"};

}  // namespace

void CloseLostLink(void)
{
    const bool lostAgainSoon = Reconnect.reconnectedMs != 0 &&
                               PlotClock() - Reconnect.reconnectedMs < RECONNECT_STEADY_MS;
    Disconnect(MAIN_PANEL);
    if (!LinkReaderWanted() || lostAgainSoon || !StartControllerWatch()) {
        SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 0);
        if (lostAgainSoon)
            SetCtrlVal(MAIN_PANEL, LINK_STATS, InLanguage(GAVE_UP_TEXT));
        Reconnect.reconnectedMs = 0;
        return;
    }
    // The switch stays on: the link is still wanted.  RECEIVE_TIMER ticks
    // on to take what the watch finds.
    Reconnect.watching = 1;
    SetCtrlVal(MAIN_PANEL, LINK_STATS, InLanguage(WAITING_TEXT));
    SetCtrlAttribute(MAIN_PANEL, RECEIVE_TIMER, ATTR_ENABLED, 1);
}

void AdoptFoundController(void)
{
    if (!Reconnect.watching)
        return;
    hid_device *device = TakeFoundController();
    if (device == nullptr)
        return;
    StopControllerWatch(true);  // its thread has ended with the find
    Reconnect.watching = 0;
    OpenLink(device);
    // Nothing goes out by itself to whatever controller came back: a
    // command left waiting when the link closed stays held until the pilot
    // sends it.
    Reconnect.reconnectedMs = PlotClock();
    char clock[16];
    FormatLocalClock(WallClock(), clock, sizeof clock);
    char text[64];
    std::snprintf(text, sizeof text, InLanguage(RECONNECTED_TEXT), clock);
    SetCtrlVal(MAIN_PANEL, LINK_STATS, text);
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 1);
}

bool ReconnectNoteShown(int64_t now)
{
    return Reconnect.reconnectedMs != 0 && now - Reconnect.reconnectedMs < RECONNECT_STEADY_MS;
}
