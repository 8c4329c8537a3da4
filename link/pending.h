// The command waiting in the scheduler's one slot, CalibFlag, as the main
// window shows it: its name, whether it is held (CalibHeld), and the
// buttons that send a held command after all or empty the slot.  What
// waits and when it is sent stay the scheduler's (scheduler.h).
#pragma once

#include <cstdint>
#include <span>

// A command the slot can hold: its code in CalibFlag, the sender the send
// timer calls for it, and its name in both languages.  The table is static
// data defined in app/ (app/callbacks.cpp); to add a command, its row there.
struct WaitingCommand {
    uint8_t code;         // CALIB_... (link/protocol.h) or PENDING_... (state.h)
    void (*send)(void);   // builds its frame in TxBuffer and sends it
    const char *english;  // "compass calibration"
    const char *chinese;  // "罗盘校准"
};
extern const std::span<const WaitingCommand> WaitingCommands;

// The row of `code` in WaitingCommands, or nullptr (0, an unknown code).
const WaitingCommand *FindWaitingCommand(uint8_t code);

// Shows on MAIN_PANEL which command waits in CalibFlag ("Waiting to send:
// compass calibration" / "等待发送：罗盘校准") with PENDING_CANCEL_BUTTON
// beside it, or hides both when nothing (or an unknown code) waits.  A held
// command adds the line "Held: the link closed before it was sent — Send or
// Cancel" / "已暂停：连接在发送前断开 — 发送或取消" below its name and shows
// PENDING_SEND_BUTTON, dimmed while the link is off (Com.connected 0).
void ShowPendingCommand(void);

// Puts `code` into CalibFlag (0 empties it) and shows it.  A command put
// there while the link is off is held at once: it was meant for the
// controller of this moment, and none is connected.  Otherwise it is not
// held, whatever was held before.
void SetPendingCommand(uint8_t code);

// The link closed, or the command's frame never reached the controller: a
// command waiting in CalibFlag is held, and shown so.  Nothing happens
// while nothing waits.
void HoldPendingCommand(void);
