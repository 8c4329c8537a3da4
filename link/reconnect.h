// The automatic reconnect, on the window's thread.  With the reader turned
// on (LinkUseReader), a lost controller is watched for (link/watch.h)
// instead of being left behind: CONNECT_SWITCH stays on, LINK_STATS reads
// "waiting for the controller" / "等待飞控接入", and once the controller is
// back the link opens by itself as the switch opens it, LINK_STATS saying
// "reconnected 14:06:40" / "已重新连接 14:06:40" for RECONNECT_STEADY_MS.
// Nothing is sent on reconnecting; a command left waiting in CalibFlag is
// emptied rather than sent to whatever controller came back.  A controller
// lost again within RECONNECT_STEADY_MS of a reconnect is not watched for
// (one that enumerates but fails its reads would otherwise bring a message
// every second): the switch goes off and LINK_STATS says why, "lost again
// within 10 s: not reconnecting" / "10 秒内再次断开：不再自动重连".
// Switching off, a language switch and program end stop the watch.
// Reconnect (link/state.h) holds what the window's thread knows of it.
#pragma once

#include <cstdint>

// The controller went away under the open link: closes the link as
// switching off does (Disconnect), then watches for the controller while
// the reader is turned on and the last reconnect, if any, lies more than
// RECONNECT_STEADY_MS back; otherwise turns CONNECT_SWITCH off.  Shows no
// message (the receive loop shows the one message).
void CloseLostLink(void);

// Called by each tick of RECEIVE_TIMER while no device is open: when the
// watch has found and opened the controller, the link opens on it, the
// switch shows on and LINK_STATS the time.  Otherwise nothing.
void AdoptFoundController(void);

// True while LINK_STATS keeps the time of the last reconnect instead of the
// figures: within RECONNECT_STEADY_MS of it.  `now` on PlotClock.
bool ReconnectNoteShown(int64_t now);
