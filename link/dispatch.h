// Where the link hands what it receives, and whom it tells that it went
// down.  link/ names no feature: these tables are static data defined in
// app/ (app/callbacks.cpp, beside the callback table), so a program that
// starts the runtime and loads its panels without ProgramMain dispatches
// every frame all the same.
#pragma once

#include <cstdint>
#include <span>

// What an accepted frame of one command code goes to (RecTimer,
// receive.h).  A frame of a code without a row reaches no handler; it is
// still a frame: counted, and LINK_LED toggles.
struct FrameHandler {
    uint16_t command;     // COMMAND_... (link/protocol.h)
    uint16_t shortest;    // payload bytes the handler needs at least: a
                          // shorter frame reaches no handler, but is still
                          // a frame (0: every frame reaches it)
    int (*handle)(void);  // the frame in Com (payload at rxReport + 6,
                          // rxLength bytes); returns 1, or 0 when the tick
                          // ends at once, before LINK_LED toggles
};
extern const std::span<const FrameHandler> FrameHandlers;

// What the acknowledgement (COMMAND_ACK) of one code brings, once
// LinkListeners.acknowledged (link/frame.h) has heard of it.  A code
// without a row brings nothing.
struct AcknowledgementHandler {
    uint16_t code;         // ACK_... (link/protocol.h)
    void (*handle)(void);
};
extern const std::span<const AcknowledgementHandler> AcknowledgementHandlers;

// Told, in their order, whenever the panels show the link down: at
// start-up, whose fresh panels start disconnected, and after every close
// (ShowLinkDown, connect.h).  The pages take their not-live look.
using LinkDownListener = void (*)(void);
extern const std::span<const LinkDownListener> LinkDownListeners;

// Told, in their order, once the link has closed (Disconnect, connect.h:
// switching off, a lost controller, a language switch), after the panels
// show it down and before a waiting command is held.
extern const std::span<const LinkDownListener> LinkClosedListeners;
