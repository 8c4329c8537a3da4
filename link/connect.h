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
// open, releases hidapi, clears Com.connected and empties LINK_STATS.  Safe
// to call while disconnected.
void Disconnect(int mainPanel);

// Starts the link statistics afresh and empties LINK_STATS on `mainPanel`,
// its tool tip with the count of repeated messages not shown included
// (ResetMessageRepeats).  Disconnect calls it, so the display is empty while
// disconnected and the counts begin again with the next connection.
void ResetLinkStats(int mainPanel);
