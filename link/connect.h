// The USB HID connection to the flight controller (vendor 0x0483, product
// 0x5750), opened and closed by the operator with CONNECT_SWITCH.
#pragma once

#include <hidapi/hidapi.h>

#include "link/device.h"  // CONTROLLER_VENDOR_ID, CONTROLLER_PRODUCT_ID
#include "link/state.h"   // handle
#include "ui/ui.h"

// Callback of CONNECT_SWITCH; acts on EVENT_COMMIT only.
// Switch on: opens the controller (OpenLink).  When no controller can be
// opened it turns the switch back off, shows the "USB" message in the
// current language and returns 1 (hidapi's reason goes to standard error);
// when hidapi still lists the controller (attached, but this user may not
// open it) the message adds a line naming the udev rule.  Switch off:
// Disconnect.  Returns 0 otherwise.
ROTORDESK_CALLBACK(ComConfig);

// Makes `device`, just opened, the link: `handle`, its reader when the
// reader is turned on (LinkUseReader), RECEIVE_TIMER and SEND_TIMER enabled
// on MAIN_PANEL, Com.connected 1 and the statistics started afresh.
// Nothing is sent.
void OpenLink(hid_device *device);

// Stops the reconnect watch (closing a controller it opened and nobody
// took), disables both link timers on `mainPanel`, stops the reader, closes
// the device if one is open, releases hidapi, clears Com.connected, shows
// the link down (ShowLinkDown), tells LinkClosedListeners (dispatch.h: a
// recording ends, the controller's settings count as unknown) and holds a
// waiting command.  Safe to call while disconnected.
void Disconnect(int mainPanel);

// What the panels show while no controller is connected, so that nothing
// frozen passes for live: LINK_LED on `mainPanel` dark (Com.linkLedState 0,
// so the first frame after connecting lights it), the statistics started
// afresh with LINK_STATS reading "not connected" / "未连接", and
// LinkDownListeners told (dispatch.h: the not-live look of MONITOR_PAGE and
// SENSOR_PAGE of the current panels).  Disconnect calls it, and so does
// start-up, whose fresh panels start disconnected.
void ShowLinkDown(int mainPanel);

// Starts the link statistics afresh.  LINK_STATS on `mainPanel` is emptied
// while Com.connected is 1 (the first figure follows a second after
// connecting) and reads "not connected" / "未连接" while it is 0; its tool
// tip with the count of repeated messages not shown is emptied
// (ResetMessageRepeats).  ComConfig and Disconnect call it, so the counts
// begin again with each connection.
void ResetLinkStats(int mainPanel);
