// The controller's last-known configuration and where the pages differ
// from it: the marks on the differing controls, the line beside the write
// button and the Verify command, which asks the controller for its
// configuration and compares the answer with the pages without changing
// them.
#pragma once

#include "params/config.h"
#include "ui/ui.h"

#include <string>

// What the program knows of the controller's configuration.  All zero at
// start: nothing known.
struct ControllerStateRecord {
    int known;                 // 1 once a reply or an acknowledged write told
    ConfigRecord config;       //   the controller's configuration
    int writeSent;             // 1 while a write awaits its acknowledgement
    ConfigRecord sent;         //   the parameter block of that write
    int verifyPending;         // 1 from a Verify's request to its answer
};

extern ControllerStateRecord ControllerState;

// ControllerState back to its start (nothing known), for a test's set-up;
// no control changes.
void ResetControllerRecords(void);

enum { VERIFY_TIMEOUT_MS = 1000 };  // VERIFY_TIMER's interval

// A configuration reply told the controller's configuration.
void RememberControllerConfig(const ConfigRecord &config);
// A configuration write (ordinary or factory) went out while connected;
// the next acknowledgement of code 5 confirms it.
void RememberConfigWriteSent(const ConfigRecord &config);
// The controller acknowledged code 5: the write sent last is its
// configuration now, and it goes into the history.  Nothing happens when
// no write is outstanding.
void ConfirmConfigWrite(void);
// Forgets everything above, drops a Verify that waits and takes every mark
// away ("Controller settings not read yet"): called on every disconnect,
// since another controller may be plugged in next.  A write still awaiting
// its acknowledgement goes into the history as not confirmed.
void ForgetControllerConfig(void);

// The settings whose page value (what a write would send) differs from
// `controller`: one line each, "name: pages X, controller Y" in the
// language of LanguageSetting; returns how many.
int ListDifferences(const ConfigRecord &controller, std::string *lines);

// Marks every page control whose value differs from the known
// configuration (tool tip and accessible description "Controller: 14.90 V"
// / "飞控：14.90 V"), takes the marks off the others and writes the count
// into CONFIG_DIFF_STATUS, with a second line when the pages contradict
// themselves (ShowContradictions, which also shows each contradiction
// beside its values).  Every path that changes a page value ends here.
// Returns the count, 0 when nothing is known.
int ShowControllerDifferences(void);

// The command-5 reply of a Verify (payload at Com.rxReport + 6, at least
// 54 bytes): remembered as the controller's configuration, compared with
// the pages, and one message says where they differ or that they agree.
// No page and no value of either record changes.
void VerifyReply(void);

// A reply too short to decode ends a waiting Verify (its message is the
// firmware message of the read-back).
void EndVerify(void);

// A Verify begins: the next configuration reply goes to VerifyReply, and
// VERIFY_TIMER starts its second.  The request itself goes out with
// VerifyConfigData.
void StartVerify(void);

// VERIFY_TIMER tick: a Verify still waiting is dropped with
// MSG_VERIFY_NO_REPLY, so that a later reply fills the pages.  Returns 0.
ROTORDESK_CALLBACK(VerifyTimer);

// VERIFY_BUTTON commit: StartVerify, then the configuration request
// (Req_ConfigData, link/scheduler.h) at once on any page; the reply goes
// to the comparison.  Returns 0.
ROTORDESK_CALLBACK(VerifyConfigData);

// The controller's acknowledgement of the configuration write
// (ACK_CONFIG_WRITE): ConfirmConfigWrite, then MSG_WRITE_SUCCESSFUL.
void ConfigWriteAcknowledged(void);
