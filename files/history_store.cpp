// The configuration history's database and its worker thread; see
// history_store.h.
#include "files/history_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;

// Kinds by their stored key; a kind's row is its number.
const char *const KIND_KEYS[HISTORY_KIND_COUNT] = {
    "read", "verify", "write", "factory", "file-loaded", "file-saved", "pages", "recording",
    "text-loaded",
};

// The schema, one migration per version: MIGRATIONS[n] takes a database of
// version n to version n + 1.  To change the schema, append a migration and
// raise HISTORY_SCHEMA_VERSION; never edit one that has shipped.
const char *const MIGRATIONS[HISTORY_SCHEMA_VERSION] = {
    "CREATE TABLE schema_version (version INTEGER NOT NULL);"
    "INSERT INTO schema_version VALUES (0);"
    // A controller, known by its four information values.
    "CREATE TABLE aircraft ("
    "  id INTEGER PRIMARY KEY,"
    "  info1 INTEGER NOT NULL, info2 INTEGER NOT NULL,"
    "  info3 INTEGER NOT NULL, info4 INTEGER NOT NULL,"
    "  name TEXT NOT NULL DEFAULT '',"
    "  UNIQUE (info1, info2, info3, info4));"
    "CREATE TABLE entry ("
    "  id INTEGER PRIMARY KEY,"
    "  time_ms INTEGER NOT NULL,"        // UTC, milliseconds since 1970
    "  kind TEXT NOT NULL,"              // HistoryKindKey
    "  aircraft_id INTEGER REFERENCES aircraft (id),"
    "  config BLOB,"                     // 38 bytes, NULL when not known
    "  info1 INTEGER NOT NULL, info2 INTEGER NOT NULL,"
    "  info3 INTEGER NOT NULL, info4 INTEGER NOT NULL,"
    "  confirmed INTEGER NOT NULL,"
    "  path TEXT NOT NULL,"
    "  settings BLOB,"                   // 272 bytes of a settings file
    "  version TEXT NOT NULL,"
    "  label TEXT NOT NULL);"
    "CREATE INDEX entry_by_time ON entry (time_ms, id);"
    "CREATE TABLE journal ("
    "  id INTEGER PRIMARY KEY,"
    "  time_ms INTEGER NOT NULL,"
    "  direction INTEGER NOT NULL,"      // HistoryDirection
    "  command INTEGER NOT NULL,"
    "  payload BLOB NOT NULL);",
};

const char *DatabaseName = "history.sqlite3";

// One write handed to the worker.
struct Job {
    enum Type { ENTRY, LABEL, DELETION, AIRCRAFT_NAME, JOURNAL } type = ENTRY;
    HistoryEntry entry;             // ENTRY
    bool hasAircraft = false;       // ENTRY, AIRCRAFT_NAME
    uint32_t info[HISTORY_INFO_COUNT] = {};
    int64_t entryId = 0;            // LABEL, DELETION
    std::string text;               // LABEL, AIRCRAFT_NAME
    HistoryJournalLine line;        // JOURNAL
};

// The worker and what it shares with the window's thread, under `mutex`.
struct StoreRecord {
    std::mutex mutex;
    std::condition_variable wake;   // a job came, or stop
    std::condition_variable done;   // the queue ran empty, or the worker ended
    std::deque<Job> jobs;
    bool working = false;           // the worker holds a job it took
    bool stopping = false;
    bool running = false;           // a worker thread exists
    std::thread thread;
    void (*notice)(void) = nullptr;
    void (*faultNotice)(void) = nullptr;
    bool faulted = false;           // the head job waits: the database refuses it
    std::string faultReason;        // why, in SQLite's words, with the path
    bool resultReady = false;
    HistoryStoreResult result;
    std::atomic<int> status{STORE_NOT_STARTED};
    uint64_t generation = 0;        // grows when a worker is left behind: a
                                    // worker whose number it no longer is
                                    // touches nothing here again
};

// Never destroyed: a worker left behind at the program's end (a database
// another program holds) may still be running while the program's statics
// are destroyed, and must find this record intact.
StoreRecord &Store = *new StoreRecord;
std::atomic<int64_t> LastEntryId{0};

bool IsDamage(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Reason(sqlite3 *db, const std::string &path, int code)
{
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return path + ": " + text;
}

// Runs `sql` (statements without results); returns the SQLite code.
int Execute(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The one text a single-row statement gives, or "".
int QueryText(sqlite3 *db, const char *sql, std::string *text)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK)
        return code;
    text->clear();
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        if (const unsigned char *value = sqlite3_column_text(statement, 0))
            *text = reinterpret_cast<const char *>(value);
        code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
        code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return code;
}

// The schema version the database holds; 0 for a fresh one.
int SchemaVersion(sqlite3 *db, int *version)
{
    std::string text;
    int code = QueryText(db,
                         "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                         "name = 'schema_version'",
                         &text);
    if (code != SQLITE_OK)
        return code;
    *version = 0;
    if (text == "0")
        return SQLITE_OK;
    code = QueryText(db, "SELECT max(version) FROM schema_version", &text);
    *version = std::atoi(text.c_str());
    return code;
}

// Brings the schema up to this program's version, each migration in a
// transaction of its own.  The version is read again inside each write
// transaction: another program opening the same database at the same
// moment may have made the step meanwhile, and must not make it twice.
int Migrate(sqlite3 *db, const std::string &path, std::string *reason)
{
    int version = 0;
    int code = SchemaVersion(db, &version);
    for (;;) {
        if (code != SQLITE_OK) {
            *reason = Reason(db, path, code);
            return code;
        }
        if (version > HISTORY_SCHEMA_VERSION) {
            *reason = path + ": made by a newer rotordesk (schema " + std::to_string(version) + ")";
            return SQLITE_MISMATCH;
        }
        if (version == HISTORY_SCHEMA_VERSION)
            return SQLITE_OK;
        code = Execute(db, "BEGIN IMMEDIATE");
        if (code == SQLITE_OK)
            code = SchemaVersion(db, &version);
        if (code == SQLITE_OK && version < HISTORY_SCHEMA_VERSION) {
            code = Execute(db, MIGRATIONS[version]);
            if (code == SQLITE_OK) {
                const std::string set =
                    "UPDATE schema_version SET version = " + std::to_string(version + 1);
                code = Execute(db, set.c_str());
            }
            if (code == SQLITE_OK)
                ++version;
        }
        if (code == SQLITE_OK)
            code = Execute(db, "COMMIT");
        if (code != SQLITE_OK) {
            *reason = Reason(db, path, code);
            Execute(db, "ROLLBACK");
            return code;
        }
    }
}

enum OpenStep { OPENED, DAMAGED, REFUSED };

// One attempt at opening `path`.  A damaged database is left open
// (*connection): closing it would delete its -wal and -shm files, which
// must go aside with it first.
OpenStep TryOpen(const std::string &path, sqlite3 **connection, std::string *reason)
{
    sqlite3 *db = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr);
    auto fail = [&](int failed) {
        const OpenStep step = IsDamage(failed) ? DAMAGED : REFUSED;
        if (reason->empty())
            *reason = Reason(db, path, failed);
        *connection = nullptr;
        if (step == DAMAGED && db != nullptr) {
            // Nothing of the damaged journal goes into the damaged file.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            *connection = db;
        } else {
            sqlite3_close(db);
        }
        return step;
    };
    if (code != SQLITE_OK)
        return fail(code);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, HISTORY_BUSY_WAIT_MS);
    std::string mode;
    if ((code = Execute(db, "PRAGMA foreign_keys = ON")) != SQLITE_OK ||
        (code = QueryText(db, "PRAGMA journal_mode = WAL", &mode)) != SQLITE_OK)
        return fail(code);
    if (sqlite3_db_readonly(db, "main") == 1) {
        *reason = path + ": read-only";
        return fail(SQLITE_READONLY);
    }
    if (mode != "wal") {
        *reason = path + ": the WAL journal cannot be used (" + mode + ")";
        return fail(SQLITE_CANTOPEN);
    }
    // A crash loses at most the transaction under way; synchronous NORMAL
    // keeps that promise in WAL mode without a flush at every commit.
    Execute(db, "PRAGMA synchronous = NORMAL");
    std::string integrity;
    if ((code = QueryText(db, "PRAGMA integrity_check", &integrity)) != SQLITE_OK)
        return fail(code);
    if (integrity != "ok") {
        *reason = path + ": integrity check: " + integrity;
        return fail(SQLITE_CORRUPT);
    }
    if ((code = Migrate(db, path, reason)) != SQLITE_OK)
        return fail(code);
    *connection = db;
    return OPENED;
}

// Moves the damaged database and its -wal and -shm files aside; returns
// the new name, or "" when the database itself could not be moved.
std::string MoveAside(const std::string &path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, ".damaged-%Y%m%d-%H%M%S", &local);
    const std::string aside = path + stamp;
    std::error_code error;
    fs::rename(path, aside, error);
    if (error)
        return "";
    for (const char *suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored))
            fs::rename(path + suffix, aside + suffix, ignored);
    }
    return aside;
}

void BindInfo(sqlite3_stmt *statement, int first, const uint32_t info[HISTORY_INFO_COUNT])
{
    for (int k = 0; k < HISTORY_INFO_COUNT; ++k)
        sqlite3_bind_int64(statement, first + k, int64_t(info[k]));
}

void BindText(sqlite3_stmt *statement, int at, const std::string &text)
{
    sqlite3_bind_text(statement, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Runs one prepared statement to its end; returns SQLITE_DONE on success.
int StepOnce(sqlite3 *db, const char *sql, const std::function<void(sqlite3_stmt *)> &bind)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK)
        return code;
    bind(statement);
    code = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return code;
}

// The aircraft's row, added when new.
int AircraftRow(sqlite3 *db, const uint32_t info[HISTORY_INFO_COUNT], int64_t *row)
{
    int code = StepOnce(db,
                        "INSERT INTO aircraft (info1, info2, info3, info4) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT DO NOTHING",
                        [&](sqlite3_stmt *s) { BindInfo(s, 1, info); });
    if (code != SQLITE_DONE)
        return code;
    sqlite3_stmt *statement = nullptr;
    code = sqlite3_prepare_v2(db,
                              "SELECT id FROM aircraft WHERE info1 = ? AND info2 = ? AND "
                              "info3 = ? AND info4 = ?",
                              -1, &statement, nullptr);
    if (code != SQLITE_OK)
        return code;
    BindInfo(statement, 1, info);
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        *row = sqlite3_column_int64(statement, 0);
        code = SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    return code;
}

// Everything the database holds, for the window's memory.
int LoadAll(sqlite3 *db, HistoryStoreResult *result, std::unordered_map<int64_t, int64_t> *rows)
{
    std::unordered_map<int64_t, int64_t> aircraftOfRow;  // row -> id
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(
        db, "SELECT id, info1, info2, info3, info4, name FROM aircraft ORDER BY id", -1,
        &statement, nullptr);
    if (code != SQLITE_OK)
        return code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        HistoryAircraft aircraft;
        aircraft.id = int64_t(result->aircraft.size()) + 1;
        for (int k = 0; k < HISTORY_INFO_COUNT; ++k)
            aircraft.info[k] = uint32_t(sqlite3_column_int64(statement, 1 + k));
        if (const unsigned char *name = sqlite3_column_text(statement, 5))
            aircraft.name = reinterpret_cast<const char *>(name);
        aircraftOfRow[sqlite3_column_int64(statement, 0)] = aircraft.id;
        result->aircraft.push_back(aircraft);
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE)
        return code;

    code = sqlite3_prepare_v2(db,
                              "SELECT id, time_ms, kind, aircraft_id, config, info1, info2, "
                              "info3, info4, confirmed, path, settings, version, label "
                              "FROM entry ORDER BY time_ms, id",
                              -1, &statement, nullptr);
    if (code != SQLITE_OK)
        return code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        HistoryEntry entry;
        if (!HistoryKindFromKey(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)),
                                &entry.kind))
            continue;  // a kind of a later program: not shown
        entry.id = NextHistoryEntryId();
        (*rows)[entry.id] = sqlite3_column_int64(statement, 0);
        entry.timeMs = sqlite3_column_int64(statement, 1);
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL) {
            auto found = aircraftOfRow.find(sqlite3_column_int64(statement, 3));
            entry.aircraft = found != aircraftOfRow.end() ? found->second : 0;
        }
        const void *config = sqlite3_column_blob(statement, 4);
        entry.hasConfig = config != nullptr && sqlite3_column_bytes(statement, 4) == HISTORY_CONFIG_SIZE;
        if (entry.hasConfig)
            std::memcpy(entry.config, config, HISTORY_CONFIG_SIZE);
        for (int k = 0; k < HISTORY_INFO_COUNT; ++k)
            entry.info[k] = uint32_t(sqlite3_column_int64(statement, 5 + k));
        entry.confirmed = sqlite3_column_int(statement, 9) != 0;
        if (const unsigned char *path = sqlite3_column_text(statement, 10))
            entry.path = reinterpret_cast<const char *>(path);
        const auto *settings = static_cast<const uint8_t *>(sqlite3_column_blob(statement, 11));
        if (settings != nullptr && sqlite3_column_bytes(statement, 11) == HISTORY_SETTINGS_SIZE)
            entry.settings.assign(settings, settings + HISTORY_SETTINGS_SIZE);
        if (const unsigned char *version = sqlite3_column_text(statement, 12))
            entry.version = reinterpret_cast<const char *>(version);
        if (const unsigned char *label = sqlite3_column_text(statement, 13))
            entry.label = reinterpret_cast<const char *>(label);
        result->entries.push_back(std::move(entry));
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE)
        return code;

    code = sqlite3_prepare_v2(db,
                              "SELECT time_ms, direction, command, payload FROM journal "
                              "ORDER BY id DESC LIMIT ?",
                              -1, &statement, nullptr);
    if (code != SQLITE_OK)
        return code;
    sqlite3_bind_int(statement, 1, HISTORY_JOURNAL_KEPT);
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        HistoryJournalLine line;
        line.timeMs = sqlite3_column_int64(statement, 0);
        line.direction = sqlite3_column_int(statement, 1) == JOURNAL_ACKNOWLEDGED
                             ? JOURNAL_ACKNOWLEDGED
                             : JOURNAL_SENT;
        line.command = uint16_t(sqlite3_column_int(statement, 2));
        const auto *payload = static_cast<const uint8_t *>(sqlite3_column_blob(statement, 3));
        line.payload.assign(payload, payload + sqlite3_column_bytes(statement, 3));
        result->journal.push_back(std::move(line));
    }
    sqlite3_finalize(statement);
    std::reverse(result->journal.begin(), result->journal.end());
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// One job's statements, inside the transaction the worker began.
int RunJob(sqlite3 *db, const Job &job, std::unordered_map<int64_t, int64_t> *rows)
{
    switch (job.type) {
    case Job::ENTRY: {
        int64_t row = 0;
        const int code = InsertHistoryEntry(db, job.entry, job.hasAircraft ? job.info : nullptr, &row);
        if (code == SQLITE_DONE)
            (*rows)[job.entry.id] = row;
        return code;
    }
    case Job::LABEL:
    case Job::DELETION: {
        auto found = rows->find(job.entryId);
        if (found == rows->end())
            return SQLITE_DONE;  // an entry this store never held
        const int64_t row = found->second;
        if (job.type == Job::DELETION) {
            rows->erase(found);
            return StepOnce(db, "DELETE FROM entry WHERE id = ?",
                            [&](sqlite3_stmt *s) { sqlite3_bind_int64(s, 1, row); });
        }
        return StepOnce(db, "UPDATE entry SET label = ? WHERE id = ?", [&](sqlite3_stmt *s) {
            BindText(s, 1, job.text);
            sqlite3_bind_int64(s, 2, row);
        });
    }
    case Job::AIRCRAFT_NAME: {
        int64_t row = 0;
        const int code = AircraftRow(db, job.info, &row);
        if (code != SQLITE_DONE)
            return code;
        return StepOnce(db, "UPDATE aircraft SET name = ? WHERE id = ?", [&](sqlite3_stmt *s) {
            BindText(s, 1, job.text);
            sqlite3_bind_int64(s, 2, row);
        });
    }
    case Job::JOURNAL:
        return StepOnce(db,
                        "INSERT INTO journal (time_ms, direction, command, payload) "
                        "VALUES (?, ?, ?, ?)",
                        [&](sqlite3_stmt *s) {
                            sqlite3_bind_int64(s, 1, job.line.timeMs);
                            sqlite3_bind_int(s, 2, int(job.line.direction));
                            sqlite3_bind_int(s, 3, int(job.line.command));
                            sqlite3_bind_blob(s, 4, job.line.payload.data(),
                                              int(job.line.payload.size()), SQLITE_TRANSIENT);
                        });
    }
    return SQLITE_MISUSE;
}

bool IsBusy(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A write the database refused for a reason of the disk's or the file's,
// not the write's own: the disk is full, an I/O error, the file became
// read-only, cannot be opened or was damaged (the next start moves it
// aside), no memory.  Such a write waits and is tried again; any other
// failure is the write's own and no retry will change it.
bool MayPass(int code)
{
    switch (code & 0xFF) {
    case SQLITE_FULL: case SQLITE_IOERR: case SQLITE_READONLY: case SQLITE_CANTOPEN:
    case SQLITE_NOMEM: case SQLITE_PERM: case SQLITE_PROTOCOL: case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// One job as one transaction.  Returns the SQLite code of the first step
// that failed, with SQLite's words for it in *failure (taken before the
// rollback, which has words of its own), SQLITE_OK when it went in.
int WriteJob(sqlite3 *db, const Job &job, std::unordered_map<int64_t, int64_t> *rows,
             std::string *failure)
{
    int code = Execute(db, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) {
        *failure = sqlite3_errmsg(db);
        return code;
    }
    std::unordered_map<int64_t, int64_t> kept = *rows;
    code = RunJob(db, job, rows);
    if (code == SQLITE_DONE)
        code = Execute(db, "COMMIT");
    if (code != SQLITE_OK && code != SQLITE_DONE) {
        *failure = sqlite3_errmsg(db);
        Execute(db, "ROLLBACK");
        *rows = std::move(kept);
        return code;
    }
    return SQLITE_OK;
}

void HandResult(HistoryStoreResult &&result, uint64_t generation)
{
    void (*notice)(void) = nullptr;
    {
        std::lock_guard<std::mutex> lock(Store.mutex);
        if (Store.generation != generation)
            return;  // a worker left behind opened too late
        Store.status = result.status;
        Store.result = std::move(result);
        Store.resultReady = true;
        notice = Store.notice;
        Store.done.notify_all();  // a flush may wait for the opening
    }
    if (notice != nullptr)
        notice();
}

void Worker(std::string path, uint64_t generation)
{
    // Background work: woken by a new entry, the worker must not take the
    // processor from the window's thread that woke it.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
    HistoryStoreResult result;
    std::unordered_map<int64_t, int64_t> rows;  // entry id -> row
    sqlite3 *db = path.empty() ? nullptr : OpenHistoryDatabase(path, &result);
    if (path.empty()) {
        result.status = STORE_OFF;
        result.reason = "no folder for the history (HOME is not set)";
    }
    if (db != nullptr) {
        Execute(db, "BEGIN IMMEDIATE");
        const std::string prune = "DELETE FROM journal WHERE id <= (SELECT max(id) FROM journal) - " +
                                  std::to_string(int(HISTORY_JOURNAL_KEPT));
        Execute(db, prune.c_str());
        Execute(db, "COMMIT");
        if (const int code = LoadAll(db, &result, &rows); code != SQLITE_OK) {
            result = HistoryStoreResult{};
            result.status = STORE_OFF;
            result.reason = Reason(db, path, code);
            sqlite3_close(db);
            db = nullptr;
        }
    }
    const bool off = db == nullptr;
    HandResult(std::move(result), generation);

    std::unique_lock<std::mutex> lock(Store.mutex);
    for (;;) {
        Store.wake.wait(lock, [] { return Store.stopping || !Store.jobs.empty(); });
        if (Store.generation != generation)
            return;  // left behind: the record belongs to another worker now
        if (Store.jobs.empty())
            break;  // stopping, and nothing left to write
        if (off) {
            Store.jobs.clear();
            Store.done.notify_all();
            continue;
        }
        Job job = Store.jobs.front();
        Store.working = true;
        lock.unlock();
        std::string failure;
        int code = WriteJob(db, job, &rows, &failure);
        while (IsBusy(code)) {
            // Another program's transaction outlasted the wait: try again,
            // unless the program is ending.
            lock.lock();
            const bool stopping = Store.stopping;
            lock.unlock();
            if (stopping)
                break;
            code = WriteJob(db, job, &rows, &failure);
        }
        lock.lock();
        if (Store.generation != generation)
            return;  // left behind while writing: the job is not ours to drop
        Store.working = false;
        if (MayPass(code) && !Store.stopping) {
            // The job stays first, the later ones behind it in their order;
            // all are tried again when another comes or after a while.  The
            // window's thread hears of it once until a write goes in again.
            void (*notice)(void) = nullptr;
            if (!Store.faulted) {
                Store.faulted = true;
                Store.faultReason = path + ": " + failure;
                notice = Store.faultNotice;
                std::fprintf(stderr, "rotordesk: history: %s; entries wait to be written\n",
                             Store.faultReason.c_str());
            }
            const size_t waiting = Store.jobs.size();
            if (notice != nullptr) {
                lock.unlock();
                notice();
                lock.lock();
            }
            Store.wake.wait_for(lock, std::chrono::milliseconds(HISTORY_RETRY_MS), [waiting] {
                return Store.stopping || Store.jobs.size() > waiting;
            });
            continue;
        }
        if (MayPass(code)) {
            // The program ends while the database refuses writes: what
            // waits is given up.
            std::fprintf(stderr, "rotordesk: history: %s: %s; %zu writes that waited are lost\n",
                         path.c_str(), failure.c_str(), Store.jobs.size());
            Store.jobs.clear();
        } else {
            if (code != SQLITE_OK)  // this write's own fault: it alone is lost
                std::fprintf(stderr, "rotordesk: history: %s: %s\n", path.c_str(), failure.c_str());
            else
                Store.faulted = false;
            Store.jobs.pop_front();
        }
        if (Store.jobs.empty())
            Store.done.notify_all();
    }
    lock.unlock();
    if (db != nullptr)
        sqlite3_close(db);
    lock.lock();
    if (Store.generation != generation)
        return;
    Store.running = false;
    Store.done.notify_all();
}

void HandJob(Job &&job)
{
    std::lock_guard<std::mutex> lock(Store.mutex);
    if (Store.status.load() == STORE_OFF)
        return;
    Store.jobs.push_back(std::move(job));
    if (!Store.working)
        Store.wake.notify_one();  // a working worker takes it next anyway
}

}  // namespace

const char *HistoryKindKey(HistoryKind kind)
{
    return kind >= 0 && kind < HISTORY_KIND_COUNT ? KIND_KEYS[kind] : "";
}

bool HistoryKindFromKey(const std::string &key, HistoryKind *kind)
{
    for (int k = 0; k < HISTORY_KIND_COUNT; ++k)
        if (key == KIND_KEYS[k]) {
            *kind = HistoryKind(k);
            return true;
        }
    return false;
}

void UseDemoHistory(void)
{
    DatabaseName = "history-demo.sqlite3";
}

std::string HistoryDatabasePath(void)
{
    auto named = [](const char *variable) {
        const char *value = std::getenv(variable);
        return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
    };
    std::string folder = named("ROTORDESK_DATA_DIR");
    if (folder.empty() && !named("XDG_DATA_HOME").empty())
        folder = named("XDG_DATA_HOME") + "/rotordesk";
    if (folder.empty() && !named("HOME").empty())
        folder = named("HOME") + "/.local/share/rotordesk";
    return folder.empty() ? folder : folder + "/" + DatabaseName;
}

sqlite3 *OpenHistoryDatabase(const std::string &path, HistoryStoreResult *result)
{
    result->status = STORE_OFF;
    std::error_code error;
    const fs::path folder = fs::path(path).parent_path();
    if (!fs::is_directory(folder, error) && !fs::create_directories(folder, error)) {
        result->reason = folder.string() + ": " + (error ? error.message() : "not a folder");
        return nullptr;
    }
    sqlite3 *db = nullptr;
    std::string reason;
    OpenStep step = TryOpen(path, &db, &reason);
    if (step == DAMAGED) {
        const std::string aside = MoveAside(path);
        sqlite3_close(db);  // its files went aside under their new names
        db = nullptr;
        if (aside.empty()) {
            result->reason = reason + "; it cannot be moved aside";
            return nullptr;
        }
        result->damagedPath = aside;
        reason.clear();
        step = TryOpen(path, &db, &reason);
        if (step == OPENED) {
            result->status = STORE_REPLACED;
            return db;
        }
    }
    if (step != OPENED) {
        result->reason = reason;
        return nullptr;
    }
    result->status = STORE_OPEN;
    return db;
}

int InsertHistoryEntry(sqlite3 *db, const HistoryEntry &entry, const uint32_t *aircraftInfo,
                       int64_t *rowId)
{
    int64_t aircraftRow = 0;
    if (aircraftInfo != nullptr)
        if (const int code = AircraftRow(db, aircraftInfo, &aircraftRow); code != SQLITE_DONE)
            return code;
    const int code = StepOnce(
        db,
        "INSERT INTO entry (time_ms, kind, aircraft_id, config, info1, info2, info3, info4, "
        "confirmed, path, settings, version, label) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        [&](sqlite3_stmt *s) {
            sqlite3_bind_int64(s, 1, entry.timeMs);
            sqlite3_bind_text(s, 2, HistoryKindKey(entry.kind), -1, SQLITE_STATIC);
            if (aircraftInfo != nullptr)
                sqlite3_bind_int64(s, 3, aircraftRow);
            if (entry.hasConfig)
                sqlite3_bind_blob(s, 4, entry.config, HISTORY_CONFIG_SIZE, SQLITE_TRANSIENT);
            BindInfo(s, 5, entry.info);
            sqlite3_bind_int(s, 9, entry.confirmed ? 1 : 0);
            BindText(s, 10, entry.path);
            if (entry.settings.size() == HISTORY_SETTINGS_SIZE)
                sqlite3_bind_blob(s, 11, entry.settings.data(), HISTORY_SETTINGS_SIZE,
                                  SQLITE_TRANSIENT);
            BindText(s, 12, entry.version);
            BindText(s, 13, entry.label);
        });
    if (code == SQLITE_DONE)
        *rowId = sqlite3_last_insert_rowid(db);
    return code;
}

void StartHistoryStore(void (*notice)(void), void (*faultNotice)(void))
{
    std::lock_guard<std::mutex> lock(Store.mutex);
    if (Store.running || Store.status.load() != STORE_NOT_STARTED)
        return;
    static bool exitHandled = false;
    if (!exitHandled) {
        exitHandled = true;
        std::atexit(StopHistoryStore);
    }
    Store.notice = notice;
    Store.faultNotice = faultNotice;
    Store.faulted = false;
    Store.faultReason.clear();
    Store.stopping = false;
    Store.resultReady = false;
    Store.running = true;
    Store.status = STORE_OPENING;
    Store.thread = std::thread(Worker, HistoryDatabasePath(), Store.generation);
}

HistoryStoreStatus HistoryStoreStatusNow(void)
{
    return HistoryStoreStatus(Store.status.load());
}

bool HistoryStoreWriteFault(std::string *reason)
{
    std::lock_guard<std::mutex> lock(Store.mutex);
    if (Store.faulted && reason != nullptr)
        *reason = Store.faultReason;
    return Store.faulted;
}

bool HistoryStoreTakeResult(HistoryStoreResult *result)
{
    std::lock_guard<std::mutex> lock(Store.mutex);
    if (!Store.resultReady)
        return false;
    *result = std::move(Store.result);
    Store.result = HistoryStoreResult{};
    Store.resultReady = false;
    return true;
}

void StoreEntry(const HistoryEntry &entry, const uint32_t *aircraftInfo)
{
    Job job;
    job.type = Job::ENTRY;
    job.entry = entry;
    job.hasAircraft = aircraftInfo != nullptr;
    if (aircraftInfo != nullptr)
        std::memcpy(job.info, aircraftInfo, sizeof job.info);
    HandJob(std::move(job));
}

void StoreLabel(int64_t entryId, const std::string &label)
{
    Job job;
    job.type = Job::LABEL;
    job.entryId = entryId;
    job.text = label;
    HandJob(std::move(job));
}

void StoreDeletion(int64_t entryId)
{
    Job job;
    job.type = Job::DELETION;
    job.entryId = entryId;
    HandJob(std::move(job));
}

void StoreAircraftName(const uint32_t info[HISTORY_INFO_COUNT], const std::string &name)
{
    Job job;
    job.type = Job::AIRCRAFT_NAME;
    std::memcpy(job.info, info, sizeof job.info);
    job.text = name;
    HandJob(std::move(job));
}

void StoreJournalLine(const HistoryJournalLine &line)
{
    Job job;
    job.type = Job::JOURNAL;
    job.line = line;
    HandJob(std::move(job));
}

int64_t NextHistoryEntryId(void)
{
    return ++LastEntryId;
}

bool FlushHistoryStore(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(Store.mutex);
    return Store.done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] {
        const int status = Store.status.load();
        return !Store.running || status == STORE_OFF ||
               (status != STORE_OPENING && Store.jobs.empty() && !Store.working);
    });
}

void StopHistoryStore(void)
{
    StopHistoryStoreWaiting(2000);
}

void StopHistoryStoreWaiting(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(Store.mutex);
    if (Store.thread.joinable()) {
        Store.stopping = true;
        Store.wake.notify_all();
        const bool ended = Store.done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                               [] { return !Store.running; });
        lock.unlock();
        if (ended) {
            Store.thread.join();
            lock.lock();
        } else {
            // A database held by another program for longer: the worker is
            // left to end by itself and, once it sees the new number,
            // touches neither the queue nor the flags below.
            lock.lock();
            ++Store.generation;
            Store.thread.detach();
        }
    }
    Store.jobs.clear();
    Store.stopping = false;
    Store.running = false;
    Store.faulted = false;
    Store.faultReason.clear();
    Store.resultReady = false;
    Store.result = HistoryStoreResult{};
    Store.status = STORE_NOT_STARTED;
}
