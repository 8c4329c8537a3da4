// The history window as the pilot meets it: the list and its filter, one
// entry beside the pages and the controller, two entries compared, the
// buttons (through to the bytes on the wire and in the files), the text
// prompts, the language switch with the window open, the keyboard and what
// a screen reader reads.
#include "app/history_window.h"
#include "app/messages.h"
#include "files/history.h"
#include "files/history_store.h"
#include "monitor/realtime.h"
#include "params/unwritten.h"
#include "tests/params_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Two upper-case digits per byte with no separator, so {5, 0} becomes "0500" and a failed
// comparison prints bytes that can be read side by side.
std::string Hex(const std::vector<uint8_t> &bytes)
{
    std::string text;
    // Two digits and the terminating zero need three characters, so snprintf never has to cut a
    // byte short.
    char byte[4];
    for (uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, "%02X", b);
        text += byte;
    }
    return text;
}

// The pilot's program, connected to the scripted controller, its history in
// a scratch folder of the test's own.
class HistoryWindowTest : public ParamsTest {
public:
    // The order matters: records and baseline left by an earlier test go first, then the folder is
    // put into the environment, and only then does StartHistory run. The first test expects the
    // store at dataDir + "/history.sqlite3", so the variable has to be set before the store opens.
    void SetUp() override
    {
        ResetHistoryRecords();
        ResetPagesBaseline();
        // The running test's name is part of the folder's name, so no two tests of this fixture
        // share a history.
        dataDir = ScratchDir(std::string("history-window-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("ROTORDESK_DATA_DIR", dataDir.c_str(), 1);
        ParamsTest::SetUp();
        StartHistory();
        ASSERT_TRUE(FlushHistoryStore(10000));  // open before the test begins
        ListHistoryEntries();
        ASSERT_EQ(History.status, STORE_OPEN);
    }
    // The program side is taken down first and the records are emptied last, the reverse of SetUp.
    void TearDown() override
    {
        ParamsTest::TearDown();
        ResetHistoryRecords();
    }

    // One whole read: the button is pressed, then the controller's answer is handed in. An ASSERT
    // here leaves only this helper, not the test that called it, and it needs a function returning
    // void, as the other asserting helpers are.
    static void Read(const Reply &reply)
    {
        ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
        Deliver(reply);
    }
    // The write counts as done only once the acknowledgement is in. Frame 15 with the payload 05
    // 00 is what the journal later shows as "Write acknowledged".
    static void WriteAcknowledged()
    {
        Write();
        DeliverFrame(15, {5, 0});
    }
    // The pilot presses History….
    static void Open()
    {
        ASSERT_EQ(UiTestClick(MAIN_PANEL, HISTORY_BUTTON), 0);
        ASSERT_TRUE(UiTestPanelVisible(HISTORY_PANEL));
    }
    static Rows List() { return UiTestTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST); }
    static Rows Values() { return UiTestTableRows(HISTORY_ENTRIES_PAGE, HISTORY_VALUES); }
    // The list's rows without their time, which the clock decides.
    static Rows ListWithoutTime()
    {
        // Dropping the first cell shifts the columns by one: the kind is cell 0 here but cell 1 in
        // List(), and the label is cell 2 here but cell 3 there.
        Rows rows = List();
        for (auto &row : rows)
            row.erase(row.begin());
        return rows;
    }
    // Row numbers count from 0 in the list as filtered, newest first. Each call starts a new
    // selection, and a row named twice is let go again, so {0, 1, 2, 1} leaves rows 0 and 2.
    static void Choose(const std::vector<int> &rows)
    {
        ASSERT_EQ(UiTestChooseTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST, rows), 0);
    }
    static void Press(int button)
    {
        ASSERT_EQ(UiTestClick(HISTORY_ENTRIES_PAGE, button), 0) << "button " << button;
    }
    // The row of the values table whose first cell is `caption`.
    static std::vector<std::string> ValueRow(const std::string &caption)
    {
        // The table is read afresh on each call, so the result reflects the window as it is now.
        // The first match wins.
        for (const auto &row : Values())
            if (!row.empty() && row[0] == caption)
                return row;
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // an empty row goes back to the caller.
        ADD_FAILURE() << "no row " << caption;
        return {};
    }
    // Gives -1 when the caption is missing and records no failure of its own. Take the number
    // after choosing the entry, since the table is empty while no values are shown.
    static int RowOf(const std::string &caption)
    {
        const Rows rows = Values();
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k][0] == caption)
                return int(k);
        return -1;
    }
    static int Dimmed(int control) { return ControlAttribute(HISTORY_ENTRIES_PAGE, control, ATTR_DIMMED); }

    std::string dataDir;
};

// An empty list gives an empty string, so comparing with "" passes when there are no faults and
// otherwise prints each fault on its own line.
std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += "\n  " + line;
    return text;
}

// Another controller's configuration: its first value 7, its height gain 0.80.
Reply OtherAircraft()
{
    // Starts from the usual reply and overwrites two fields at their byte offsets. The gain
    // travels in hundredths, so 80 stands for 0.80. The changed first value alone makes the
    // history count this as a different aircraft, as AIRCRAFT_7 shows.
    Reply reply = ControllerReply();
    reply.U32(26, 7).U16(10, 80);
    return reply;
}

// The two captions differ only in their first value. 4294967295 is 0xFFFFFFFF and 2147483648 is
// 0x80000000: treated as signed 32-bit numbers, both would come out negative, so these captions
// also check that the values stay unsigned.
const std::string AIRCRAFT_1 = "1 · 4294967295 · 123456 · 2147483648";
const std::string AIRCRAFT_7 = "7 · 4294967295 · 123456 · 2147483648";

// The time the list shows for entry `id`.
std::string TimeOf(int64_t id)
{
    // An unknown id gives an empty time, which then fails the comparison instead of ending the run
    // on a null pointer. The time is formatted by HistoryLocalTime, so its form is checked
    // separately, by the regular expression in the first test.
    const HistoryEntry *entry = FindHistoryEntry(id);
    return entry == nullptr ? "" : HistoryLocalTime(entry->timeMs);
}

std::vector<int> Chosen()
{
    // The count can be larger than the 16 rows there is room for, so the copy is limited to what
    // the array holds.
    int rows[16] = {}, count = 0;
    EXPECT_EQ(GetTableSelection(HISTORY_ENTRIES_PAGE, HISTORY_LIST, rows, 16, &count), 0);
    return std::vector<int>(rows, rows + std::min(count, 16));
}

std::string Caption() { return ControlText(HISTORY_ENTRIES_PAGE, HISTORY_VALUES_CAPTION); }
// The kind of the one entry the values show, as the caption names it.
std::string CaptionKind()
{
    // A caption for one entry reads kind, " · ", time, and the cut falls at the first separator.
    // Without a separator find gives npos and the whole caption comes back, so a hint shows up in
    // full in the failure message.
    const std::string caption = Caption();
    return caption.substr(0, caption.find(" · "));
}

// The buttons that act on one entry, dimmed (1) or not (0), in the row's
// order, and Load text….
std::vector<int> ButtonsDimmed()
{
    // {1, 1, 1, 1, 1, 1, 0} is therefore the state without exactly one chosen entry: the six
    // buttons that need an entry are dimmed, while Load text… needs none and stays available.
    std::vector<int> dimmed;
    for (int button : {HISTORY_LOAD_BUTTON, HISTORY_SAVE_FILE_BUTTON, HISTORY_SAVE_TEXT_BUTTON,
                       HISTORY_LABEL_BUTTON, HISTORY_DELETE_BUTTON, HISTORY_NAME_BUTTON,
                       HISTORY_LOAD_TEXT_BUTTON})
        dimmed.push_back(ControlAttribute(HISTORY_ENTRIES_PAGE, button, ATTR_DIMMED));
    return dimmed;
}

const std::string CHOOSE_HINT =
    "Choose an entry to see its values beside the pages and the controller, or two to compare them.";

TEST_F(HistoryWindowTest, OpensWithEveryEntryNewestFirstAndFollowsTheHistory)
{
    Read(ControllerReply());
    // The controller holds 0.57 here, so this one edit is the single difference counted for the
    // write below.
    Enter(GAIN_HEIGHT, "0.25");
    WriteAcknowledged();
    Read(OtherAircraft());
    // The dialog's answer has to be queued before the click, because the save asks for its file
    // while the click is being handled.
    UiTestAnswerNextFileDialog(ScratchDir("history-window-open") + "/a.cfg");
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    Open();

    EXPECT_EQ(UiTestTableColumns(HISTORY_ENTRIES_PAGE, HISTORY_LIST),
              (std::vector<std::string>{"Time", "Kind", "Aircraft", "Label", "Differences"}));
    // A dash means there is nothing earlier to compare with: the first read of each aircraft, and
    // the file, which belongs to no aircraft. The write differs from the read before it in one
    // setting, the height gain.
    EXPECT_EQ(ListWithoutTime(), (Rows{{"File saved", "No aircraft", "", "—"},
                                       {"Read", AIRCRAFT_7, "", "—"},
                                       {"Write", AIRCRAFT_1, "", "1"},
                                       {"Read", AIRCRAFT_1, "", "—"}}));
    const Rows rows = List();
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_TRUE(std::regex_match(rows[k][0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
        // HistoryWindowState.listed holds the entries' ids in the order of the rows, so row k and
        // id k must give the same time.
        EXPECT_EQ(rows[k][0], TimeOf(HistoryWindowState.listed[k]));
    }
    EXPECT_EQ(ControlText(HISTORY_ENTRIES_PAGE, HISTORY_COUNT), "Entries listed: 4 of 4");
    EXPECT_EQ(Caption(), CHOOSE_HINT);
    EXPECT_EQ(ButtonsDimmed(), (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
    const std::string store = ControlText(HISTORY_PANEL, HISTORY_STORE_STATUS);
    // Only the first 8 and the last 16 characters of the line are checked, "Kept in " and
    // "/history.sqlite3". The tool tip must give the path in full.
    EXPECT_EQ(store.substr(0, 8), "Kept in ");
    EXPECT_EQ(store.substr(store.size() - 16), "/history.sqlite3");
    EXPECT_EQ(UiTestToolTip(HISTORY_PANEL, HISTORY_STORE_STATUS), dataDir + "/history.sqlite3");

    // While it is open, what the history keeps comes in on the window's tick.
    Read(OtherAircraft());
    EXPECT_EQ(List().size(), 4u);
    ASSERT_EQ(UiTestTick(HISTORY_PANEL, HISTORY_TIMER), 1);
    ASSERT_EQ(List().size(), 5u);
    // This is the second read of aircraft 7 with the same settings, so there is now an earlier one
    // to compare with, and the count is 0 instead of a dash.
    EXPECT_EQ(ListWithoutTime()[0], (std::vector<std::string>{"Read", AIRCRAFT_7, "", "0"}));
    EXPECT_EQ(ControlText(HISTORY_ENTRIES_PAGE, HISTORY_COUNT), "Entries listed: 5 of 5");

    // The journal, under its own tab, newest first, as soon as it is shown.
    ASSERT_EQ(UiTestShowTabPage(HISTORY_PANEL, HISTORY_TABS, HISTORY_JOURNAL_PAGE_INDEX), 0);
    const Rows journal = UiTestTableRows(HISTORY_JOURNAL_PAGE, HISTORY_JOURNAL);
    EXPECT_EQ(UiTestTableColumns(HISTORY_JOURNAL_PAGE, HISTORY_JOURNAL),
              (std::vector<std::string>{"Time", "Direction", "What", "Bytes"}));
    ASSERT_EQ(journal.size(), 5u);  // three read requests, the write and its acknowledgement
    // Newest first, the rows are: third read request, second read request, acknowledgement, write,
    // first read request. The configurations received and the file save add no rows.
    EXPECT_EQ(journal[0][1] + " / " + journal[0][2] + " / " + journal[0][3],
              "Sent / Configuration request / 05 00");
    EXPECT_EQ(journal[2][1] + " / " + journal[2][2] + " / " + journal[2][3],
              "Received / Write acknowledged / 05 00");
    EXPECT_EQ(journal[3][2], "Configuration write");
    // Journal times carry milliseconds, where the list of entries stops at seconds.
    EXPECT_TRUE(std::regex_match(journal[0][0],
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d)")));
}

TEST_F(HistoryWindowTest, FiltersByAircraftAndKindAndKeepsTheChoiceThatStillPasses)
{
    Read(ControllerReply());
    WriteAcknowledged();
    Read(OtherAircraft());
    UiTestAnswerNextFileDialog(ScratchDir("history-window-filter") + "/a.cfg");
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    Open();
    EXPECT_EQ(UiTestRingItems(HISTORY_ENTRIES_PAGE, HISTORY_AIRCRAFT_FILTER),
              (std::vector<std::string>{"All aircraft", "No aircraft", AIRCRAFT_1, AIRCRAFT_7}));
    // The ring offers the kinds whether or not the history has entries of them: nothing was
    // verified or reset in this test.
    EXPECT_EQ(UiTestRingItems(HISTORY_ENTRIES_PAGE, HISTORY_KIND_FILTER),
              (std::vector<std::string>{"All kinds", "Read", "Verify", "Write", "Factory reset",
                                        "File loaded", "File saved", "Unwritten edits",
                                        "Recording started", "Text loaded"}));
    Choose({2});  // the write
    ASSERT_EQ(CaptionKind(), "Write");

    // Each step turns one ring and leaves the other as the step before set it, so the order of the
    // steps matters. The chosen write moves from row 2 to row 0 under "aircraft 1". The reads-only
    // step then hides it, the choice is dropped, and it does not come back when the filter widens
    // again.
    const struct {
        const char *name;
        int ring, item;
        Rows rows;
        std::vector<int> chosen;
        // The second number is the whole history and stays at 4; only the first follows the
        // filter.
        std::string count;
    } steps[] = {
        {"aircraft 1", HISTORY_AIRCRAFT_FILTER, 2,
         {{"Write", AIRCRAFT_1, "", "0"}, {"Read", AIRCRAFT_1, "", "—"}}, {0}, "Entries listed: 2 of 4"},
        {"aircraft 1's reads", HISTORY_KIND_FILTER, 1, {{"Read", AIRCRAFT_1, "", "—"}}, {},
         "Entries listed: 1 of 4"},
        {"every aircraft's reads", HISTORY_AIRCRAFT_FILTER, 0,
         {{"Read", AIRCRAFT_7, "", "—"}, {"Read", AIRCRAFT_1, "", "—"}}, {}, "Entries listed: 2 of 4"},
        {"reads of no aircraft", HISTORY_AIRCRAFT_FILTER, 1, {}, {}, "Entries listed: 0 of 4"},
        {"everything of no aircraft", HISTORY_KIND_FILTER, 0,
         {{"File saved", "No aircraft", "", "—"}}, {}, "Entries listed: 1 of 4"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(UiTestChooseItem(HISTORY_ENTRIES_PAGE, step.ring, step.item), 0);
        EXPECT_EQ(ListWithoutTime(), step.rows);
        EXPECT_EQ(Chosen(), step.chosen);
        EXPECT_EQ(ControlText(HISTORY_ENTRIES_PAGE, HISTORY_COUNT), step.count);
        if (step.chosen.empty()) {
            EXPECT_EQ(Caption(), CHOOSE_HINT);
        }
    }
}

TEST_F(HistoryWindowTest, OneEntryStandsBesideThePagesAndTheControllerMarkedAsThePagesAre)
{
    Read(ControllerReply());
    Enter(GAIN_HEIGHT, "0.25");
    Open();
    Choose({0});
    EXPECT_EQ(UiTestTableColumns(HISTORY_ENTRIES_PAGE, HISTORY_VALUES),
              (std::vector<std::string>{"Setting", "This entry", "Pages", "Controller"}));
    EXPECT_EQ(Values().size(), 19u);  // 3 selections, 12 numerics, 4 values
    // The edit was typed but not written, so the pages stand alone at 0.25 while the entry and the
    // controller agree on 0.57.
    EXPECT_EQ(ValueRow("Height gain"),
              (std::vector<std::string>{"Height gain", "0.57", "0.25", "0.57"}));
    EXPECT_EQ(ValueRow("Low-battery warning"),
              (std::vector<std::string>{"Low-battery warning", "14.90 V", "14.90 V", "14.90 V"}));
    EXPECT_EQ(ValueRow("Value 2"),
              (std::vector<std::string>{"Value 2", "4294967295", "4294967295", "4294967295"}));
    const int height = RowOf("Height gain"), low = RowOf("Low-battery warning");
    // Column 1 is the entry itself and is never marked here. Pages and controller are marked only
    // where they differ from it, and the mark gives the entry's value rather than the cell's own.
    const struct {
        int row, column;
        const char *mark;
    } cells[] = {{height, 1, ""}, {height, 2, "This entry: 0.57"}, {height, 3, ""},
                 {low, 2, ""},    {low, 3, ""}};
    for (const auto &cell : cells)
        EXPECT_EQ(UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, cell.row, cell.column), cell.mark)
            << cell.row << "," << cell.column;
    // The counts agree with the marks: one page setting differs, the height gain, and nothing on
    // the controller.
    EXPECT_EQ(Caption(), "Read · " + TimeOf(HistoryWindowState.listed[0]) +
                             "\nSettings that differ: pages 1, controller 0");
    EXPECT_EQ(ButtonsDimmed(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));

    // A screen reader reads the table, its titles and its cells as text,
    // and a mark as the cell's description.
    const UiAccessibleView table = UiTestAccessible(HISTORY_ENTRIES_PAGE, HISTORY_VALUES);
    EXPECT_EQ(table.role + " " + table.name, "Table Values");
    // Row -1 addresses the column titles; the cells below count from 0.
    const UiAccessibleView title = UiTestAccessibleCell(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, -1, 2);
    EXPECT_EQ(title.role + " " + title.name, "ColumnHeader Pages");
    const UiAccessibleView marked = UiTestAccessibleCell(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, height, 2);
    EXPECT_EQ(marked.role + " " + marked.name + " / " + marked.description,
              "Cell 0.25 / This entry: 0.57");
    EXPECT_EQ(UiTestAccessibleCell(HISTORY_ENTRIES_PAGE, HISTORY_LIST, 0, 1).name, "Read");

    // The pages change while the window is open: the next tick shows it.
    Enter(GAIN_HEIGHT, "0.57");
    ASSERT_EQ(UiTestTick(HISTORY_PANEL, HISTORY_TIMER), 1);
    EXPECT_EQ(ValueRow("Height gain")[2], "0.57");
    // Typing the entry's own value back removes the difference, so the mark has to go as well as
    // the text change.
    EXPECT_EQ(UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, height, 2), "");
}

TEST_F(HistoryWindowTest, TwoEntriesAreComparedRowByRowAndMoreAskForFewer)
{
    Read(ControllerReply());
    Enter(GAIN_HEIGHT, "0.25");
    Enter(BASIC_LOW_VOLTAGE, "14.5");
    WriteAcknowledged();
    Read(OtherAircraft());
    Open();
    // The rows are chosen newest first, but the older entry must take the left column, so that the
    // table reads from before to after.
    Choose({1, 2});  // the write and the read before it
    const std::vector<int64_t> listed = HistoryWindowState.listed;
    EXPECT_EQ(UiTestTableColumns(HISTORY_ENTRIES_PAGE, HISTORY_VALUES),
              (std::vector<std::string>{"Setting", "Read\n" + TimeOf(listed[2]),
                                        "Write\n" + TimeOf(listed[1])}));
    EXPECT_EQ(ValueRow("Height gain"), (std::vector<std::string>{"Height gain", "0.57", "0.25"}));
    EXPECT_EQ(ValueRow("Low-battery warning"),
              (std::vector<std::string>{"Low-battery warning", "14.90 V", "14.50 V"}));
    const int height = RowOf("Height gain"), gps = RowOf("GPS gain");
    // In a comparison neither entry is the reference: both cells of a differing row are marked,
    // each with the other one's value. The GPS gain is equal in both and stays unmarked.
    EXPECT_EQ(UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, height, 1), "Other entry: 0.25");
    EXPECT_EQ(UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, height, 2), "Other entry: 0.57");
    EXPECT_EQ(UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, gps, 1), "");
    // The two are the height gain and the low-battery warning, the edits made between the read and
    // the write.
    EXPECT_EQ(Caption(), "Settings that differ between the two entries: 2");
    EXPECT_EQ(ButtonsDimmed(), (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));

    Choose({0, 1, 2});
    EXPECT_EQ(Caption(), "3 entries chosen: choose one to see its values, or two to compare them.");
    EXPECT_TRUE(Values().empty());
    // Ctrl and a click on a chosen row lets it go again.
    Choose({0, 1, 2, 1});
    EXPECT_EQ(Chosen(), (std::vector<int>{0, 2}));
    // Rows 0 and 2 remain. Row 2 is the older and stands in column 1, so the newest read is in
    // column 2.
    EXPECT_EQ(UiTestTableColumns(HISTORY_ENTRIES_PAGE, HISTORY_VALUES)[2], "Read\n" + TimeOf(listed[0]));
}

TEST_F(HistoryWindowTest, LoadIntoPagesSendsNothingAndTheNextWriteSendsExactlyTheEntry)
{
    Read(ControllerReply());
    Enter(GAIN_ATTITUDE, "-0.57");
    UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_7);
    WriteAcknowledged();
    // Copied by value, because more entries are added before the bytes are compared at the end. At
    // this point the newest entry is the write just acknowledged.
    const HistoryEntry good = *FindHistoryEntry(ListHistoryEntries().front().id);
    ASSERT_EQ(good.kind, HISTORY_WRITE);
    // A second, different write and a fresh read follow, so that neither the pages nor the
    // controller hold the good settings any more when the entry is loaded.
    Enter(GAIN_ATTITUDE, "2");
    UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_2);
    WriteAcknowledged();
    Read(ControllerReply());
    Open();
    ASSERT_EQ(ListWithoutTime()[2][0], "Write");
    Choose({2});
    UiTestClearPopups();
    // The count is taken just before the load, so any report the load sent would show as a larger
    // number. The popups were cleared for the same reason.
    const size_t reports = SimWrittenReports().size();

    Press(HISTORY_LOAD_BUTTON);
    EXPECT_EQ(SimWrittenReports().size(), reports);
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_FLOAT_EQ(Held(GAIN_ATTITUDE), -0.57f);
    EXPECT_EQ(IntValue(BASIC_AIRFRAME_7), 1);
    // The window shows the pages as the entry, the controller apart from it.
    EXPECT_EQ(ValueRow("Attitude gain"),
              (std::vector<std::string>{"Attitude gain", "-0.57", "-0.57", "-1.50"}));
    const int attitude = RowOf("Attitude gain");
    EXPECT_EQ(UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, attitude, 2), "");
    EXPECT_EQ(UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, attitude, 3), "This entry: -0.57");
    EXPECT_TRUE(UiTestMarked(GAIN_PAGE, GAIN_ATTITUDE));

    Write();
    // The whole stored configuration is compared byte for byte, not just the two settings edited
    // above.
    EXPECT_EQ(Hex(LastWrite()), Hex(std::vector<uint8_t>(good.config, good.config + HISTORY_CONFIG_SIZE)));
}

TEST_F(HistoryWindowTest, SavesAsSettingsFileAndAsTextAndLoadsTheTextBack)
{
    const std::string dir = ScratchDir("history-window-files");
    Read(ControllerReply());
    UiTestAnswerNextFileDialog(dir + "/pages.cfg");
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    // An unwritten edit that the saved entry must not pick up: both files below have to carry the
    // read's 4.35, not this 1.
    Enter(GAIN_GPS, "1");
    Open();
    ASSERT_EQ(ListWithoutTime()[1][0], "Read");
    Choose({1});

    UiTestAnswerNextFileDialog(dir + "/entry.cfg");
    Press(HISTORY_SAVE_FILE_BUTTON);
    // The read's bytes as the save of its pages wrote them, with the
    // controller's values the entry knows, in the file's order 2, 3, 4, 1.
    std::vector<uint8_t> expected = ReadBytes(dir + "/pages.cfg");
    // Each value takes four bytes from offset 240 on, lowest byte first. For k = 4 to 7 the value
    // is 123456, or 0x0001E240, which puts 40 E2 01 00 at offsets 244 to 247.
    const uint32_t info[4] = {0xFFFFFFFF, 123456, 0x80000000, 1};
    for (int k = 0; k < 16; ++k)
        expected[size_t(240 + k)] = uint8_t(info[k / 4] >> (8 * (k % 4)));
    EXPECT_EQ(Hex(ReadBytes(dir + "/entry.cfg")), Hex(expected));
    // The new row pushes the read from row 1 to row 2, so the choice has to follow the entry and
    // not the row number.
    EXPECT_EQ(ListWithoutTime()[0][0], "File saved");  // in the list at once
    EXPECT_EQ(CaptionKind(), "Read");                   // and the read still chosen

    UiTestAnswerNextFileDialog(dir + "/tune.txt");
    Press(HISTORY_SAVE_TEXT_BUTTON);
    const std::vector<uint8_t> saved = ReadBytes(dir + "/tune.txt");
    std::string text(saved.begin(), saved.end());
    // The leading newline ties the match to the start of a line, and the value shows that the text
    // came from the entry and not from the pages.
    ASSERT_NE(text.find("\ngpsGain = 4.35 "), std::string::npos) << text;
    // Changed to a value found neither in the entry (4.35) nor on the page (1), so a held 2.00 can
    // only have come from reading the file back.
    text.replace(text.find("gpsGain = 4.35"), 14, "gpsGain = 2.00");
    WriteBytes(dir + "/tune.txt", std::vector<uint8_t>(text.begin(), text.end()));

    UiTestClearPopups();
    UiTestAnswerNextFileDialog(dir + "/tune.txt");
    Press(HISTORY_LOAD_TEXT_BUTTON);
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_FLOAT_EQ(Held(GAIN_GPS), 2.0f);
    EXPECT_FLOAT_EQ(Held(GAIN_HEIGHT), 0.57f);
    const Rows rows = ListWithoutTime();
    EXPECT_EQ(rows[0][0], "Text loaded");
    EXPECT_EQ(rows[1][0], "Unwritten edits");  // the GPS gain of 1 typed before
}

TEST_F(HistoryWindowTest, LabelAndAircraftNameAreAskedForAndShownWhereverTheEntriesAre)
{
    Read(ControllerReply());
    WriteAcknowledged();
    Open();
    Choose({1});
    UiTestClearPopups();
    UiTestAnswerNextPrompt("calm-day tune");
    Press(HISTORY_LABEL_BUTTON);
    ASSERT_EQ(UiTestPrompts().size(), 1u);
    EXPECT_EQ(UiTestPrompts()[0].title + " / " + UiTestPrompts()[0].message + " / " +
                  UiTestPrompts()[0].proposed,
              "Label / Label of this entry (empty for none): / ");
    // The label is cell 3 of the full row, time included. Row 1 is the read, below the newer
    // write.
    EXPECT_EQ(List()[1][3], "calm-day tune");

    // Cancelled, the label stays; the prompt offered it to change.
    UiTestAnswerNextPrompt("something else", true);
    Press(HISTORY_LABEL_BUTTON);
    EXPECT_EQ(UiTestPrompts().back().proposed, "calm-day tune");
    EXPECT_EQ(List()[1][3], "calm-day tune");
    // A label longer than the field takes ends at a whole character.
    std::string accents;
    for (int k = 0; k < 150; ++k)
        accents += "é";
    UiTestAnswerNextPrompt(std::string(300, 'x'));
    Press(HISTORY_LABEL_BUTTON);
    // 300 bytes go in and exactly the limit stays, since each x is one byte and any cut falls
    // between characters.
    EXPECT_EQ(List()[1][3], std::string(HISTORY_LABEL_MAX_BYTES, 'x'));
    UiTestAnswerNextPrompt("a" + accents);
    Press(HISTORY_LABEL_BUTTON);
    // Each é takes two bytes in UTF-8, so after the one-byte "a" an even limit falls in the middle
    // of a character, and the label ends one byte short of it. With a limit of 10, say, "a" and
    // four é make 9 bytes and a fifth would need 11.
    EXPECT_EQ(List()[1][3], "a" + accents.substr(0, HISTORY_LABEL_MAX_BYTES - 2));

    UiTestAnswerNextPrompt("Quad 450");
    Press(HISTORY_NAME_BUTTON);
    EXPECT_EQ(UiTestPrompts().back().title + " / " + UiTestPrompts().back().message,
              "Name this aircraft / Name of this aircraft (empty to show its values):\n" + AIRCRAFT_1);
    // The name belongs to the aircraft, not to the chosen entry, so the write in row 0 shows it
    // too, and so does the filter ring.
    EXPECT_EQ(List()[0][2] + " / " + List()[1][2], "Quad 450 / Quad 450");
    EXPECT_EQ(UiTestRingItems(HISTORY_ENTRIES_PAGE, HISTORY_AIRCRAFT_FILTER)[2], "Quad 450");
    // An empty name gives the aircraft its values back.
    UiTestAnswerNextPrompt("");
    Press(HISTORY_NAME_BUTTON);
    EXPECT_EQ(UiTestPrompts().back().proposed, "Quad 450");
    EXPECT_EQ(List()[0][2], AIRCRAFT_1);

    // Entries of no aircraft have no one to name.
    UiTestAnswerNextFileDialog(ScratchDir("history-window-name") + "/a.cfg");
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    // The save was made from the main panel, so its entry comes into the list only on the tick. It
    // is then row 0 and has no aircraft: it can be labelled but not named.
    UiTestTick(HISTORY_PANEL, HISTORY_TIMER);
    Choose({0});
    EXPECT_EQ(Dimmed(HISTORY_NAME_BUTTON), 1);
    EXPECT_EQ(Dimmed(HISTORY_LABEL_BUTTON), 0);
}

TEST_F(HistoryWindowTest, DeleteAsksFirstAndNoKeepsTheEntry)
{
    Read(ControllerReply());
    WriteAcknowledged();
    Open();
    Choose({0});
    UiTestClearPopups();
    // 0 answers No and 1 answers Yes. The answer is queued before the button is pressed.
    UiTestAnswerNextConfirm(0);
    Press(HISTORY_DELETE_BUTTON);
    ExpectOnePopup("Message", "Delete this entry from the configuration history?");
    EXPECT_EQ(List().size(), 2u);
    EXPECT_EQ(Chosen(), std::vector<int>{0});

    UiTestAnswerNextConfirm(1);
    Press(HISTORY_DELETE_BUTTON);
    EXPECT_EQ(ListWithoutTime(), (Rows{{"Read", AIRCRAFT_1, "", "—"}}));
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Caption(), CHOOSE_HINT);
    EXPECT_EQ(ButtonsDimmed(), (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
    // Asks the history itself, so the entry is gone from there and not just from the table.
    EXPECT_EQ(ListHistoryEntries().size(), 1u);
}

TEST_F(HistoryWindowTest, ALanguageSwitchKeepsTheWindowOpenWithItsFilterAndChoice)
{
    Read(ControllerReply());
    WriteAcknowledged();
    Read(OtherAircraft());
    Open();
    EXPECT_EQ(Joined(UiTestLayoutFaults(HISTORY_PANEL)), "");
    // With aircraft 1 alone, row 0 is the write and row 1 its read; the read of the other aircraft
    // is filtered out.
    ASSERT_EQ(UiTestChooseItem(HISTORY_ENTRIES_PAGE, HISTORY_AIRCRAFT_FILTER, 2), 0);  // aircraft 1
    Choose({1});  // its read
    // HISTORY_PANEL is a variable and not a constant: the switch builds the window anew under
    // another handle. Keeping the old one proves that the window was rebuilt, so the filter and
    // the choice below were carried over.
    const int before = HISTORY_PANEL;

    SwitchLanguage(LANGUAGE_CHINESE);
    EXPECT_NE(HISTORY_PANEL, before);
    EXPECT_TRUE(UiTestPanelVisible(HISTORY_PANEL));
    EXPECT_EQ(UiTestPanelTexts(HISTORY_PANEL)[0], "参数历史记录");
    EXPECT_EQ(UiTestTableColumns(HISTORY_ENTRIES_PAGE, HISTORY_LIST),
              (std::vector<std::string>{"时间", "类型", "飞行器", "标签", "不同项"}));
    EXPECT_EQ(ListWithoutTime(), (Rows{{"写入", AIRCRAFT_1, "", "0"}, {"读取", AIRCRAFT_1, "", "—"}}));
    EXPECT_EQ(UiTestShownText(HISTORY_ENTRIES_PAGE, HISTORY_AIRCRAFT_FILTER), AIRCRAFT_1);
    EXPECT_EQ(Chosen(), std::vector<int>{1});
    EXPECT_EQ(ValueRow("低电压报警")[1], "14.90 V");
    EXPECT_EQ(CaptionKind(), "读取");
    // The layout is checked again because the texts have other lengths in each language.
    EXPECT_EQ(Joined(UiTestLayoutFaults(HISTORY_PANEL)), "");

    // Closed with Escape, it stays closed through the next switch.
    ASSERT_EQ(UiTestPressKey(HISTORY_ENTRIES_PAGE, HISTORY_LIST, "Escape"), 0);
    EXPECT_FALSE(UiTestPanelVisible(HISTORY_PANEL));
    SwitchLanguage(LANGUAGE_ENGLISH);
    EXPECT_FALSE(UiTestPanelVisible(HISTORY_PANEL));
    Open();
    EXPECT_EQ(ListWithoutTime().size(), 2u);  // the filter outlives both switches
    // The choice also survives closing with Escape, a switch made while closed, and opening again.
    EXPECT_EQ(Chosen(), std::vector<int>{1});
}

TEST_F(HistoryWindowTest, TabReachesEveryControlAndEnterOnTheListDoesNothing)
{
    Read(ControllerReply());
    Enter(GAIN_GPS, "3");
    Read(ControllerReply());  // the edit went into the history: two reads and the edit
    Open();
    // One entry has to be chosen before the walk: without it the six buttons that act on an entry
    // are dimmed, and the set below expects them.
    Choose({0});
    std::vector<std::string> walk = UiTestTabWalk(HISTORY_PANEL);
    // The comparison uses sets and ignores order and repeats. Removing neighbouring repeats only
    // shortens the walk printed when it fails.
    walk.erase(std::unique(walk.begin(), walk.end()), walk.end());
    EXPECT_EQ(std::set<std::string>(walk.begin(), walk.end()),
              (std::set<std::string>{"HISTORY_TABS", "HISTORY_AIRCRAFT_FILTER", "HISTORY_KIND_FILTER",
                                     "HISTORY_LIST", "HISTORY_VALUES", "HISTORY_LOAD_BUTTON",
                                     "HISTORY_SAVE_FILE_BUTTON", "HISTORY_SAVE_TEXT_BUTTON",
                                     "HISTORY_LOAD_TEXT_BUTTON", "HISTORY_LABEL_BUTTON",
                                     "HISTORY_DELETE_BUTTON", "HISTORY_NAME_BUTTON",
                                     "HISTORY_CLOSE_BUTTON"}))
        << Joined(walk);

    // The arrow keys choose in the list; Enter there acts on nothing.
    ASSERT_EQ(UiTestPressKey(HISTORY_ENTRIES_PAGE, HISTORY_LIST, "Down"), 0);
    // Down moves the choice from the newest read to the entry below it, the edit that the second
    // read would otherwise have replaced.
    EXPECT_EQ(Chosen(), std::vector<int>{1});
    EXPECT_EQ(CaptionKind(), "Unwritten edits");
    // Pages, reports and entries are recorded before Enter, so a load, a write or a new entry set
    // off by it would each show.
    const std::vector<double> pages = PageState();
    const size_t reports = SimWrittenReports().size(), entries = ListHistoryEntries().size();
    UiTestClearPopups();
    ASSERT_EQ(UiTestPressKey(HISTORY_ENTRIES_PAGE, HISTORY_LIST, "Enter"), 0);
    EXPECT_TRUE(UiTestPanelVisible(HISTORY_PANEL));
    EXPECT_EQ(PageState(), pages);
    EXPECT_EQ(SimWrittenReports().size(), reports);
    EXPECT_EQ(ListHistoryEntries().size(), entries);
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(Chosen(), std::vector<int>{1});
    // A button with the focus takes Enter itself; Escape closes the window.
    UiTestAnswerNextConfirm(0);
    // The single popup is the delete question, which proves that Enter pressed the button. It is
    // answered No, and the window stays open.
    ASSERT_EQ(UiTestPressKey(HISTORY_ENTRIES_PAGE, HISTORY_DELETE_BUTTON, "Enter"), 0);
    EXPECT_EQ(UiTestPopups().size(), 1u);
    EXPECT_TRUE(UiTestPanelVisible(HISTORY_PANEL));
    ASSERT_EQ(UiTestPressKey(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, "Escape"), 0);
    EXPECT_FALSE(UiTestPanelVisible(HISTORY_PANEL));
}

TEST_F(HistoryWindowTest, ACalibrationDimsNeitherTheHistoryButtonNorTheCancelButton)
{
    std::vector<uint8_t> running(29, 0);
    // 0x04 is bit 2 of this byte; as the upper byte of a 16-bit word that makes bit 8 + 2 = 10.
    running[27] = 0x04;  // statusFlags bit 10: a calibration under way
    running[28] = 129;
    DeliverFrame(1, running);
    // Read and Verify are dimmed, which shows that the running calibration was noticed; without
    // these two checks the next two could pass for no reason.
    EXPECT_EQ(ControlAttribute(MAIN_PANEL, READ_BUTTON, ATTR_DIMMED), 1);
    EXPECT_EQ(ControlAttribute(MAIN_PANEL, VERIFY_BUTTON, ATTR_DIMMED), 1);
    EXPECT_EQ(ControlAttribute(MAIN_PANEL, HISTORY_BUTTON, ATTR_DIMMED), 0);
    EXPECT_EQ(ControlAttribute(MAIN_PANEL, PENDING_CANCEL_BUTTON, ATTR_DIMMED), 0);
    Open();
    // The window opens during a calibration as well, and loading a text is still available with no
    // entry chosen.
    EXPECT_EQ(Dimmed(HISTORY_LOAD_TEXT_BUTTON), 0);
}

}  // namespace
