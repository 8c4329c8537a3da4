// The controller's last-known configuration and where the pages differ
// from it: the marks on the differing controls, the line beside the write
// button and the Verify command, which asks the controller for its
// configuration and compares the answer with the pages without changing
// them.
#pragma once

#include "params/config.h"
#include "ui/ui.h"

#include <cstdint>
#include <string>

// What the controller's last-known configuration rests on.
enum ControllerBasis {
    BASIS_READ = 0,     // a configuration reply (to a Read or a Verify)
    BASIS_WRITTEN = 1,  // a write the controller acknowledged
};

// What the program knows of the controller's configuration, and the
// commands that wait for its answer.  All zero at start: nothing known,
// nothing waiting.  Times "Ms" are PlotClock's, "WallMs" WallClock's.
struct ControllerStateRecord {
    int known;                 // 1 once a reply or an acknowledged write told
    ConfigRecord config;       //   the controller's configuration
    int basis;                 //   ControllerBasis: what told it
    int64_t basisWallMs;       //   when: the reply's arrival, the write's
                               //   sending
    int writeSent;             // 1 from a write's sending until the
                               //   acknowledgement that confirms it, a reply
                               //   that arrived after it, the next write or
                               //   the link's closing
    ConfigRecord sent;         //   the parameter block of that write
    int64_t writeSentMs;       //   when it went out
    int64_t writeSentWallMs;
    int writeOverdue;          //   1 once CONFIRM_TIMER found it unconfirmed
                               //   a second after it went out: the line
                               //   says so, the history keeps it as not
                               //   confirmed
    int readSent;              // 1 from a Read's request until a reply, a
                               //   Verify or the link's closing
    int64_t readSentMs;        //   when it went out
    int64_t readSentWallMs;
    int readOverdue;           //   1 once CONFIRM_TIMER found it unanswered
                               //   a second after it went out: the line
                               //   says so
    int verifyPending;         // 1 from a Verify's request until its answer,
                               //   however late, or the next Read, write
                               //   (factory reset included) or the link's
                               //   closing: a reply meanwhile is compared
    int64_t verifySentMs;      //   when it was asked
    int verifyOverdue;         //   1 once MSG_VERIFY_NO_REPLY was shown
};

extern ControllerStateRecord ControllerState;

// ControllerState back to its start (nothing known), for a test's set-up;
// no control changes.
void ResetControllerRecords(void);

enum {
    // How long a Read, a write or a Verify waits for its answer before the
    // window says that none came: VERIFY_TIMER's and CONFIRM_TIMER's
    // interval.  Measured on PlotClock from the command's sending to the
    // answer's arrival stamp, so that an answer that arrived while a
    // message stood open counts when it arrived.
    ANSWER_TIMEOUT_MS = 1000,
};

// The configuration reply being dispatched (arrived at RxArrivalMs) told
// the controller's configuration: known, as read then.  A Read waiting is
// answered; a write sent before the reply arrived can no longer be
// confirmed by an acknowledgement (the reply is the newer word) and goes
// into the history as not confirmed, unless it went there already.
void RememberControllerConfig(const ConfigRecord &config);
// A configuration write (ordinary or factory) was taken by the device
// while connected: the acknowledgement of code 5 that arrives after it,
// before any reply, confirms it; CONFIRM_TIMER starts its second.  It ends
// a Verify that waits.  A write sent before it and still unconfirmed goes
// into the history as not confirmed.
void RememberConfigWriteSent(const ConfigRecord &config);
// A configuration request of a Read was taken by the device: the next reply
// answers it, and CONFIRM_TIMER starts its second.  It ends a Verify that
// waits, so that the reply fills the pages.
void RememberConfigReadSent(void);
// The acknowledgement of code 5 being dispatched: when a write waits
// (ControllerState.writeSent) and the acknowledgement arrived after it was
// sent, that write is the controller's configuration now, as written when
// it was sent, and it goes into the history as confirmed (also when it
// arrived after its second, the line having said it was not confirmed).
// Otherwise nothing happens: an acknowledgement after a newer reply never
// puts an older configuration over the reply's.
void ConfirmConfigWrite(void);
// Forgets everything above, drops a Verify that waits and takes every mark
// away ("Controller settings not read yet"): called on every disconnect,
// since another controller may be plugged in next.  A write still awaiting
// its acknowledgement goes into the history as not confirmed, unless it
// went there already.
void ForgetControllerConfig(void);

// The settings whose page value (what a write would send) differs from
// `controller`: one line each, "name: pages X, controller Y" in the
// language of LanguageSetting; returns how many.
int ListDifferences(const ConfigRecord &controller, std::string *lines);

// Marks every page control whose value differs from the known
// configuration (tool tip and accessible description "Controller: 14.90 V"
// / "飞控：14.90 V"), takes the marks off the others and writes
// CONFIG_DIFF_STATUS: what the count rests on ("The pages match the
// controller's settings as read at 14:03:12", "3 settings differ from the
// controller's settings as written at 14:03:12", in local time; "Controller
// settings not read yet" while nothing is known), then a line for a write
// left unconfirmed ("Write sent 14:03:12, not confirmed by the
// controller") and one for a Read left unanswered ("Read sent 14:03:12, no
// answer"), then the lines of what the pages contradict in themselves
// (ShowContradictions, which also shows each contradiction beside its
// values).  The tab of each page shows how many of its settings differ
// ("Gains (2)" / "感度（2）") and names the count as its accessible
// description.  Every path that changes a page value ends here.  Returns
// the count, 0 when nothing is known.
int ShowControllerDifferences(void);

// The command-5 reply of a Verify (payload at Com.rxReport + 6, at least
// 54 bytes): remembered as the controller's configuration, compared with
// the pages, and one message says where they differ or that they agree.
// No page and no value of either record changes.
void VerifyReply(void);

// A reply too short to decode ends a waiting Verify (its message is the
// firmware message of the read-back).
void EndVerify(void);

// A Verify begins: from now until its answer, however late (or the next
// Read, write or disconnect), a configuration reply goes to VerifyReply;
// VERIFY_TIMER starts its second.  A Read waiting is dropped: its reply
// would be this one.  The request itself is the scheduler's
// (VerifyConfigData, below).
void StartVerify(void);

// Timer callbacks, on EVENT_TIMER_TICK only, returning 0.  Each decides by
// PlotClock, not by the count of its ticks: a command is overdue once
// ANSWER_TIMEOUT_MS have passed since it went out and every report that
// arrived by then has been dispatched (the reader's buffer is empty, or the
// report dispatched last arrived later), so an answer that waited in the
// buffer while a message stood open is never called missing.  A timer stops
// once nothing it watches waits.
//   VerifyTimer   VERIFY_TIMER: an overdue Verify shows MSG_VERIFY_NO_REPLY
//                 once and goes on waiting: a later reply is still compared.
//   ConfirmTimer  CONFIRM_TIMER: an overdue write is said on the
//                 difference line and kept in the history as not confirmed,
//                 the marks staying as they are; an overdue Read is said on
//                 the line.
ROTORDESK_CALLBACK(VerifyTimer);
ROTORDESK_CALLBACK(ConfirmTimer);

// VERIFY_BUTTON commit: StartVerify, then the configuration request
// (Req_ConfigData, link/scheduler.h) at once on any page; the reply goes
// to the comparison.  Returns 0.
ROTORDESK_CALLBACK(VerifyConfigData);

// The controller's acknowledgement of the configuration write
// (ACK_CONFIG_WRITE): ConfirmConfigWrite, then MSG_WRITE_SUCCESSFUL.
void ConfigWriteAcknowledged(void);

// The Read's request (SendConfigRequest, link/scheduler.h); when the device
// took it whole, its reply is waited for (RememberConfigReadSent).  The
// sender of the waiting Read.
void SendConfigRead(void);
