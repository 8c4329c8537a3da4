// The configuration history: every configuration the controller had, was
// sent or was loaded, kept automatically, with the journal of the link.
// The features tell it what happened with plain bytes (the 38 bytes of the
// configuration write, the 54 of a reply, the 272 of a settings file);
// the window lists and shows it from memory, never from the disk.  The
// database behind it is files/history_store.h; the window's actions on
// entries (compare, restore, export) are files/history_actions.h.
//
// Every function here runs on the window's thread.  The store starts when
// ProgramMain's window has been painted (StartHistory), or at the first
// use of any function here in a program started otherwise; until the
// store has opened, entries are kept in memory and written once it has.
//
// Aircraft: an entry belongs to the controller whose four information
// values it carries: a reply's own, and for a write, a factory reset or a
// recording the values of the reply that identified the controller on the
// link now (none before the first reply since connecting).  Settings files,
// texts and the pages belong to no aircraft.
#pragma once

#include "files/history_store.h"
#include "params/config.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// What the window's thread holds.  Start state: nothing kept, store not
// started, no controller identified.
struct HistoryRecord {
    int started;                        // 1 once the store was asked to start
    HistoryStoreStatus status;          // the store's, as last learnt
    std::deque<HistoryEntry> entries;   // oldest first (a deque: keeping
                                        //   one never moves the others)
    std::vector<HistoryAircraft> aircraft;  // aircraft n is aircraft[n - 1]
    std::deque<HistoryJournalLine> journal;   // oldest first, the newest
                                              //   HISTORY_JOURNAL_KEPT
    int controllerIdentified;           // 1 from a reply until the link closes
    uint32_t controllerInfo[HISTORY_INFO_COUNT];  // that reply's values
    uint64_t generation;                // grows with every change the
                                        //   window shows
    uint64_t entriesGeneration;         // grows with every change of the
                                        //   entries, their labels or the
                                        //   aircraft
    uint64_t journalGeneration;         // grows with every journal line
};

extern HistoryRecord History;

// Stops the store (after the writes handed to it) and brings History back
// to its start state; the next use starts the store afresh, at the
// database the environment names then.  For test set-up.
void ResetHistoryRecords(void);

// Starts the store: ProgramMain calls it once its window has been painted.
// Later calls do nothing.
void StartHistory(void);

// While the database refuses writes (disk full, I/O error), they wait in
// the store and the pilot is told once, MSG_HISTORY_NOT_WRITTEN with the
// reason, until one goes in again; the entries are on the list all the
// while (files/history_store.h).
//
// Takes over what the store's worker handed back (the database's entries,
// aircraft and journal, in front of those kept since start) and shows its
// message, if any: MSG_HISTORY_REPLACED with the damaged file's new name,
// or MSG_HISTORY_OFF with the reason.  Runs on the window's thread when
// the worker posts it; the functions below take the result over too (but
// leave the message to this), so the window never waits for it.
void TakeHistoryStoreResult(void);

// ---- what is kept: the features' calls -----------------------------------

// A configuration reply (its first 54 payload bytes); `verify` 1 when it
// answers a Verify.  The reply identifies the controller.
void HistoryRecordReply(const uint8_t payload[54], int verify);
// A configuration write: acknowledged by the controller (confirmed), or
// given up unacknowledged (confirmed false).
void HistoryRecordWrite(const uint8_t payload[HISTORY_CONFIG_SIZE], bool confirmed = true);
// A factory reset sent: the factory write's payload.
void HistoryRecordFactoryReset(const uint8_t payload[HISTORY_CONFIG_SIZE]);
// A settings file loaded (HISTORY_FILE_LOADED) or saved
// (HISTORY_FILE_SAVED): the configuration the pages stand for afterwards,
// the file's 272 bytes and its path.
void HistoryRecordSettingsFile(HistoryKind kind, const uint8_t config[HISTORY_CONFIG_SIZE],
                               const uint8_t record[HISTORY_SETTINGS_SIZE], const char *path);
// A text of settings loaded: the configuration the pages stand for
// afterwards, the values the information displays show, and its path.
void HistoryRecordTextLoaded(const uint8_t config[HISTORY_CONFIG_SIZE],
                             const uint32_t info[HISTORY_INFO_COUNT], const char *path);
// The pages' unwritten edits, before something replaces them.
void HistoryRecordPages(const uint8_t config[HISTORY_CONFIG_SIZE],
                        const uint32_t info[HISTORY_INFO_COUNT]);
// A flight recording started into `path`, with the controller's
// last-known configuration (nullptr when none is known) and its values.
void HistoryRecordRecording(const char *path, const uint8_t *config,
                            const uint32_t info[HISTORY_INFO_COUNT]);
// The link closed: the next controller is unknown until its reply.
void HistoryControllerGone(void);

// The link's listeners (link/frame.h): a frame handed to the controller,
// and an acknowledgement of `code` received.  The journal keeps every
// command but the sensor-check requests, which go out several times a
// second in sensor-check mode and tell nothing of the configuration.
void HistoryJournalSent(uint16_t command, const uint8_t *payload, uint16_t length);
void HistoryJournalAcknowledged(uint16_t code);

// ---- what the window shows -------------------------------------------------

// A filter of the list: by aircraft (HISTORY_ANY, 0 for entries of no
// aircraft, or an aircraft id) and by kind (HISTORY_ANY or a HistoryKind).
enum { HISTORY_ANY = -1 };
struct HistoryFilter {
    int64_t aircraft = HISTORY_ANY;
    int kind = HISTORY_ANY;
};

// One line of the list, in the language of LanguageSetting.
struct HistoryEntrySummary {
    int64_t id;
    int64_t timeMs;          // UTC
    std::string localTime;   // "2025-05-01 14:03:22", local time
    HistoryKind kind;
    std::string kindText;    // "Read", "Write (not confirmed)", ...
    int64_t aircraft;        // 0: none
    std::string aircraftText;  // its name, or its four values, or
                               //   "No aircraft"
    std::string label;
    int differences;         // settings that differ from the previous entry
                             //   of the same aircraft (of no aircraft, for
                             //   an entry of none); -1 when there is no such
                             //   entry or either has no configuration
};

// The entries that pass `filter`, newest first.
std::vector<HistoryEntrySummary> ListHistoryEntries(const HistoryFilter &filter = {});

// The entry of `id`, or nullptr (deleted, or never kept).
const HistoryEntry *FindHistoryEntry(int64_t id);

// The aircraft met so far, in the order met; the text a list shows for one
// (its name, or its four values "20251 · 3 · 7 · 42"; "No aircraft" for 0).
const std::vector<HistoryAircraft> &HistoryAircraftList(void);
std::string HistoryAircraftText(int64_t aircraft);

// A kind as the list names it, in the language of LanguageSetting.
const char *HistoryKindText(HistoryKind kind, bool confirmed = true);

// The pilot's label of an entry ("" takes it away), its deletion (without
// asking: history_actions.h asks first) and an aircraft's name ("" takes
// it away).  Each returns false for an id that does not exist; the change
// is on the list at once and in the database soon after.
bool SetHistoryLabel(int64_t id, const std::string &label);
bool DeleteHistoryEntry(int64_t id);
bool NameHistoryAircraft(int64_t aircraft, const std::string &name);

// One line of the journal, in the language of LanguageSetting.
struct HistoryJournalRow {
    int64_t timeMs;          // UTC
    std::string localTime;   // "2025-05-01 14:03:22.120", local time
    HistoryDirection direction;
    std::string what;        // "Configuration write", "Write acknowledged"
    std::string bytes;       // the payload in hex, "05 00"
};

// The journal, newest first.
std::vector<HistoryJournalRow> ListHistoryJournal(void);

// The parameter block that a 38-byte write and four information values
// stand for, every field as a reply would have filled it.
ConfigRecord UnpackHistoryConfig(const uint8_t config[HISTORY_CONFIG_SIZE],
                                 const uint32_t info[HISTORY_INFO_COUNT]);

// "2025-05-01 14:03:22" of a UTC time, in local time.
std::string HistoryLocalTime(int64_t timeMs);
