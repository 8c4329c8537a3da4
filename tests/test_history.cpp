// The configuration history: what each event keeps (against the frames the
// controller received or sent), aircraft, the safety entries, the restore
// path, the window's actions, the text format, and the store on disk:
// damaged, unreadable, read-only and busy databases, two programs at once
// and a process killed in the middle of a transaction.
#include "app/messages.h"
#include "files/history.h"
#include "files/history_actions.h"
#include "files/history_store.h"
#include "files/history_text.h"
#include "params/controller.h"
#include "params/unwritten.h"
#include "tests/params_support.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Follows the configuration history from the pilot's clicks to the rows in the SQLite file.
// Actions go through the program's own buttons and frames; an entry appears in memory at once and
// a worker writes it afterwards, so tests flush before they look into the database with a
// connection of their own. One fixture runs the connected program, the other only the store. The
// store's state is global: each test points the data folder to its own place and resets the
// records around it. Cases that need a second process start this same program again with a filter
// and an environment variable.
extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string Hex(const uint8_t *bytes, size_t n)
{
    // Capital digits without spaces are also what SQLite's hex() gives, so bytes from memory and
    // from a query can be compared as strings.
    std::string text;
    char byte[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(byte, sizeof byte, "%02X", bytes[i]);
        text += byte;
    }
    return text;
}

std::string Hex(const std::vector<uint8_t> &bytes)
{
    return Hex(bytes.data(), bytes.size());
}

// The rows `sql` gives on a connection of the test's own, each column as
// text (blobs as hex: select them with hex()).
std::vector<std::vector<std::string>> Query(const std::string &path, const std::string &sql)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3 *db = nullptr;
    // Opened read-only, so a query cannot create a database that the store failed to make and
    // thereby hide the failure.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        // A failed open usually still leaves a handle, which has to be closed too; closing a null
        // one does nothing.
        sqlite3_close(db);
        return rows;
    }
    // The store's worker may hold a lock at this moment; up to 5 seconds of waiting keep that from
    // failing a query.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    // The loop ends at the first result that is no row, errors included, so a failed step shows up
    // as missing rows in the caller's comparison.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const unsigned char *text = sqlite3_column_text(statement, c);
            // A NULL column comes back as a null pointer, from which no std::string may be built.
            row.push_back(text != nullptr ? reinterpret_cast<const char *>(text) : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

std::string QueryOne(const std::string &path, const std::string &sql)
{
    const auto rows = Query(path, sql);
    return rows.empty() || rows[0].empty() ? "" : rows[0][0];
}

// The newest entry in memory, or a default one (kind count) when none.
HistoryEntry Newest()
{
    const auto list = ListHistoryEntries();
    // HISTORY_KIND_COUNT equals none of the kinds tested for, so a caller that expected an entry
    // fails its comparison instead of reading the front of an empty list.
    if (list.empty()) {
        HistoryEntry none;
        none.kind = HISTORY_KIND_COUNT;
        return none;
    }
    // The entry is returned as a copy, so a test can keep it while later actions add entries.
    return *FindHistoryEntry(list.front().id);
}

std::vector<HistoryKind> KindsNewestFirst()
{
    std::vector<HistoryKind> kinds;
    for (const HistoryEntrySummary &line : ListHistoryEntries())
        kinds.push_back(line.kind);
    return kinds;
}

// The configuration bytes a reply stands for in the write's layout: its
// first 26 bytes and its opaque block.
std::string WireLayoutOf(const std::vector<uint8_t> &reply)
{
    // Bytes 26 to 41 of a reply are the controller's four 32-bit values, which a write does not
    // carry. Leaving them out joins 26 bytes with the 12 from 42 to 53, the 38 bytes of a kept
    // configuration.
    std::vector<uint8_t> layout(reply.begin(), reply.begin() + 26);
    layout.insert(layout.end(), reply.begin() + 42, reply.begin() + 54);
    return Hex(layout);
}

// A process running this test program's `test` (a gtest filter) with
// `variable`=`value` in its environment.
pid_t StartChild(const std::string &test, const std::string &variable, const std::string &value)
{
    // The link leads to the running binary itself, so the child is found whatever path or working
    // folder the tests were started with.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=" + test;
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    env.push_back(variable + "=" + value);
    std::vector<char *> envp, argv = {const_cast<char *>(self.c_str()),
                                      const_cast<char *>(filter.c_str()), nullptr};
    // The pointers are taken only when env is complete: a string added later could make the vector
    // move its strings and leave the earlier pointers dangling. The null at the end is how
    // posix_spawn knows where the list stops.
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // No file actions are given, so the child writes to the same output as this program and its
    // failed checks can be read there.
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    return pid;
}

int ExitStatusOf(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 lies outside the range of exit codes, 0 to 255, so a child ended by a signal cannot pass
    // for one that finished well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForFile(const std::string &path, int timeoutMs)
{
    // The steady clock is not moved when the system's time is set, so the limit holds in any case.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

// The program as the pilot has it, connected to the scripted controller,
// with a history of its own in a scratch folder.
class HistoryTest : public ParamsTest {
public:
    void SetUp() override
    {
        // The reset comes first, so that nothing of the previous test's store is open when the
        // folder changes. ParamsTest::SetUp comes last: whatever the program records while it
        // starts must already go to the new folder.
        ResetHistoryRecords();
        ResetPagesBaseline();
        // The test's name is part of the folder, so tests of this fixture do not share a database.
        dataDir = ScratchDir(std::string("history-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("ROTORDESK_DATA_DIR", dataDir.c_str(), 1);
        database = dataDir + "/history.sqlite3";
        ParamsTest::SetUp();
    }
    void TearDown() override
    {
        // The program is ended before the records are reset; in the other order an entry made
        // during its shutdown could open the store again after the reset.
        ParamsTest::TearDown();
        ResetHistoryRecords();
    }

    // Everything handed to the store is in the database.
    static void Flush() { ASSERT_TRUE(FlushHistoryStore(10000)); }

    // The payload of an acknowledgement is the code of the command it answers, low byte first: 5
    // for a write, 6 for the restart.
    static std::vector<uint8_t> Acknowledgement(uint8_t code) { return {code, 0}; }

    // The pilot reads the configuration: the request goes out, `reply`
    // comes back.
    static void Read(const Reply &reply)
    {
        ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
        Deliver(reply);
    }

    // The pilot writes and the controller acknowledges it; returns the
    // payload sent.
    static std::vector<uint8_t> WriteAcknowledged()
    {
        Write();
        // Taken before the acknowledgement arrives, so the bytes returned are those of the write
        // itself, whatever may be sent later.
        const std::vector<uint8_t> sent = LastWrite();
        DeliverFrame(15, Acknowledgement(5));
        return sent;
    }

    std::string dataDir, database;
};

// ---- what each event keeps -------------------------------------------------

TEST_F(HistoryTest, EachEventKeepsTheBytesTheControllerReceivedOrSent)
{
    const std::string file = ScratchDir("history-events") + "/tune.cfg";
    struct Case {
        const char *name;
        std::function<void()> act;      // the pilot's or the controller's action
        HistoryKind kind;
        // A function and not a string, because the table is built before act runs: for most rows
        // the expected bytes exist only once act has put them into sent.
        std::function<std::string()> bytes;  // the configuration on the wire
        bool confirmed;
        bool ofAircraft;                // belongs to the controller read first
    };
    const Reply reply = ControllerReply();
    // Shared by the table's functions through references: act fills it, lastSent turns it into
    // text when the checks ask. A copy taken by either would stay empty.
    std::vector<uint8_t> sent;
    const auto lastSent = [&] { return Hex(sent); };
    const Case cases[] = {
        {"read", [&] { Read(reply); }, HISTORY_READ, [&] { return WireLayoutOf(reply.bytes); },
         true, true},
        {"verify",
         [&] {
             ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
             Deliver(reply);
         },
         HISTORY_VERIFY, [&] { return WireLayoutOf(reply.bytes); }, true, true},
        {"acknowledged write", [&] { sent = WriteAcknowledged(); }, HISTORY_WRITE, lastSent, true,
         true},
        {"write the link closed on",
         [&] {
             // No acknowledgement is delivered here. The link closes on a write that is still
             // waiting for its answer, which is what leaves the entry unconfirmed.
             Write();
             sent = LastWrite();
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // off
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // on again
         },
         HISTORY_WRITE, lastSent, false, true},
        {"factory reset",
         [&] {
             // The reset goes out as a configuration write, so the bytes expected of the entry are
             // taken from the last write sent.
             Read(reply);
             UiTestAnswerNextConfirm(1);
             ASSERT_EQ(UiTestClick(MAIN_PANEL, FACTORY_BUTTON), 0);
             sent = LastWrite();
         },
         HISTORY_FACTORY, lastSent, true, true},
        {"settings file saved",
         [&] {
             // Saving sends nothing, so a write follows to put the pages' bytes on the wire. It
             // also adds a newer entry of another kind, which is why the checks below look for the
             // newest entry of the kind and not the newest of all.
             UiTestAnswerNextFileDialog(file);
             ASSERT_EQ(UiTestClick(MAIN_PANEL, SAVE_BUTTON), 0);
             Write();  // what the pages stand for, on the wire
             sent = LastWrite();
         },
         HISTORY_FILE_SAVED, lastSent, true, false},
        {"settings file loaded",
         [&] {
             // The file is saved with 2.5 and the page then set to 0.5, so the pages before the
             // load and after it differ. A load that kept the old values would show in the bytes
             // of the write.
             Enter(GAIN_HEIGHT, "2.5");
             UiTestAnswerNextFileDialog(file);
             ASSERT_EQ(UiTestClick(MAIN_PANEL, SAVE_BUTTON), 0);
             Enter(GAIN_HEIGHT, "0.5");
             UiTestAnswerNextFileDialog(file);
             ASSERT_EQ(UiTestClick(MAIN_PANEL, LOAD_BUTTON), 0);
             Write();
             sent = LastWrite();
         },
         HISTORY_FILE_LOADED, lastSent, true, false},
        {"recording started",
         [&] {
             // The recording's entry keeps the configuration last read from the controller, so the
             // expected bytes are the reply's, not the pages'. The switch is on the monitor page,
             // which is shown first.
             Read(reply);
             ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
             UiTestAnswerNextFileDialog(file + ".csv");
             ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0);
         },
         HISTORY_RECORDING, [&] { return WireLayoutOf(reply.bytes); }, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Read(reply);  // the controller is identified: its aircraft is known
        UiTestClearPopups();
        c.act();
        // An ASSERT inside act returns only from that function, so its failure has to be asked for
        // here before the case goes on.
        ASSERT_FALSE(HasFatalFailure());
        // The newest entry of the kind, in memory and in the database.
        const HistoryEntry *kept = nullptr;
        // The list runs from new to old, so only its first line is taken.
        for (const HistoryEntrySummary &line : ListHistoryEntries({.kind = c.kind}))
            if (kept == nullptr)
                kept = FindHistoryEntry(line.id);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(Hex(kept->config, HISTORY_CONFIG_SIZE), c.bytes());
        EXPECT_EQ(kept->confirmed, c.confirmed);
        EXPECT_EQ(kept->aircraft != 0, c.ofAircraft);
        if (c.ofAircraft) {
            // Two of the four values have the top bit set: 0xFFFFFFFF and 0x80000000 must read
            // 4294967295 and 2147483648, not as negative numbers.
            EXPECT_EQ(HistoryAircraftText(kept->aircraft), "1 · 4294967295 · 123456 · 2147483648");
        }
        Flush();
        // An entry without aircraft has 0 in memory but NULL in the table, so the query asks for
        // IS NOT NULL and compares it with the same flag.
        const auto rows =
            Query(database, "SELECT hex(config), confirmed, aircraft_id IS NOT NULL, path, "
                            "length(settings) FROM entry WHERE kind = '" +
                                std::string(HistoryKindKey(c.kind)) + "' ORDER BY id DESC LIMIT 1");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.bytes());
        EXPECT_EQ(rows[0][1], c.confirmed ? "1" : "0");
        EXPECT_EQ(rows[0][2], c.ofAircraft ? "1" : "0");
        if (c.kind == HISTORY_FILE_SAVED || c.kind == HISTORY_FILE_LOADED) {
            // A file entry keeps the whole file, 272 bytes, beside the 38 of its configuration;
            // the next check compares it byte by byte with the file on disk.
            EXPECT_EQ(rows[0][3], file);
            EXPECT_EQ(rows[0][4], "272");
            EXPECT_EQ(Hex(kept->settings), Hex(ReadBytes(file)));
        }
        if (c.kind == HISTORY_RECORDING) {
            EXPECT_EQ(rows[0][3], file + ".csv");
        }
        // Puts back what a case may have changed, the shown page and the link, so that the read at
        // the start of the next one works.
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
        if (Com.connected != 1)
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    }
}

TEST_F(HistoryTest, AWriteNoAcknowledgementConfirmedIsKeptUnconfirmed)
{
    Read(ControllerReply());
    Write();
    const std::vector<uint8_t> sent = LastWrite();
    // Recorded by a direct call with false, the answer for a write that got no acknowledgement, so
    // the test need not sit through a wait.
    HistoryRecordWrite(sent.data(), false);
    const HistoryEntrySummary newest = ListHistoryEntries().front();
    EXPECT_EQ(newest.kindText, "Write (not confirmed)");
    EXPECT_EQ(Hex(FindHistoryEntry(newest.id)->config, HISTORY_CONFIG_SIZE), Hex(sent));
    EXPECT_EQ(newest.aircraftText, "1 · 4294967295 · 123456 · 2147483648");
    Flush();
    EXPECT_EQ(QueryOne(database, "SELECT confirmed FROM entry WHERE kind = 'write'"), "0");
}

TEST_F(HistoryTest, EntriesBelongToTheControllerTheyCameFromAndAreFilteredByIt)
{
    Reply other = ControllerReply();
    // The value at byte 26 is the first of the four that tell controllers apart; changing it alone
    // is enough for another aircraft. Byte 0 belongs to the configuration and makes the two
    // replies differ there too.
    other.U32(26, 77).U8(0, 2);
    Read(ControllerReply());
    WriteAcknowledged();
    // Another controller on the same cable: unknown until its reply.
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    // Written before anything was read on the new link. The entry must go to no aircraft: giving
    // it to aircraft 1, the last one known, could file it under the wrong machine.
    WriteAcknowledged();
    Read(other);
    UiTestAnswerNextFileDialog(ScratchDir("history-aircraft") + "/a.cfg");
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);

    ASSERT_EQ(HistoryAircraftList().size(), 2u);
    // Ids follow the order in which aircraft are first seen, so 2 is the one of the second reply.
    ASSERT_TRUE(NameHistoryAircraft(2, "Hexa for mapping"));
    const auto list = ListHistoryEntries();
    std::vector<std::string> seen;
    for (const HistoryEntrySummary &line : list)
        seen.push_back(line.kindText + " / " + line.aircraftText);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "File saved / No aircraft",
                        "Read / Hexa for mapping",
                        "Write / No aircraft",
                        "Write / 1 · 4294967295 · 123456 · 2147483648",
                        "Read / 1 · 4294967295 · 123456 · 2147483648",
                    }));
    EXPECT_EQ(ListHistoryEntries({.aircraft = 2}).size(), 1u);
    // 0 asks for the entries without an aircraft, here the second write and the saved file.
    // Leaving the field out, as above, lists all five.
    EXPECT_EQ(ListHistoryEntries({.aircraft = 0}).size(), 2u);
    EXPECT_EQ(ListHistoryEntries({.aircraft = 1, .kind = HISTORY_WRITE}).size(), 1u);
    // The write of aircraft 1 sent what it read: no difference; the other
    // aircraft's read is its first entry.
    EXPECT_EQ(list[3].differences, 0);
    EXPECT_EQ(list[1].differences, -1);

    // Names and entries outlive the program.
    Flush();
    // The reset drops what is in memory. The first listing after it starts the opening and returns
    // at once with nothing; the flush then waits until the worker has loaded the old entries.
    ResetHistoryRecords();
    EXPECT_EQ(ListHistoryEntries().size(), 0u);  // the store is opening
    ASSERT_TRUE(FlushHistoryStore(10000));
    const auto again = ListHistoryEntries();
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[1].aircraftText, "Hexa for mapping");
}

TEST_F(HistoryTest, ListCountsTheSettingsThatDifferFromThePreviousEntryOfTheAircraft)
{
    Read(ControllerReply());
    Enter(GAIN_HEIGHT, "0.8");
    Enter(BASIC_LOW_VOLTAGE, "14.5");
    WriteAcknowledged();
    // The reply is the same as the first one, so against the written entry this read differs in
    // exactly the two settings that were edited.
    Read(ControllerReply());
    const auto list = ListHistoryEntries({.aircraft = 1});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].differences, 2);   // the read brought both back
    EXPECT_EQ(list[1].differences, 2);   // the write changed two
    EXPECT_EQ(list[2].differences, -1);  // nothing before the first
}

// ---- the safety entries ------------------------------------------------------

TEST_F(HistoryTest, EditsNoWriteSentAreKeptBeforeAnythingReplacesThem)
{
    const std::string file = ScratchDir("history-safety") + "/s.cfg";
    UiTestAnswerNextFileDialog(file);
    // Makes the settings file for the load case now, while the pages hold no edit of a case.
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    struct Case {
        const char *name;
        bool edit, write;
        std::function<void()> replace;
        bool kept;
        // HISTORY_KIND_COUNT stands for none: loading an entry into the pages adds no entry of its
        // own, so there the pages' entry stays the newest.
        HistoryKind replacedBy;  // the entry of what replaced the pages, if any
    };
    const Case cases[] = {
        {"read after an edit", true, false, [] { Read(ControllerReply()); }, true, HISTORY_READ},
        {"read with nothing edited", false, false, [] { Read(ControllerReply()); }, false,
         HISTORY_READ},
        {"read after the edit was written", true, true, [] { Read(ControllerReply()); }, false,
         HISTORY_READ},
        {"load after an edit", true, false,
         [&] {
             UiTestAnswerNextFileDialog(file);
             UiTestClick(MAIN_PANEL, LOAD_BUTTON);
         },
         true, HISTORY_FILE_LOADED},
        {"factory reset after an edit", true, false,
         [] {
             UiTestAnswerNextConfirm(1);
             UiTestClick(MAIN_PANEL, FACTORY_BUTTON);
         },
         true, HISTORY_FACTORY},
        {"restore after an edit", true, false,
         [] { LoadHistoryEntryIntoPages(ListHistoryEntries({.kind = HISTORY_READ}).back().id); },
         true, HISTORY_KIND_COUNT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from pages that agree with the controller, whatever the case before it
        // left behind.
        Read(ControllerReply());
        if (c.edit)
            Enter(GAIN_GPS, "3.21");
        if (c.write)
            WriteAcknowledged();
        // Counted after the opening read, since that read can itself keep edits the previous case
        // left in the pages.
        const size_t before = ListHistoryEntries({.kind = HISTORY_PAGES}).size();
        c.replace();
        const auto pages = ListHistoryEntries({.kind = HISTORY_PAGES});
        ASSERT_EQ(pages.size(), before + (c.kept ? 1 : 0));
        if (!c.kept)
            continue;
        const HistoryEntry &edit = *FindHistoryEntry(pages.front().id);
        // The GPS gain lies at bytes 12 and 13 in hundredths, so the edit 3.21 is found there as
        // 321. This shows that the entry was taken before the pages were replaced.
        EXPECT_EQ(PayloadU16(std::vector<uint8_t>(edit.config, edit.config + 38), 12), 321);
        // The edits existed in the pages only and no controller held them, so the entry belongs to
        // no aircraft.
        EXPECT_EQ(edit.aircraft, 0);
        // It came just before what replaced it.
        const std::vector<HistoryKind> kinds = KindsNewestFirst();
        if (c.replacedBy == HISTORY_KIND_COUNT) {
            EXPECT_EQ(kinds[0], HISTORY_PAGES);
        } else {
            EXPECT_EQ(kinds[0], c.replacedBy);
            EXPECT_EQ(kinds[1], HISTORY_PAGES);
        }
    }
}

// ---- restoring ---------------------------------------------------------------

TEST_F(HistoryTest, AnEntryLoadedIntoThePagesAndWrittenSendsExactlyItsBytes)
{
    Read(ControllerReply());
    // Neither -0.57 nor 14.07 has an exact binary form. If a step on the way through the pages cut
    // off instead of rounding, the bytes sent could differ by one.
    Enter(GAIN_ATTITUDE, "-0.57");
    Enter(BASIC_LANDING_VOLTAGE, "14.07");
    UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_7);
    WriteAcknowledged();
    const HistoryEntry good = Newest();
    ASSERT_EQ(good.kind, HISTORY_WRITE);

    // Other settings are written and the first reply is read again, so neither the pages nor the
    // known controller settings still hold the entry. What is sent later can then only come from
    // the history.
    Enter(GAIN_ATTITUDE, "2");
    UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_2);
    WriteAcknowledged();
    Read(ControllerReply());
    UiTestClearPopups();
    const size_t reportsBefore = SimWrittenReports().size();

    ASSERT_EQ(LoadHistoryEntryIntoPages(good.id), 1);
    EXPECT_EQ(SimWrittenReports().size(), reportsBefore);  // nothing sent yet
    EXPECT_TRUE(UiTestPopups().empty());
    // The marks show where the pages now differ from the controller.
    EXPECT_TRUE(UiTestMarked(GAIN_PAGE, GAIN_ATTITUDE));
    // Three, because the entry differs from the reply in the attitude gain, the landing voltage
    // and the airframe, the three things edited before it was written.
    EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS),
              "3 settings differ from the controller's settings as read at 14:03:12");
    Write();
    EXPECT_EQ(Hex(LastWrite()), Hex(good.config, HISTORY_CONFIG_SIZE));
}

TEST_F(HistoryTest, AnEntryWithoutAConfigurationChangesNothing)
{
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
    UiTestAnswerNextFileDialog(ScratchDir("history-noconfig") + "/f.csv");
    UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH);  // nothing read yet
    // The recording began before any configuration was read, so the entry exists but has none, and
    // hasConfig tells this apart from a configuration of zeros.
    const HistoryEntry recording = Newest();
    ASSERT_EQ(recording.kind, HISTORY_RECORDING);
    EXPECT_FALSE(recording.hasConfig);
    const std::vector<double> pages = PageState();
    UiTestClearPopups();
    EXPECT_EQ(LoadHistoryEntryIntoPages(recording.id), 0);
    ExpectOnePopup("Message", "This entry holds no configuration; nothing was changed！");
    EXPECT_EQ(PageState(), pages);
    // Values of such an entry show as a dash; a number here would look like a setting that was
    // really kept.
    EXPECT_EQ(HistoryEntryValues(recording.id)[0].entryText, "—");
}

// ---- the window's views ------------------------------------------------------

TEST_F(HistoryTest, AnEntrysValuesStandBesideThePagesAndTheController)
{
    Read(ControllerReply());
    const int64_t read = Newest().id;
    Enter(GAIN_HEIGHT, "0.25");
    const auto rows = HistoryEntryValues(read);
    ASSERT_EQ(rows.size(), 19u);  // 3 selections, 12 numerics, 4 values
    // Rows are looked up by caption, so the checks do not depend on their order. A caption that is
    // missing fails the test and gives an empty row, on which the later checks can still run.
    auto rowOf = [&](const char *caption) {
        for (const HistoryValueRow &row : rows)
            if (row.caption == caption)
                return row;
        ADD_FAILURE() << caption;
        return HistoryValueRow{};
    };
    const HistoryValueRow height = rowOf("Height gain");
    EXPECT_EQ(height.entryText, "0.57");
    EXPECT_EQ(height.pagesText, "0.25");
    EXPECT_EQ(height.controllerText, "0.57");
    // The flags compare the entry with each side separately: the page was edited to 0.25, while
    // the controller still has the 0.57 that was read.
    EXPECT_TRUE(height.pagesDiffer);
    EXPECT_FALSE(height.controllerDiffers);
    const HistoryValueRow low = rowOf("Low-battery warning");
    EXPECT_EQ(low.entryText, "14.90 V");
    EXPECT_FALSE(low.pagesDiffer);
    EXPECT_EQ(rowOf("Value 2").entryText, "4294967295");

    WriteAcknowledged();
    // The read is compared with the write made after a single edit, so exactly one row may differ.
    const auto compared = CompareHistoryEntries(read, Newest().id);
    int differing = 0;
    for (const HistoryComparisonRow &row : compared) {
        differing += row.differs ? 1 : 0;
        if (row.caption == "Height gain") {
            EXPECT_EQ(row.firstText + " / " + row.secondText, "0.57 / 0.25");
        }
    }
    EXPECT_EQ(differing, 1);
    // An unknown id gives an empty comparison, not rows with one side blank.
    EXPECT_TRUE(CompareHistoryEntries(read, 999999).empty());
}

TEST_F(HistoryTest, JournalKeepsEveryCommandAndAcknowledgementButSensorRequests)
{
    Read(ControllerReply());
    WriteAcknowledged();
    UiTestAnswerNextConfirm(1);  // the restart asks first
    UiTestClick(MAIN_PANEL, RESET_BUTTON);
    DeliverFrame(15, Acknowledgement(6));
    UiTestClick(MAIN_PANEL, CHECK_SENSOR_BUTTON);
    UiTestTick(MAIN_PANEL, SEND_TIMER);  // a sensor request: not kept
    UiTestClick(MAIN_PANEL, EXIT_SENSOR_BUTTON);
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
    UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS);
    // The calibration only waits until the send timer ticks; without this tick it would never
    // reach the journal.
    UiTestTick(MAIN_PANEL, SEND_TIMER);

    std::vector<std::string> lines;
    const auto journal = ListHistoryJournal();
    // Two bytes print as "05 00", 5 characters, and are added to the line. The long payload of the
    // configuration write is left out here and checked by its length below.
    for (const HistoryJournalRow &row : journal)
        lines.push_back(row.what + (row.bytes.size() <= 5 ? " [" + row.bytes + "]" : ""));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Compass calibration [01 00]",
                         "Restart acknowledged [06 00]",
                         "Restart [00 00]",
                         "Write acknowledged [05 00]",
                         "Configuration write",
                         "Configuration request [05 00]",
                     }));
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[4].direction, JOURNAL_SENT);
    EXPECT_EQ(journal[3].direction, JOURNAL_ACKNOWLEDGED);
    // 38 bytes take two digits and a space each, less the space after the last: 38 * 3 - 1 = 113
    // characters.
    EXPECT_EQ(journal[4].bytes.size(), 38u * 3 - 1);
    Flush();
    EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM journal"), "6");
    // The listing runs from new to old, but ids grow with time: the lowest id is the first
    // configuration request.
    EXPECT_EQ(QueryOne(database, "SELECT hex(payload) FROM journal ORDER BY id LIMIT 1"), "0500");
}

// ---- files and texts ---------------------------------------------------------

TEST_F(HistoryTest, AnEntrySavedAsSettingsFileIsTheFileASaveOfItsPagesWrites)
{
    const std::string dir = ScratchDir("history-asfile");
    Read(ControllerReply());
    const int64_t read = Newest().id;
    // What the save button writes while the pages show the read.
    UiTestAnswerNextFileDialog(dir + "/pages.cfg");
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    // Changes the pages after the first save, so that a file made from the pages instead of the
    // entry would not match.
    Enter(GAIN_GPS, "1");
    UiTestAnswerNextFileDialog(dir + "/entry.cfg");
    ASSERT_EQ(SaveHistoryEntryAsSettingsFile(read), 1);
    // The same bytes but the controller's values, which the entry knows
    // and the pages' record does not: in the file's order 2, 3, 4, 1.
    std::vector<uint8_t> expected = ReadBytes(dir + "/pages.cfg");
    const uint32_t info[4] = {0xFFFFFFFF, 123456, 0x80000000, 1};
    // The 16 bytes from 240 hold the values low byte first: k / 4 picks the value, k % 4 its byte.
    // For k = 4 and 5 that is 123456 = 0x0001E240, giving 40 at offset 244 and E2 at 245.
    for (int k = 0; k < 16; ++k)
        expected[size_t(240 + k)] = uint8_t(info[k / 4] >> (8 * (k % 4)));
    EXPECT_EQ(Hex(ReadBytes(dir + "/entry.cfg")), Hex(expected));
    EXPECT_EQ(UiTestFileDialogs().back().fileSpec, "Config.cfg");
    EXPECT_EQ(Newest().kind, HISTORY_FILE_SAVED);

    // A file entry gives back the very bytes of its file, reserved ones too.
    std::vector<uint8_t> odd = ReadBytes(dir + "/pages.cfg");
    // Fills the last 16 bytes with 0 to 15, what remains of 256 to 271 in one byte. A file rebuilt
    // from the settings could not know them; only the kept bytes of the file can give them back.
    for (int k = 256; k < 272; ++k)
        odd[size_t(k)] = uint8_t(k);
    WriteBytes(dir + "/odd.cfg", odd);
    UiTestAnswerNextFileDialog(dir + "/odd.cfg");
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    UiTestAnswerNextFileDialog(dir + "/copy.cfg");
    ASSERT_EQ(SaveHistoryEntryAsSettingsFile(Newest().id), 1);
    EXPECT_EQ(Hex(ReadBytes(dir + "/copy.cfg")), Hex(odd));

    // A folder as the target makes the save fail for root as well, which a lack of write
    // permission would not.
    UiTestAnswerNextFileDialog(dir);  // a folder cannot be written
    UiTestClearPopups();
    EXPECT_EQ(SaveHistoryEntryAsSettingsFile(read), 0);
    ExpectOnePopup("Message", "Unable to save the settings file！");
}

TEST_F(HistoryTest, TextHasOneLinePerPageValueAndLoadsBackToTheSamePages)
{
    const std::string dir = ScratchDir("history-text");
    Read(ControllerReply());
    const HistoryEntry read = Newest();
    SetHistoryLabel(read.id, "calm-day tune");
    UiTestAnswerNextFileDialog(dir + "/tune.txt");
    ASSERT_EQ(SaveHistoryEntryAsText(read.id), 1);
    const std::vector<uint8_t> bytes = ReadBytes(dir + "/tune.txt");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(UiTestFileDialogs().back().fileSpec.substr(0, 9), "settings-");
    EXPECT_EQ(text.substr(0, text.find('\n')), "# rotordesk settings");
    for (const char *line : {
             "\nairframeType = 4            # Airframe\n",
             "\nlowVoltage = 14.90          # Low-battery warning (V)\n",
             "\nattitudeGain = -1.50        # Attitude gain\n",
             "\nlevelVelocity = 6.5         # Horizontal velocity\n",
             "\ngainSettingA = -3           # Setting A\n",
             "\ninfoValue2 = 4294967295     # Value 2\n",
             "\n# calm-day tune\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    // Besides the 19 values come the heading, the line of kind and time, and the label, which has
    // a line only because one was set above.
    EXPECT_EQ(lines, 19u + 3u);  // heading, kind and time, label, 19 values

    // Loaded back over other pages: the pages stand for the entry again.
    UiTestAnswerNextConfirm(1);
    // The factory settings take the place of the read, so the comparison below would fail if the
    // text load did nothing.
    UiTestClick(MAIN_PANEL, FACTORY_BUTTON);
    UiTestClearPopups();
    UiTestAnswerNextFileDialog(dir + "/tune.txt");
    ASSERT_EQ(LoadHistoryText(), 1);
    EXPECT_TRUE(UiTestPopups().empty());
    uint8_t pages[HISTORY_CONFIG_SIZE];
    PagesConfigBytes(pages);
    // Only the first 26 of the 38 bytes are compared. The other 12 are the opaque block, which no
    // page shows and for which the text has no line.
    EXPECT_EQ(Hex(pages, 26), Hex(read.config, 26));
    // The text holds 4294967295, while the control holds an int: the same 32 bits read as signed
    // are -1.
    EXPECT_EQ(ControlInt(GAIN_PAGE, GAIN_INFO_2), -1);
    EXPECT_EQ(Newest().kind, HISTORY_TEXT_LOADED);
    EXPECT_EQ(Newest().path, dir + "/tune.txt");
}

TEST_F(HistoryTest, TextLoadSaysWhatItLeftOutAndWhatItBroughtIntoRange)
{
    const std::string dir = ScratchDir("history-badtext");
    Read(ControllerReply());
    struct Case {
        const char *name;
        std::string text;
        int result;
        std::vector<std::string> popups;  // the texts shown, in order
    };
    // Every setting of the read, as "Save as text…" writes it.
    UiTestAnswerNextFileDialog(dir + "/all.txt");
    ASSERT_EQ(SaveHistoryEntryAsText(Newest().id), 1);
    const std::vector<uint8_t> saved = ReadBytes(dir + "/all.txt");
    const std::string all(saved.begin(), saved.end());
    // The line put in front moves the others down by one, so the reported line numbers, 1 and 7,
    // count the lines of this changed text.
    std::string partial = "colour = red\n" + all;
    partial.replace(partial.find("airframeType = 4"), 16, "airframeType = 3");
    // With a comma the number is not understood. The setting is then reported twice, as a bad line
    // and as missing from the file, and the page keeps its value.
    partial.replace(partial.find("lowVoltage = 14.90"), 18, "lowVoltage = 14,9");
    // In the second case the keys already occur in the saved text, and the lines added at the end
    // win. 400 is brought to 327.67, the most a signed 16-bit number of hundredths can hold, and
    // -2 to 0. The third case has lines, but none that is a setting.
    const Case cases[] = {
        {"unknown key, bad number, missing setting", partial, 1,
         {"These lines of the file were not understood or are missing; those settings keep the "
          "values the pages showed！\nline 1: colour = red\nline 7: lowVoltage = 14,9\n"
          "lowVoltage: not in the file"}},
        {"beyond the field's range", all + "heightGain = 400\nbyteSetting = -2\n", 1,
         {"These settings of the file lay beyond their range and were brought into it！\n"
          "Setting: 0\nHeight gain: 327.67"}},
        {"no settings at all", "# only a comment\n\nhello\n", 0,
         {"This file holds no settings; nothing was changed！"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the pages back to the reply, so values left by the case before cannot be taken for
        // ones this text brought.
        Read(ControllerReply());
        const std::vector<double> before = PageState();
        WriteBytes(dir + "/t.txt", std::vector<uint8_t>(c.text.begin(), c.text.end()));
        UiTestClearPopups();
        UiTestAnswerNextFileDialog(dir + "/t.txt");
        EXPECT_EQ(LoadHistoryText(), c.result);
        std::vector<std::string> shown;
        for (const UiTestPopup &popup : UiTestPopups())
            shown.push_back(popup.text);
        EXPECT_EQ(shown, c.popups);
        // A file without settings must leave the pages as they were; in the other cases the pages
        // are meant to change.
        if (c.result == 0) {
            EXPECT_EQ(PageState(), before);
        }
    }
    // A setting the text lacked kept its value; one it held arrived.
    Read(ControllerReply());
    WriteBytes(dir + "/t.txt", std::vector<uint8_t>(cases[0].text.begin(), cases[0].text.end()));
    UiTestAnswerNextFileDialog(dir + "/t.txt");
    LoadHistoryText();
    // 14.9 is the value of the read: the line with the comma did not touch it, while airframe 3,
    // also changed in the text, lights its selection.
    EXPECT_FLOAT_EQ(Held(BASIC_LOW_VOLTAGE), 14.9f);
    EXPECT_EQ(IntValue(BASIC_AIRFRAME_3), 1);
}

TEST_F(HistoryTest, LabelDeleteAndNameReachTheDatabase)
{
    Read(ControllerReply());
    WriteAcknowledged();
    const auto list = ListHistoryEntries();
    ASSERT_EQ(list.size(), 2u);
    ASSERT_TRUE(SetHistoryLabel(list[1].id, "before the gimbal swap"));
    ASSERT_TRUE(NameHistoryAircraft(list[1].aircraft, "Quad 450"));
    UiTestClearPopups();
    // The refusal is tried first, with the list counted after it, so that the later deletion can
    // only come from the answer Yes.
    UiTestAnswerNextConfirm(0);
    EXPECT_EQ(AskToDeleteHistoryEntry(list[0].id), 0);
    EXPECT_EQ(UiTestPopups().at(0).text, "Delete this entry from the configuration history?");
    EXPECT_EQ(ListHistoryEntries().size(), 2u);
    UiTestAnswerNextConfirm(1);
    EXPECT_EQ(AskToDeleteHistoryEntry(list[0].id), 1);
    // The id of a deleted entry finds nothing, and a label for it is refused; a caller holding an
    // old id must be ready for the null pointer.
    EXPECT_EQ(FindHistoryEntry(list[0].id), nullptr);
    EXPECT_FALSE(SetHistoryLabel(list[0].id, "gone"));
    const auto left = ListHistoryEntries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].label, "before the gimbal swap");
    EXPECT_EQ(left[0].aircraftText, "Quad 450");
    Flush();
    // Joined on the aircraft's id, so one row shows three things: the label arrived, the name
    // arrived and the deleted write is gone.
    EXPECT_EQ(Query(database, "SELECT e.kind, e.label, a.name FROM entry e JOIN aircraft a ON "
                              "a.id = e.aircraft_id"),
              (std::vector<std::vector<std::string>>{{"read", "before the gimbal swap", "Quad 450"}}));
}

TEST_F(HistoryTest, KindsAndJournalSpeakChineseInTheChineseInterface)
{
    Read(ControllerReply());
    Write();
    HistoryRecordWrite(LastWrite().data(), false);
    // Switched after the entries were recorded: their texts are made when they are listed, from
    // the kept kind, so old entries follow the language.
    LanguageSetting = LANGUAGE_CHINESE;
    const auto list = ListHistoryEntries();
    EXPECT_EQ(list[0].kindText, "写入（未确认）");
    EXPECT_EQ(list[1].kindText, "读取");
    EXPECT_EQ(ListHistoryJournal().back().what, "参数读取请求");
    EXPECT_EQ(HistoryAircraftText(0), "无飞行器");
    EXPECT_EQ(HistoryEntryValues(list[1].id)[3].caption, "低电压报警");
    // The language is a global, so it is set back for whatever runs next.
    LanguageSetting = LANGUAGE_ENGLISH;
}

// ---- the store on disk -------------------------------------------------------

namespace {

// A scratch database made by the store, with `entries` entries in it.
void MakeDatabase(int entries)
{
    uint8_t config[HISTORY_CONFIG_SIZE] = {1, 2, 3};
    const uint32_t info[4] = {9, 8, 7, 6};
    // The entries go through the program's own recording, so the file has the form the store
    // itself gives it.
    for (int k = 0; k < entries; ++k)
        HistoryRecordPages(config, info);
    ASSERT_TRUE(FlushHistoryStore(10000));
    // Resetting after the flush leaves a file the caller can change while no store of this program
    // is at work on it.
    ResetHistoryRecords();
}

// The files of the folder whose names begin with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string &dir, const std::string &prefix)
{
    std::vector<std::string> names;
    for (const auto &file : fs::directory_iterator(dir))
        if (file.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(file.path().filename().string());
    // A folder is listed in no fixed order; sorting lets callers compare whole lists and rely on
    // the shortest name coming first.
    std::sort(names.begin(), names.end());
    return names;
}

// The store opens (on the first use) and its message, if any, reaches the
// window's thread; returns the popups shown.
std::vector<UiTestPopup> OpenAndTakeMessage()
{
    ListHistoryEntries();
    EXPECT_TRUE(FlushHistoryStore(20000));
    // The message comes from the worker but is shown by the window's thread, so the event loop has
    // to turn. If the store opens without trouble none comes, and the wait simply ends after 2
    // seconds.
    UiTestRunUntil([] { return !UiTestPopups().empty(); }, 2000);
    return UiTestPopups();
}

}  // namespace

class HistoryStoreTest : public ::testing::Test {
public:
    void SetUp() override
    {
        StartRuntime();
        // The store is emptied before the folder is changed, so it opens afresh in this test's
        // folder at its first use. No controller is connected in this fixture.
        ResetHistoryRecords();
        dataDir = ScratchDir(std::string("store-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("ROTORDESK_DATA_DIR", dataDir.c_str(), 1);
        database = dataDir + "/history.sqlite3";
        LanguageSetting = LANGUAGE_ENGLISH;
    }
    void TearDown() override { ResetHistoryRecords(); }
    std::string dataDir, database;
};

TEST_F(HistoryStoreTest, DamagedDatabaseIsMovedAsideWithItsJournalsAndAFreshOneBegun)
{
    struct Case {
        const char *name;
        std::function<void(const std::string &)> damage;
    };
    // The two cases are found out differently. The first file does not even begin like a database
    // and has journals lying beside it. The second is a real database whose first 8192 bytes are
    // intact, so its beginning alone does not show the damage in the 8192 bytes that follow.
    const Case cases[] = {
        {"not a database",
         [](const std::string &path) {
             WriteBytes(path, std::vector<uint8_t>(5000, 'x'));
             WriteBytes(path + "-wal", {1, 2, 3});
             WriteBytes(path + "-shm", {4, 5, 6});
         }},
        {"pages overwritten",
         [](const std::string &path) {
             MakeDatabase(300);
             std::vector<uint8_t> bytes = ReadBytes(path);
             ASSERT_GT(bytes.size(), 20000u);
             for (size_t k = 8192; k < 16384; ++k)
                 bytes[k] = uint8_t(k * 7);
             WriteBytes(path, bytes);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is stopped before its folder is removed, or it could go on with files that are
        // already deleted.
        ResetHistoryRecords();
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        c.damage(database);
        // Read before the store sees the file, to show below that moving it aside changed none of
        // its bytes.
        const std::vector<uint8_t> damaged = ReadBytes(database);
        UiTestClearPopups();
        const auto popups = OpenAndTakeMessage();
        EXPECT_EQ(HistoryStoreStatusNow(), STORE_REPLACED);
        const auto aside = FilesStartingWith(dataDir, "history.sqlite3.damaged-");
        ASSERT_FALSE(aside.empty());
        // Only the length is compared, because the end of the name is the date and time of the
        // move, which changes from run to run.
        EXPECT_EQ(aside[0].size(), std::string("history.sqlite3.damaged-20250101-120000").size());
        EXPECT_EQ(ReadBytes(dataDir + "/" + aside[0]), damaged);
        if (std::string(c.name) == "not a database") {
            // The journals go with the database under the same new name. A -wal left behind would
            // lie beside the fresh database and be taken for its own.
            EXPECT_EQ(aside, (std::vector<std::string>{aside[0], aside[0] + "-shm",
                                                       aside[0] + "-wal"}));
        }
        ASSERT_EQ(popups.size(), 1u);
        // The message gives the full new path, so the pilot can find the old file.
        EXPECT_EQ(popups[0].text, std::string(MessageTable[MSG_HISTORY_REPLACED].englishText) +
                                      "\n" + dataDir + "/" + aside[0]);
        // The fresh one keeps what comes.
        HistoryRecordPages(std::vector<uint8_t>(38, 1).data(), std::vector<uint32_t>(4, 2).data());
        ASSERT_TRUE(FlushHistoryStore(10000));
        EXPECT_EQ(QueryOne(database, "PRAGMA integrity_check"), "ok");
        // One entry: the fresh database holds what was recorded after the move and nothing from
        // the damaged one.
        EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM entry"), "1");
    }
}

// The child of the permission cases: opens the database given in its
// environment as the store does, as a user who is not root.
TEST(HistoryChild, OpensWithoutPermission)
{
    // In an ordinary run the variable is not set and the test skips itself; it does its work only
    // when started as a child.
    const char *path = std::getenv("HISTORY_CHILD_PERMISSION");
    if (path == nullptr)
        GTEST_SKIP() << "run by UnusableDatabaseTurnsTheHistoryOffAndIsLeftAlone";
    // Root passes by file permissions, so the rights are given up first. The group goes before the
    // user, since after setuid the process may no longer change its group.
    if (getuid() == 0) {
        ASSERT_EQ(setgid(65534), 0);
        ASSERT_EQ(setuid(65534), 0);
    }
    HistoryStoreResult result;
    EXPECT_EQ(OpenHistoryDatabase(path, &result), nullptr);
    EXPECT_EQ(result.status, STORE_OFF);
    // The reason must name the file, as it is what the pilot gets to see.
    EXPECT_NE(result.reason.find(path), std::string::npos) << result.reason;
}

// Whether a user other than the owner may pass every folder from the root
// down to `folder`.
static bool OthersReach(const std::string &folder)
{
    // Begins at the parent, because the permissions of the folder itself are set by each case.
    for (fs::path p = fs::absolute(folder).parent_path();; p = p.parent_path()) {
        std::error_code error;
        if ((fs::status(p, error).permissions() & fs::perms::others_exec) == fs::perms::none)
            return false;
        // The root is its own parent, so the walk has to stop there; it is tested before this line
        // ends the loop.
        if (p == p.root_path())
            return true;
    }
}

TEST_F(HistoryStoreTest, UnusableDatabaseTurnsTheHistoryOffAndIsLeftAlone)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
        bool asAnotherUser;   // permissions: root would not be stopped by them
    };
    const Case cases[] = {
        {"a folder in its place", [&] { fs::create_directories(database); }, false},
        {"a folder that cannot be made",
         [&] {
             WriteBytes(dataDir + "/file", {1});
             setenv("ROTORDESK_DATA_DIR", (dataDir + "/file/sub").c_str(), 1);
         },
         false},
        {"made by a newer program",
         [&] {
             MakeDatabase(1);
             sqlite3 *db = nullptr;
             sqlite3_open(database.c_str(), &db);
             sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         false},
        {"read-only",
         [&] {
             MakeDatabase(1);
             fs::permissions(database, fs::perms::owner_read | fs::perms::group_read |
                                           fs::perms::others_read);
             fs::permissions(dataDir, fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
         },
         true},
        {"unreadable",
         [&] {
             MakeDatabase(1);
             fs::permissions(database, fs::perms::none);
         },
         true},
    };
    // The other user must reach the folder for its permissions to be what
    // stops it: the build tree may lie in a home folder closed to others.
    dataDir = (fs::temp_directory_path() / ("rotordesk-store-unusable-" + std::to_string(getpid()))).string();
    // The fixture's path was made from the old folder, so it has to follow the new one.
    database = dataDir + "/history.sqlite3";
    fs::create_directories(dataDir);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetHistoryRecords();
        // A case may have left the folder without write permission, and then its files could not
        // be deleted; the rights are opened first.
        fs::permissions(dataDir, fs::perms::all);
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        fs::permissions(dataDir, fs::perms::all);
        // Set in each round, because the case of the folder that cannot be made points the
        // variable elsewhere.
        setenv("ROTORDESK_DATA_DIR", dataDir.c_str(), 1);
        c.prepare();
        const bool isFile = fs::is_regular_file(database);
        // In two cases no file lies at this path, only a folder or nothing, so there are no bytes
        // to compare afterwards.
        const std::vector<uint8_t> before = isFile ? ReadBytes(database) : std::vector<uint8_t>{};
        if (c.asAnotherUser && !OthersReach(dataDir)) {
            // A folder on the way that others may not pass (a chroot's own
            // root, say) stops the other user before the permissions here do.
            std::printf("%s: not tried, another user cannot reach %s\n", c.name, dataDir.c_str());
        } else if (c.asAnotherUser) {
            const pid_t child = StartChild("HistoryChild.OpensWithoutPermission",
                                           "HISTORY_CHILD_PERMISSION", database);
            // The child's checks count only through its exit code: 0 means that the database was
            // refused with a reason.
            EXPECT_EQ(ExitStatusOf(child), 0);
        } else {
            UiTestClearPopups();
            const auto popups = OpenAndTakeMessage();
            EXPECT_EQ(HistoryStoreStatusNow(), STORE_OFF);
            ASSERT_EQ(popups.size(), 1u);
            EXPECT_EQ(popups[0].text.rfind(MessageTable[MSG_HISTORY_OFF].englishText, 0), 0u)
                << popups[0].text;
            // Configuring goes on: an entry is still listed, nothing breaks.
            HistoryRecordPages(std::vector<uint8_t>(38, 1).data(),
                               std::vector<uint32_t>(4, 2).data());
            EXPECT_EQ(ListHistoryEntries().size(), 1u);
            // With the history off nothing is left to wait for, so a flush succeeds at once
            // instead of running into its limit.
            EXPECT_TRUE(FlushHistoryStore(1000));
        }
        if (isFile) {
            // Off must mean untouched. A database that could not be used may still be good for
            // another user or a newer program, so it is neither changed nor, as the next check
            // shows, set aside as damaged.
            EXPECT_EQ(ReadBytes(database), before);
        }
        EXPECT_TRUE(fs::exists(dataDir) ? FilesStartingWith(dataDir, "history.sqlite3.damaged")
                                              .empty()
                                        : true);
        fs::permissions(dataDir, fs::perms::all);
        if (fs::exists(database) && !fs::is_directory(database))
            fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write);
    }
    ResetHistoryRecords();
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that resists removal cannot fail
    // the test at its very end.
    fs::remove_all(dataDir, ignored);
}

TEST_F(HistoryStoreTest, ABusyDatabaseIsWaitedForByTheWorkerAndNeverByTheWindow)
{
    MakeDatabase(1);
    // The first use opens the store, and this has to be finished before the lock is taken: the
    // test is about a write that has to wait, not about the opening.
    ListHistoryEntries();
    ASSERT_TRUE(FlushHistoryStore(10000));
    ASSERT_EQ(HistoryStoreStatusNow(), STORE_OPEN);
    // Another program holds the write lock while an entry is kept.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock without writing. With a write-ahead journal readers go
    // on meanwhile, so the count below still answers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    HistoryRecordPages(std::vector<uint8_t>(38, 7).data(), std::vector<uint32_t>(4, 7).data());
    EXPECT_EQ(ListHistoryEntries().size(), 2u);   // listed at once
    // False means that the time ran out with work left. The other program holds the lock until the
    // COMMIT below, so no length of waiting would do here.
    EXPECT_FALSE(FlushHistoryStore(300));         // the worker waits
    EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM entry"), "1");
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(FlushHistoryStore(10000));
    EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM entry"), "2");

    // One that stays locked while it is opened turns the history off.
    ResetHistoryRecords();
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    // The exclusive locking mode keeps readers out as well, unlike the lock above, so the store
    // cannot even look into the file while it opens.
    sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                 nullptr);
    UiTestClearPopups();
    const auto popups = OpenAndTakeMessage();
    EXPECT_EQ(HistoryStoreStatusNow(), STORE_OFF);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].text.find("database is locked"), std::string::npos) << popups[0].text;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Locked is not damaged: the file has to stay in its place, and it still holds both entries
    // once the lock is gone.
    EXPECT_TRUE(FilesStartingWith(dataDir, "history.sqlite3.damaged").empty());
    EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM entry"), "2");
}

// A stop that cannot wait for a database another program holds leaves its
// worker behind; that worker, once the lock is gone, writes what it held
// and touches nothing of the store that starts after it (under the
// sanitizers a use of the emptied queue is a failure, as it was).
TEST_F(HistoryStoreTest, AWorkerLeftBehindByAStopLeavesTheNextStoreAlone)
{
    MakeDatabase(0);
    ListHistoryEntries();
    // The worker must have the database open before the lock comes, so that it is caught in a
    // write and not in the opening.
    ASSERT_TRUE(FlushHistoryStore(10000));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Five entries, of which the worker can have only the first in hand while it waits; the other
    // four stay in the queue. Their first byte, 3, tells them from the entry of the next store.
    for (int k = 0; k < 5; ++k)
        HistoryRecordPages(std::vector<uint8_t>(38, 3).data(), std::vector<uint32_t>(4, 3).data());
    StopHistoryStoreWaiting(100);  // the worker is left inside its wait

    // The next store of the same program opens and keeps its entry.
    ResetHistoryRecords();
    // Marked with 4, so the final counts can tell which store wrote which row.
    HistoryRecordPages(std::vector<uint8_t>(38, 4).data(), std::vector<uint32_t>(4, 4).data());
    EXPECT_FALSE(FlushHistoryStore(200));  // the lock still stands
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(FlushHistoryStore(20000));
    EXPECT_EQ(HistoryStoreStatusNow(), STORE_OPEN);
    // The worker left behind writes the entry it held once the lock is
    // gone, and nothing more of its queue, which is no longer its own.
    bool settled = false;
    // A flush waits for the new store only and says nothing of the old worker, so its row is
    // looked for up to 200 times, 50 ms apart, about 10 seconds. Exactly one row is wanted: the
    // entry in hand, not the four queued behind it.
    for (int wait = 0; wait < 200 && !settled; ++wait) {
        settled = QueryOne(database, "SELECT count(*) FROM entry WHERE hex(substr(config, 1, 1)) = '03'") == "1";
        if (!settled)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(settled);
    EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM entry WHERE hex(substr(config, 1, 1)) = '04'"), "1");
    EXPECT_EQ(QueryOne(database, "PRAGMA integrity_check"), "ok");
}

// ---- a disk that fills up --------------------------------------------------

namespace {

// An SQLite file system over the real one whose writes fail as on a full
// disk while `full` holds; made the default, every connection opened
// afterwards goes through it, the store's worker's too.
struct FullDiskRecord {
    // Atomic because the test's thread sets it while the store's worker reads it inside a write.
    std::atomic<bool> full{false};
    // Null until the first installation, which InstallFullDisk uses to tell a first call from a
    // later one.
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
};
// A global, since SQLite keeps pointers to the vfs and its methods for as long as a connection
// uses them.
FullDiskRecord FullDisk;

// SQLite allocates szOsFile bytes and treats them as an sqlite3_file, so base has to be the first
// member for the casts between the two to hold.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file *real;  // the real file, right behind this record
};

sqlite3_file *Real(sqlite3_file *file) { return reinterpret_cast<ShimFile *>(file)->real; }

int ShimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *shim = reinterpret_cast<ShimFile *>(file);
    // shim + 1 is the first byte after this record. The room there is the real file's own size,
    // which InstallFullDisk adds to szOsFile; without it the real open would write past the
    // allocation.
    shim->real = reinterpret_cast<sqlite3_file *>(shim + 1);
    const int code = FullDisk.real->xOpen(FullDisk.real, name, shim->real, flags, outFlags);
    // SQLite closes a file whose pMethods is set even when its open failed. So the pointer follows
    // the real file: set if that one has to be closed, null if there is nothing to close.
    shim->base.pMethods = shim->real->pMethods != nullptr ? &FullDisk.methods : nullptr;
    return code;
}

// Makes the full disk the default file system until RemoveFullDisk.
void InstallFullDisk()
{
    // On a second call the default could be the shim itself, and taking it for the real one would
    // make each call run into itself. So it is only registered again.
    if (FullDisk.real != nullptr) {
        sqlite3_vfs_register(&FullDisk.vfs, 1);
        return;
    }
    FullDisk.real = sqlite3_vfs_find(nullptr);
    // The copy brings over the fields that need no change, such as the longest path; those that
    // must differ are set one by one below.
    FullDisk.vfs = *FullDisk.real;
    FullDisk.vfs.zName = "full-disk";
    // Room for the shim's record and, right behind it, the real file that ShimOpen places there.
    FullDisk.vfs.szOsFile = int(sizeof(ShimFile)) + FullDisk.real->szOsFile;
    FullDisk.vfs.pNext = nullptr;
    FullDisk.vfs.xOpen = ShimOpen;
    // The file system's other calls take their own record: hand them the real one.
    FullDisk.vfs.xDelete = [](sqlite3_vfs *, const char *n, int d) { return FullDisk.real->xDelete(FullDisk.real, n, d); };
    FullDisk.vfs.xAccess = [](sqlite3_vfs *, const char *n, int f, int *r) { return FullDisk.real->xAccess(FullDisk.real, n, f, r); };
    FullDisk.vfs.xFullPathname = [](sqlite3_vfs *, const char *n, int size, char *out) {
        return FullDisk.real->xFullPathname(FullDisk.real, n, size, out);
    };
    FullDisk.vfs.xRandomness = [](sqlite3_vfs *, int n, char *out) { return FullDisk.real->xRandomness(FullDisk.real, n, out); };
    FullDisk.vfs.xSleep = [](sqlite3_vfs *, int us) { return FullDisk.real->xSleep(FullDisk.real, us); };
    FullDisk.vfs.xCurrentTime = [](sqlite3_vfs *, double *t) { return FullDisk.real->xCurrentTime(FullDisk.real, t); };
    FullDisk.vfs.xGetLastError = [](sqlite3_vfs *, int n, char *out) { return FullDisk.real->xGetLastError(FullDisk.real, n, out); };
    FullDisk.vfs.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *t) { return FullDisk.real->xCurrentTimeInt64(FullDisk.real, t); };
    FullDisk.vfs.xDlOpen = nullptr;
    FullDisk.vfs.xDlError = nullptr;
    FullDisk.vfs.xDlSym = nullptr;
    FullDisk.vfs.xDlClose = nullptr;
    FullDisk.vfs.xSetSystemCall = nullptr;
    FullDisk.vfs.xGetSystemCall = nullptr;
    FullDisk.vfs.xNextSystemCall = nullptr;
    sqlite3_io_methods &m = FullDisk.methods;
    // Version 3 tells SQLite that the shared-memory and the fetch calls are there. The write-ahead
    // journal needs the shared memory, so both groups are passed on below.
    m.iVersion = 3;
    m.xClose = [](sqlite3_file *f) { return Real(f)->pMethods->xClose(Real(f)); };
    m.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), b, n, at); };
    // Only writes are refused. Reads, locks and truncation still go to the real file, so during an
    // outage the database stays readable and its locks work as before.
    m.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 at) {
        return FullDisk.full ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), b, n, at);
    };
    m.xTruncate = [](sqlite3_file *f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
    m.xSync = [](sqlite3_file *f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
    m.xFileSize = [](sqlite3_file *f, sqlite3_int64 *n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
    m.xLock = [](sqlite3_file *f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    m.xUnlock = [](sqlite3_file *f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    m.xCheckReservedLock = [](sqlite3_file *f, int *r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
    m.xFileControl = [](sqlite3_file *f, int op, void *arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); };
    m.xSectorSize = [](sqlite3_file *f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file *f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
    m.xShmMap = [](sqlite3_file *f, int page, int size, int extend, void volatile **at) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, at);
    };
    m.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); };
    m.xShmBarrier = [](sqlite3_file *f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    m.xShmUnmap = [](sqlite3_file *f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); };
    m.xFetch = [](sqlite3_file *f, sqlite3_int64 at, int n, void **p) { return Real(f)->pMethods->xFetch(Real(f), at, n, p); };
    m.xUnfetch = [](sqlite3_file *f, sqlite3_int64 at, void *p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); };
    // The 1 makes it the default, so connections that name no file system, the worker's among
    // them, open through it.
    sqlite3_vfs_register(&FullDisk.vfs, 1);
}

// The messages of refused writes shown so far.
int NotWrittenMessages()
{
    const std::string text = MessageTable[MSG_HISTORY_NOT_WRITTEN].englishText;
    // Each message is this text, a line break and then the reason, so only the beginning is
    // compared; the line break keeps a longer text with the same start from counting.
    return int(std::count_if(UiTestPopups().begin(), UiTestPopups().end(),
                             [&](const UiTestPopup &popup) { return popup.text.rfind(text + "\n", 0) == 0; }));
}

}  // namespace

TEST_F(HistoryStoreTest, WritesTheDiskRefusesWaitWithOneMessageAndGoInOnceItTakesThem)
{
    // Installed before the store's first use, since a connection stays with the file system it was
    // opened on.
    InstallFullDisk();
    FullDisk.full = false;
    const uint8_t config[HISTORY_CONFIG_SIZE] = {1, 2, 3};
    const uint32_t info[4] = {9, 8, 7, 6};
    int kept = 0;
    // Each round adds one entry and one journal line, so both tables must hold the same number,
    // kept, at the end. The counter runs across the outages: 1 at first, 8 after the first, 15
    // after the second.
    auto keep = [&](int count) {
        for (int k = 0; k < count; ++k, ++kept) {
            HistoryRecordPages(config, info);
            HistoryJournalAcknowledged(5);
        }
    };
    keep(1);
    ASSERT_TRUE(FlushHistoryStore(10000));

    // Each time the disk fills up: one message, however many entries
    // come; every entry still listed; all written once there is room.
    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        UiTestClearPopups();
        FullDisk.full = true;
        keep(3);
        // The message is posted by the worker, so the loop runs until it shows. The three entries
        // that follow then certainly come after the fault was told.
        ASSERT_TRUE(UiTestRunUntil([] { return NotWrittenMessages() > 0; }, 10000));
        keep(3);  // each is tried again as it comes, and none is told again
        EXPECT_FALSE(FlushHistoryStore(100));
        ASSERT_EQ(UiTestPopups().size(), 1u);
        EXPECT_EQ(UiTestPopups()[0].title, "Message");
        EXPECT_NE(UiTestPopups()[0].text.find(database + ": database or disk is full"),
                  std::string::npos)
            << UiTestPopups()[0].text;
        EXPECT_EQ(ListHistoryEntries().size(), size_t(kept));
        // The count read from the disk must lag behind the list, which shows that the writes were
        // really refused and the entries held in memory only.
        EXPECT_NE(QueryOne(database, "SELECT count(*) FROM entry"), std::to_string(kept));
        std::string reason;
        EXPECT_TRUE(HistoryStoreWriteFault(&reason));  // what the window's status line tells
        EXPECT_EQ(reason, database + ": database or disk is full");

        FullDisk.full = false;
        keep(1);  // the next entry takes those that waited in with it
        ASSERT_TRUE(FlushHistoryStore(10000));
        int turns = 0;
        // The condition counts its own calls and holds at the sixth, which lets the event loop
        // turn a few times for a message still on its way.
        UiTestRunUntil([&] { return ++turns > 5; }, 1000);  // a message posted late shows now
        EXPECT_EQ(NotWrittenMessages(), 1);
        EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM entry"), std::to_string(kept));
        EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM journal"), std::to_string(kept));
        EXPECT_EQ(QueryOne(database, "PRAGMA integrity_check"), "ok");
        // A write that went through ends the fault, so the next outage is told anew. The caller
        // may pass null when the reason does not interest it.
        EXPECT_FALSE(HistoryStoreWriteFault(nullptr));
    }
    ResetHistoryRecords();  // closes the worker's connection through the full disk
    sqlite3_vfs_unregister(&FullDisk.vfs);
}

// The child of the two-programs case: records entries through the program's
// own path while its parent does the same.
TEST(HistoryChild, RecordsBesideAnotherProgram)
{
    // Holds the number of entries to record and marks the process as the child; without it the
    // test is skipped.
    const char *count = std::getenv("HISTORY_CHILD_RECORD");
    if (count == nullptr)
        GTEST_SKIP() << "run by TwoProgramsAtOnceBothRecord";
    StartRuntime();
    for (int k = 0; k < std::atoi(count); ++k)
        HistoryRecordPages(std::vector<uint8_t>(38, 2).data(), std::vector<uint32_t>(4, 2).data());
    // A long limit, because both programs compete for one write lock and each may have to wait
    // many times.
    EXPECT_TRUE(FlushHistoryStore(60000));
    EXPECT_EQ(HistoryStoreStatusNow(), STORE_OPEN);
}

TEST_F(HistoryStoreTest, TwoProgramsAtOnceBothRecord)
{
    MakeDatabase(0);
    const pid_t child = StartChild("HistoryChild.RecordsBesideAnotherProgram",
                                   "HISTORY_CHILD_RECORD", "150");
    // The parent's entries begin with 1, the child's with 2, so the counts by first byte show
    // whether either program lost any.
    for (int k = 0; k < 150; ++k)
        HistoryRecordPages(std::vector<uint8_t>(38, 1).data(), std::vector<uint32_t>(4, 1).data());
    ASSERT_TRUE(FlushHistoryStore(60000));
    // Waits for the child to end before the rows are counted; the parent's own flush says nothing
    // about the other process.
    EXPECT_EQ(ExitStatusOf(child), 0);
    EXPECT_EQ(HistoryStoreStatusNow(), STORE_OPEN);
    EXPECT_EQ(Query(database, "SELECT hex(substr(config, 1, 1)), count(*) FROM entry GROUP BY 1"),
              (std::vector<std::vector<std::string>>{{"01", "150"}, {"02", "150"}}));
    EXPECT_EQ(QueryOne(database, "PRAGMA integrity_check"), "ok");
}

// The child of the crash case: three entries committed, then a transaction
// big enough to spill into the journal, left open until it is killed.
TEST(HistoryChild, IsKilledInTheMiddleOfATransaction)
{
    const char *path = std::getenv("HISTORY_CHILD_CRASH");
    if (path == nullptr)
        GTEST_SKIP() << "run by AProcessKilledInATransactionLosesOnlyThatTransaction";
    HistoryStoreResult result;
    // Opens the database directly instead of through the worker, so that the child itself decides
    // when a transaction begins and that it stays open.
    sqlite3 *db = OpenHistoryDatabase(path, &result);
    ASSERT_NE(db, nullptr);
    HistoryEntry entry;
    entry.kind = HISTORY_FILE_SAVED;
    // The block makes the rows large: 400 entries with 272 bytes each are 108,800 bytes, more than
    // the 100,000 the parent looks for in the journal.
    entry.settings.assign(HISTORY_SETTINGS_SIZE, 0xAB);
    int64_t row = 0;
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(InsertHistoryEntry(db, entry, nullptr, &row), SQLITE_DONE);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // With room for only 5 pages SQLite has to write changed pages out before the commit.
    // Otherwise they would stay in memory, and the kill would leave nothing half done on the disk.
    sqlite3_exec(db, "PRAGMA cache_size = 5", nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int k = 0; k < 400; ++k)
        ASSERT_EQ(InsertHistoryEntry(db, entry, nullptr, &row), SQLITE_DONE);
    // Tells the parent that all 400 inserts are made and the transaction is still open; a kill
    // before this would test less.
    WriteBytes(std::string(path) + ".inside", {1});
    // pause returns when a signal has been handled, so it is repeated until the parent's SIGKILL
    // ends the process.
    for (;;)
        pause();
}

TEST_F(HistoryStoreTest, AProcessKilledInATransactionLosesOnlyThatTransaction)
{
    MakeDatabase(0);
    const pid_t child = StartChild("HistoryChild.IsKilledInTheMiddleOfATransaction",
                                   "HISTORY_CHILD_CRASH", database);
    ASSERT_TRUE(WaitForFile(database + ".inside", 30000));
    // The open transaction's pages went into the write-ahead journal.
    EXPECT_GT(fs::file_size(database + "-wal"), 100000u);
    // SIGKILL cannot be caught, so nothing in the child gets to roll back or close the database.
    kill(child, SIGKILL);
    // The child must be gone before the file is looked at, as its locks last as long as the
    // process.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(QueryOne(database, "PRAGMA integrity_check"), "ok");
    // The three entries committed one by one stay. The pages of the open transaction have no
    // commit in the journal, so SQLite passes them over.
    EXPECT_EQ(QueryOne(database, "SELECT count(*) FROM entry"), "3");
    // And the program opens it as a sound database.
    OpenAndTakeMessage();
    EXPECT_EQ(HistoryStoreStatusNow(), STORE_OPEN);
    EXPECT_EQ(ListHistoryEntries().size(), 3u);
}

TEST_F(HistoryStoreTest, ACallWaitsForTheWindowsFirstPaint)
{
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    HidePanel(MAIN_PANEL);
    // Static, so the callbacks can count without capturing anything; it is set to 0 apart from its
    // definition, which runs only once even if the test is repeated.
    static int calls;
    calls = 0;
    ASSERT_EQ(CallAfterFirstPaint(MAIN_PANEL, [] { ++calls; }), 0);
    // The event loop runs for 50 ms, so a call that did not wait for the painting would have had
    // its chance.
    UiTestRunFor(50);
    EXPECT_EQ(calls, 0);  // hidden: not painted
    DisplayPanel(MAIN_PANEL);
    EXPECT_TRUE(UiTestRunUntil([] { return calls == 1; }, 5000));
    // An unknown panel is refused at once with a handle error, not left waiting for a painting
    // that cannot come.
    EXPECT_EQ(CallAfterFirstPaint(999999, [] { ++calls; }), UI_ERR_HANDLE);
    DiscardPanel(MAIN_PANEL);
    // The eight airframe panels were loaded along with the main one and are windows of their own,
    // so they are discarded one by one.
    for (int n = 1; n <= 8; ++n)
        DiscardPanel(AirframePanel(n));
}
