// The configuration history on disk: one SQLite database, written by a
// worker thread with a connection of its own, so that the window's thread
// never waits for the disk.  The entries themselves, their kinds and what
// the window shows of them are files/history.h; this is only where they
// are kept.
//
// The database: history.sqlite3 (history-demo.sqlite3 for the demo, see
// UseDemoHistory) in $ROTORDESK_DATA_DIR when set, else
// $XDG_DATA_HOME/rotordesk, else ~/.local/share/rotordesk.  WAL journal,
// foreign keys on, a schema_version table and one migration per schema
// change after the first.  Every write is one transaction that begins
// with BEGIN IMMEDIATE; a busy database is waited for (another program
// writes too), the window's thread never is.
//
// Opening, on the worker, before its first write:
//   - the folder is made when missing;
//   - a database that SQLite reports corrupt or not a database, or whose
//     integrity check is not "ok", is moved aside with its -wal and -shm
//     files as history.sqlite3.damaged-YYYYMMDD-HHMMSS (local time) and a
//     fresh one is made: STORE_REPLACED;
//   - one that cannot be opened, read or written (locked or busy past the
//     wait, no permission, read-only, a folder that cannot be written, a
//     schema newer than this program's) is never moved: STORE_OFF, nothing
//     is written during this run;
//   - otherwise STORE_OPEN.
// The outcome and everything the database holds are handed back to the
// window's thread (HistoryStoreTakeResult) and the notice function is
// called on the worker, once.
//
// Writing, on the worker: a write the database refuses for a reason that
// may pass (disk full, an I/O error, the file read-only or gone, no
// memory) is not lost: it stays first in the queue, the later ones behind
// it in their order, and is tried again when the next write is handed
// over, or after HISTORY_RETRY_MS.  The first such refusal since a write
// last went in calls the fault notice on the worker (HistoryStoreWriteFault
// tells the reason); the next write that goes in ends the fault.  Writes
// still waiting when the program ends are given up, with one line on
// standard error.  Any other failure loses that one write, with a line on
// standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    HISTORY_CONFIG_SIZE = 38,     // the configuration write's wire layout
    HISTORY_INFO_COUNT = 4,       // infoValue1 to infoValue4
    HISTORY_SETTINGS_SIZE = 272,  // a settings file
    HISTORY_SCHEMA_VERSION = 1,   // the schema this program writes
    HISTORY_JOURNAL_KEPT = 20000, // journal lines kept, the newest
    HISTORY_BUSY_WAIT_MS = 5000,  // how long a write waits for another
                                  // program's transaction before it tries
                                  // again; opening gives up after it
    HISTORY_RETRY_MS = 10000,     // how long a write the database refused
                                  // (disk full, I/O error) waits before it
                                  // is tried again, unless another comes
};

// What an entry records.  Stored by its key (HistoryKindKey), so that the
// numbers may change without a migration.
enum HistoryKind {
    HISTORY_READ,          // a configuration reply to a Read
    HISTORY_VERIFY,        // a configuration reply to a Verify
    HISTORY_WRITE,         // a configuration write (confirmed or not)
    HISTORY_FACTORY,       // a factory reset sent
    HISTORY_FILE_LOADED,   // a settings file loaded
    HISTORY_FILE_SAVED,    // a settings file saved
    HISTORY_PAGES,         // the pages' unwritten edits, kept before a Read,
                           // a load, a factory reset or a restore replaced
                           // them
    HISTORY_RECORDING,     // a flight recording started
    HISTORY_TEXT_LOADED,   // a text file of settings loaded
    HISTORY_KIND_COUNT
};

// One entry, as kept.
struct HistoryEntry {
    int64_t id = 0;              // this run's number of the entry, from 1
    int64_t timeMs = 0;          // UTC, milliseconds since 1970
    HistoryKind kind = HISTORY_READ;
    int64_t aircraft = 0;        // HistoryAircraft id; 0: no aircraft
    bool hasConfig = true;       // false: a recording with no configuration
                                 //   known, config all zero
    uint8_t config[HISTORY_CONFIG_SIZE] = {};  // the 38 bytes of the write
    uint32_t info[HISTORY_INFO_COUNT] = {};    // infoValue1 to infoValue4
    bool confirmed = true;       // a write: false when no acknowledgement
                                 //   confirmed it
    std::string path;            // the file of a file entry or recording
    std::vector<uint8_t> settings;  // a settings file's 272 bytes, or empty
    std::string version;         // the program's version that kept it
    std::string label;           // the pilot's label, "" for none
};

// A controller the history has met, known by its four information values.
struct HistoryAircraft {
    int64_t id = 0;              // this run's number, from 1
    uint32_t info[HISTORY_INFO_COUNT] = {};
    std::string name;            // the pilot's name for it, "" for none
};

// One line of the link journal.
enum HistoryDirection {
    JOURNAL_SENT = 0,            // a command handed to the controller
    JOURNAL_ACKNOWLEDGED = 1,    // an acknowledgement received
};
struct HistoryJournalLine {
    int64_t timeMs = 0;          // UTC, milliseconds since 1970
    HistoryDirection direction = JOURNAL_SENT;
    uint16_t command = 0;        // command code; the acknowledged code for
                                 //   an acknowledgement
    std::vector<uint8_t> payload;  // the frame's payload as sent
};

enum HistoryStoreStatus {
    STORE_NOT_STARTED,  // no worker yet
    STORE_OPENING,      // the worker is opening the database
    STORE_OPEN,         // open; writes go in
    STORE_REPLACED,     // open, a fresh database in place of a damaged one
    STORE_OFF,          // off for this run; nothing is written
};

// What the worker hands back once it has opened the database.
struct HistoryStoreResult {
    HistoryStoreStatus status = STORE_NOT_STARTED;
    std::string reason;           // STORE_OFF: why, in SQLite's or the
                                  //   system's words, with the path
    std::string damagedPath;      // STORE_REPLACED: where the old one went
    std::vector<HistoryAircraft> aircraft;   // ids from 1, in the order met
    std::vector<HistoryEntry> entries;       // oldest first; their aircraft
                                             //   ids index `aircraft`
    std::vector<HistoryJournalLine> journal; // oldest first
};

// The key under which a kind is stored ("read", "write", ...), and back;
// false for an unknown key.
const char *HistoryKindKey(HistoryKind kind);
bool HistoryKindFromKey(const std::string &key, HistoryKind *kind);

// rotordesk-demo keeps its simulated aircraft apart: history-demo.sqlite3.
// Called before the store starts.
void UseDemoHistory(void);

// The database's path by the environment now (see above); "" when neither
// ROTORDESK_DATA_DIR, XDG_DATA_HOME nor HOME names a folder.
std::string HistoryDatabasePath(void);

// Starts the worker, which opens the database at HistoryDatabasePath();
// `notice` is called on the worker once the result is ready, and
// `faultNotice` (when given) whenever writes begin to wait (see above).
// Does nothing when the worker runs already.
void StartHistoryStore(void (*notice)(void), void (*faultNotice)(void) = nullptr);

// Status now (any thread).
HistoryStoreStatus HistoryStoreStatusNow(void);

// True while writes wait because the database refuses them, with the
// reason in *reason (when given) in SQLite's words and the path (any
// thread).
bool HistoryStoreWriteFault(std::string *reason);

// Takes the worker's result once it is ready (true); false while the
// database is being opened or after the result was taken.
bool HistoryStoreTakeResult(HistoryStoreResult *result);

// Writes handed to the worker; each returns at once.  An entry keeps the
// id it was given; the later calls name it by that id.  The aircraft of an
// entry is given by its information values (`aircraftInfo`, or nullptr for
// none) and found or added in the database.
void StoreEntry(const HistoryEntry &entry, const uint32_t *aircraftInfo);
void StoreLabel(int64_t entryId, const std::string &label);
void StoreDeletion(int64_t entryId);
void StoreAircraftName(const uint32_t info[HISTORY_INFO_COUNT], const std::string &name);
void StoreJournalLine(const HistoryJournalLine &line);

// The next entry id (window's thread and worker alike).
int64_t NextHistoryEntryId(void);

// Waits until every write handed over so far is in the database or given
// up (the store is off), for at most `timeoutMs`; true when it is.
bool FlushHistoryStore(int timeoutMs);

// Ends the worker after the writes handed over so far (waiting for them at
// most 2 s) and closes the database; the next StartHistoryStore starts
// afresh with the environment then.  Called at exit; tests call it through
// ResetHistoryRecords.
void StopHistoryStore(void);
// The same, waiting for the worker at most `timeoutMs` (a worker that does
// not end in time is left to end by itself, with the process).
void StopHistoryStoreWaiting(int timeoutMs);

// ---- the pieces of a write, for a process that writes without the worker
// (the crash test's child) and for the worker itself ------------------------

struct sqlite3;

// Opens (or makes) the database at `path` as the worker does, moving a
// damaged one aside.  Returns the connection, or nullptr with
// result->status STORE_OFF; result->status is STORE_OPEN or STORE_REPLACED
// otherwise.  Nothing is loaded.
sqlite3 *OpenHistoryDatabase(const std::string &path, HistoryStoreResult *result);

// Inserts one entry in the transaction that the caller began.  Returns the
// SQLite result (SQLITE_DONE when inserted).
int InsertHistoryEntry(sqlite3 *db, const HistoryEntry &entry, const uint32_t *aircraftInfo,
                       int64_t *rowId);
