// The USB HID connection to the flight controller (vendor 0x0483, product
// 0x5750), opened and closed by the operator with CONNECT_SWITCH.
#pragma once

#include <hidapi/hidapi.h>

#include "link/state.h"  // handle
#include "ui/ui.h"

enum {
    CONTROLLER_VENDOR_ID = 0x0483,
    CONTROLLER_PRODUCT_ID = 0x5750,
};

// Callback of CONNECT_SWITCH; acts on EVENT_COMMIT only.
// Switch on: opens the controller, then enables RECEIVE_TIMER and SEND_TIMER
// and sets Com.connected.  When no controller can be opened it turns the
// switch back off, shows the "USB" message in the current language and
// returns 1; when hidapi still lists the controller (attached, but this
// user may not open it) the message adds a line naming the udev rule.  Switch off: disables both timers, closes the device, releases
// hidapi and clears Com.connected.  Returns 0 otherwise.
ROTORDESK_CALLBACK(ComConfig);

// Disables both link timers on `mainPanel`, closes the device if one is
// open, releases hidapi, clears Com.connected and shows the link down
// (ShowLinkDown).  Safe to call while disconnected.
void Disconnect(int mainPanel);

// What the panels show while no controller is connected, so that nothing
// frozen passes for live: LINK_LED on `mainPanel` dark (Com.linkLedState 0,
// so the first frame after connecting lights it), the statistics started
// afresh with LINK_STATS reading "not connected" / "未连接", and the
// not-live look of MONITOR_PAGE (ShowMonitorNotLive) and SENSOR_PAGE
// (ShowSensorNotLive) of the current panels.  Disconnect calls it, and so
// does start-up, whose fresh panels start disconnected.
void ShowLinkDown(int mainPanel);

// Starts the link statistics afresh.  LINK_STATS on `mainPanel` is emptied
// while Com.connected is 1 (the first figure follows a second after
// connecting) and reads "not connected" / "未连接" while it is 0; its tool
// tip with the count of repeated messages not shown is emptied
// (ResetMessageRepeats).  ComConfig and Disconnect call it, so the counts
// begin again with each connection.
void ResetLinkStats(int mainPanel);
