// Flight-data recording from the monitor page, and reading a recording
// back for the demo's replay: the file's bytes, the switch, the failures,
// and a replay that brings back the page that was recorded.
#include "app/panelset.h"
#include "link/state.h"
#include "files/settings_file.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/receive.h"
#include "monitor/plot.h"
#include "monitor/recording.h"
#include "monitor/replay.h"
#include "sim/sim.h"
#include "tests/monitor_clock.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string Text(const std::string &path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The columns are the time, 18 shown values, the status text and the flags, then 20 raw fields: 41
// in all. The key in brackets follows the caption. The array ends in a newline and a null, so its
// length in the file is sizeof minus 1.
const char ENGLISH_HEADER[] =
    "Time (ms) [time_ms],Readout 1 [readout1],Readout 2 [readout2],Readout 3 [readout3],"
    "Readout 4 [readout4],Readout 5 [readout5],Readout 6 [readout6],Readout 7 [readout7],"
    "Readout 8 [readout8],Readout 9 [readout9],Stick 1 [stick1],Stick 2 [stick2],"
    "Stick 3 [stick3],Stick 4 [stick4],Value 1 [value1],Value 2 [value2],Value 3 [value3],"
    "Value 4 [value4],Level [level],Status [status],Flags [flags],"
    "Raw readout 1 [raw_readout1],Raw readout 2 [raw_readout2],Raw readout 3 [raw_readout3],"
    "Raw readout 4 [raw_readout4],Raw readout 5 [raw_readout5],Raw readout 6 [raw_readout6],"
    "Raw readout 7 [raw_readout7],Raw readout 8 [raw_readout8],Raw readout 9 [raw_readout9],"
    "Raw stick 1 [raw_stick1],Raw stick 2 [raw_stick2],Raw stick 3 [raw_stick3],"
    "Raw stick 4 [raw_stick4],Raw value 1 [raw_value1],Raw value 2 [raw_value2],"
    "Raw value 3 [raw_value3],Raw value 4 [raw_value4],Raw level [raw_level],"
    "Raw flags [raw_flags],Raw calibration status [raw_calib]\n";

class RecordingTest : public MonitorClockTest {
protected:
    void SetUp() override
    {
        dir = ScratchDir("recording");
        MonitorClockTest::SetUp();
    }
    // The pilot turns the record switch on and picks `path` in the dialog.
    static void RecordInto(const std::string &path)
    {
        // The answer has to be queued before the click, because the dialog opens and is answered
        // inside it.
        UiTestAnswerNextFileDialog(path);
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0);
    }
    static void StopWithTheSwitch() { ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0); }
    static int Switch() { return ControlInt(MONITOR_PAGE, MONITOR_RECORD_SWITCH); }
    // The recording's next write: at the timer's tick once it is due, or as
    // the pilot switches off.
    static void NextWrite(bool bySwitch)
    {
        // The clock stays where it is on this branch, so what gets written comes from the stop
        // itself and not from a timer that has become due.
        if (bySwitch) {
            UiTestFlush();
            StopWithTheSwitch();
        } else {
            // The clock moves by exactly one flush interval, the least that makes the write due.
            // The tick must then find the plot timer running.
            now += RECORD_FLUSH_MS;
            ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
        }
    }
    // The recording stopped with the message for a file it cannot write:
    // the switch off, nothing beside it.
    static void ExpectStoppedAsUnwritable()
    {
        // This expects a single popup, so callers clear earlier ones before the write that is to
        // fail.
        ExpectOnePopup("Message",
                       "Recording stopped: the file cannot be written (disk full or folder gone). "
                       "The data written so far is kept！");
        EXPECT_EQ(Switch(), 0);
        // -1 is the descriptor's value while no recording is open.
        EXPECT_EQ(Recording.file, -1);
        UiTestFlush();
        EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_RECORD_STATUS), "");
    }
    std::string dir;
};

TEST_F(RecordingTest, EveryFrameIsOneLineOfShownValuesStatusFlagsAndRawFields)
{
    // The second stick is shown negated while its box is clear and as sent while it is checked.
    // That is why raw 50 appears as 50 here, whereas -127 appears as 127 in the next test.
    UiTestClick(MONITOR_PAGE, MONITOR_REVERSE_2);
    const std::string path = dir + "/flight.csv";
    RecordInto(path);
    EXPECT_EQ(Switch(), 1);
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    const UiTestFileDialog &dialog = UiTestFileDialogs()[0];
    EXPECT_EQ(dialog.directory, SettingsStartDirectory());
    EXPECT_TRUE(std::regex_match(dialog.fileSpec, std::regex(R"(flight-\d{8}-\d{6}\.csv)")))
        << dialog.fileSpec;
    EXPECT_EQ(dialog.filter, "*.csv");
    EXPECT_EQ(dialog.title, "Record flight data");
    EXPECT_EQ(dialog.buttonLabel, VAL_SAVE_BUTTON);

    // readout1 92, readout5 100 (shown negated), stick2 50 with its box
    // checked, flag bit 0, status 4
    FrameAt(10, RealTime({{0, 92}, {8, 100}, {18, 50}, {26, 0x01}, {28, 4}}));
    // readout9 -150, stick1 -128, locked with a status of no text
    FrameAt(25, RealTime({{15, 0x6A}, {16, 0xFF}, {17, 0x80}, {27, 0x10}, {28, 200}}));
    // (the locked text's full-width mark arrives as UTF-8)
    StopWithTheSwitch();
    EXPECT_EQ(Switch(), 0);
    UiTestFlush();
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_RECORD_STATUS), "");
    // FrameAt takes the milliseconds since the frame before, so the second line's time is 10 + 25
    // = 35. Fields are little-endian: 0x6A, 0xFF is -150, shown in hundredths as -1.50, and 0x10
    // in the upper flag byte is 4096. Status 200 is kept as a raw number although the page shows
    // the locked text.
    EXPECT_EQ(Text(path),
              std::string(ENGLISH_HEADER) +
                  "10,9.2,0.0,0.0,0.0,-10.0,0.0,0.0,0.0,0.00,0,50,0,0,0,0,0,0,0,Center,1,"
                  "92,0,0,0,100,0,0,0,0,0,50,0,0,0,0,0,0,0,1,4\n"
                  "35,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,-1.50,-128,0,0,0,0,0,0,0,0,Locked！,4096,"
                  "0,0,0,0,0,0,0,0,-150,-128,0,0,0,0,0,0,0,0,4096,200\n");
    EXPECT_TRUE(UiTestPopups().empty());
}

TEST_F(RecordingTest, EveryFieldHasItsColumnsAndTheReplayGivesBackTheFrame)
{
    const std::string path = dir + "/flight.csv";
    RecordInto(path);
    // every field apart, at its extremes where it has them; the reverse
    // boxes clear
    const Payload payload = {
        0xFF, 0x7F, 0x00, 0x80, 0x02, 0x01, 0xFF, 0xFF,  // readout1 to 4
        0xC8, 0x00, 0x38, 0xFF, 0x03, 0x00,              // readout5 to 7
        0xFF, 0x39, 0x30,                                // readout8, readout9
        0x7F, 0x81, 0x05, 0xFB,                          // sticks
        0x7F, 0x80, 0x01, 0xFE,                          // further values
        0x12, 0x03, 0x00, 0x04,                          // level, flags, status
    };
    FrameAt(10, payload);
    StopWithTheSwitch();
    // The shown half differs from the raw half wherever the page converts. Most readouts are
    // tenths, so 32767 gives 3276.7; the fifth and sixth are also negated, so 200 gives -20.0. The
    // ninth is in hundredths, 12345 giving 123.45, and the four further values are doubled, so
    // -128 gives -256.
    EXPECT_EQ(Text(path),
              std::string(ENGLISH_HEADER) +
                  "10,3276.7,-3276.8,25.8,-0.1,-20.0,20.0,0.3,25.5,123.45,127,127,5,-5,"
                  "254,-256,2,-4,18,Center,3,"
                  "32767,-32768,258,-1,200,-200,3,255,12345,127,-127,5,-5,127,-128,1,-2,18,3,4\n");

    std::vector<RecordedFrame> frames;
    std::string error, note;
    ASSERT_EQ(ReadRecording(path.c_str(), &frames, &error, &note), 1) << error;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].timeMs, 10);
    // The shown cells are scaled and partly negated, so getting all 29 bytes back depends on the
    // raw columns being written without conversion.
    EXPECT_EQ(Payload(frames[0].payload, frames[0].payload + RECORD_PAYLOAD_LENGTH), payload);
}

TEST_F(RecordingTest, TheSwitchCountsTimeAndFramesAndTheFileFillsAFewTimesASecond)
{
    const std::string path = dir + "/flight.csv";
    RecordInto(path);
    FrameAt(10, RealTime({{0, 1}}));
    FrameAt(10, RealTime({{0, 2}}));
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    // Frames are gathered in memory until the flush interval is over. Even the header is not in
    // the file yet.
    EXPECT_EQ(ReadBytes(path).size(), 0u) << "nothing written 20 ms in";
    now += RECORD_FLUSH_MS;
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    const std::string written = Text(path);
    EXPECT_EQ(written.substr(0, sizeof ENGLISH_HEADER - 1), ENGLISH_HEADER);
    // Three newlines are the header and the two frames.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3);
    now += 65000;
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    // The clock now stands at 20 ms plus one flush interval plus 65 s. The text shows whole
    // seconds, so RECORD_FLUSH_MS has to stay well below a second for this to read 1:05.
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_RECORD_STATUS), "1:05 · 2 frames");
}

TEST_F(RecordingTest, ChineseRecordingsHaveChineseCaptionsAndTheSameKeys)
{
    // The fixture has already started the program in English, so it is disconnected and started
    // again for the other language.
    Disconnect(MAIN_PANEL);
    Start(LANGUAGE_CHINESE);
    const std::string path = dir + "/飞行.csv";
    RecordInto(path);
    EXPECT_EQ(UiTestFileDialogs().at(0).title, "记录飞行数据");
    FrameAt(5, RealTime({{28, 0x83}}));
    now += 61000;
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_RECORD_STATUS), "1:01 · 1 帧");
    StopWithTheSwitch();
    const std::string text = Text(path);
    // Searching backwards from position 0 can match only at the start of the text, so this checks
    // what the file begins with. The captions are translated while the keys in brackets stay as
    // they are in English.
    EXPECT_EQ(text.rfind("时间（毫秒） [time_ms],读数 1 [readout1],", 0), 0u) << text;
    EXPECT_NE(text.find(",等级指示 [level],状态 [status],标志 [flags],原始读数 1 [raw_readout1],"),
              std::string::npos);
    EXPECT_NE(text.find("\n5,0.0,"), std::string::npos);
    EXPECT_NE(text.find(",行程校准...,0,"), std::string::npos);
}

TEST_F(RecordingTest, AStatusTextIsQuotedWhereItMustAndCutBeforeACharacter)
{
    // The status display's texts are short and plain; what RecordFrame is
    // handed may not be, and its line must still read back.
    std::string longStatus;
    // 30 characters make 90 bytes. The longest run of whole characters within 63 bytes is 21 of
    // them, which is the cell expected below.
    for (int k = 0; k < 30; k++)
        longStatus += "校";  // three bytes each
    // A cell with a comma or a quote is wrapped in quotes and each quote inside it is doubled, so
    // Range "a,b" becomes "Range ""a,b""". Without that, the comma would push every later column
    // one place along.
    const struct {
        const char *what;
        std::string status;
        std::string cell;
    } cases[] = {
        {"comma and quotes", "Range \"a,b\"", "\"Range \"\"a,b\"\"\""},
        {"over 63 bytes", longStatus, longStatus.substr(0, 21 * 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/" + c.what + ".csv";
        ASSERT_EQ(StartRecording(path.c_str()), 1);
        MonitorShownRecord shown{};
        const uint8_t payload[RECORD_PAYLOAD_LENGTH] = {7};
        // RecordFrame is called directly here, past the receiving code, so the arrival time has to
        // be set by hand.
        RxArrivalMs = PlotClock();  // the frame arrives once recording has begun
        RecordFrame(shown, c.status.c_str(), payload);
        ASSERT_EQ(StopRecording(), 1);
        const std::string text = Text(path);
        // The neighbours pin the cell to its column: the shown level 0 before it, then the flags
        // 0, raw_readout1 7 and raw_readout2 0 after it.
        EXPECT_NE(text.find(",0," + c.cell + ",0,7,0,"), std::string::npos) << text;
        std::vector<RecordedFrame> frames;
        std::string error, note;
        ASSERT_EQ(ReadRecording(path.c_str(), &frames, &error, &note), 1) << error;
        ASSERT_EQ(frames.size(), 1u);
        // Reading 7 from the first raw column shows that the status text did not shift the cells
        // after it.
        EXPECT_EQ(frames[0].payload[0], 7);
    }
}

TEST_F(RecordingTest, RecordingThatCannotStartOrGoOnEndsWithTheSwitchOff)
{
    struct Case {
        const char *what;
        bool connected;
        const char *answer;  // nullptr: the pilot cancels
        const char *message; // "" for none
    } cases[] = {
        {"no link", false, "/tmp/never.csv", "Connect to the controller to record its data！"},
        {"cancelled", true, nullptr, ""},
        {"folder missing", true, "/nonexistent-folder/flight.csv",
         "The recording file cannot be created！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The switch is clicked only when the link is not yet in the state the case needs, since a
        // click would otherwise turn it the wrong way.
        if (Com.connected != (c.connected ? 1 : 0))
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        UiTestClearPopups();
        // The second argument makes the dialog end as cancelled, and the path is then just a
        // filler.
        UiTestAnswerNextFileDialog(c.answer != nullptr ? c.answer : "", c.answer == nullptr);
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0);
        EXPECT_EQ(Switch(), 0);
        EXPECT_EQ(Recording.file, -1);
        if (*c.message != '\0')
            ExpectOnePopup("Message", c.message);
        else
            EXPECT_TRUE(UiTestPopups().empty());
        UiTestClearFileDialogs();
        UiTestFlush();  // the switch shows off again before the next click
    }
    // The first case had an answer waiting, so this shows that recording without a link never got
    // as far as making the file.
    EXPECT_FALSE(FileExists("/tmp/never.csv"));
}


// The line of a frame of zeros but raw_readout1 = `readout1` (0 to 9),
// `timeMs` into the recording.
std::string ZeroFrameLine(int timeMs, int readout1)
{
    // The value is in tenths, so one digit gives both cells: 3 becomes 0.3 shown and 3 raw. With
    // 10 the shown cell would wrongly read 0.10, hence the range.
    return std::to_string(timeMs) + ",0." + std::to_string(readout1) +
           ",0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.00,0,0,0,0,0,0,0,0,0,NoCalib,0," +
           std::to_string(readout1) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
}

TEST_F(RecordingTest, AFullDiskEndsTheRecordingWithWholeLinesOnly)
{
    const std::string header = ENGLISH_HEADER;
    const std::string line1 = ZeroFrameLine(10, 1), line2 = ZeroFrameLine(20, 2);
    // The limits fall inside the header, inside each line and exactly between two lines. A write
    // cut short must leave the file ending at the last whole line, or empty when not even the
    // header fits. With the limit 10 bytes into the second line, for example, those 10 bytes have
    // to go again.
    const struct {
        const char *what;
        size_t diskFullAt;  // bytes the file may grow to
        bool bySwitch;      // noticed as the pilot switches off, not at a flush
        std::string kept;
    } cases[] = {
        {"inside the header", header.size() - 5, false, ""},
        {"inside the first line", header.size() + 10, false, header},
        {"inside the second line", header.size() + line1.size() + 10, false, header + line1},
        {"at a line's end", header.size() + line1.size(), false, header + line1},
        {"inside the second line, at the switch", header.size() + line1.size() + 10, true,
         header + line1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/" + c.what + ".csv";
        RecordInto(path);
        ASSERT_EQ(Switch(), 1);
        UiTestClearPopups();
        {
            // The limit lasts only for this block, covering the frames and the write. Once it is
            // lifted the file could grow again, so the unchanged contents checked further down
            // show that recording has ended, not that the disk is still full.
            const FileSizeLimit diskFull(c.diskFullAt);
            FrameAt(10, RealTime({{0, 1}}));
            FrameAt(10, RealTime({{0, 2}}));
            NextWrite(c.bySwitch);
        }
        ExpectStoppedAsUnwritable();
        EXPECT_EQ(Text(path), c.kept);
        // The stream goes on unrecorded.
        UiTestClearPopups();
        FrameAt(10, RealTime({{0, 3}}));
        // The clock moves far enough for a flush to be due. A recording still running would write
        // here or show another popup.
        now += RECORD_FLUSH_MS;
        UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER);
        EXPECT_TRUE(UiTestPopups().empty());
        // Only the recording ends. The link to the controller stays up.
        EXPECT_EQ(Com.connected, 1);
        EXPECT_EQ(Text(path), c.kept);
    }
}

TEST_F(RecordingTest, AFolderThatVanishesEndsTheRecordingWithTheMessage)
{
    namespace fs = std::filesystem;
    using Vanish = void (*)(const std::string &folder, const std::string &path);
    // Each way of vanishing leaves something different to check afterwards. A moved folder still
    // holds the first flush, a folder made again holds only the other file, and a removed one must
    // stay missing.
    const struct {
        const char *what;
        Vanish vanish;
        bool bySwitch;  // noticed as the pilot switches off, not at a flush
    } cases[] = {
        {"removed, at the flush", [](const std::string &folder, const std::string &) {
             fs::remove_all(folder);
         }, false},
        {"removed, at the switch", [](const std::string &folder, const std::string &) {
             fs::remove_all(folder);
         }, true},
        {"moved away", [](const std::string &folder, const std::string &) {
             fs::rename(folder, folder + "-moved");
         }, false},
        {"made again with another file", [](const std::string &folder, const std::string &path) {
             fs::remove_all(folder);
             fs::create_directories(folder);
             WriteBytes(path, {'o', 't', 'h', 'e', 'r', '\n'});
         }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir + "/" + c.what;
        const std::string path = folder + "/flight.csv";
        fs::create_directories(folder);
        RecordInto(path);
        FrameAt(10, RealTime({{0, 1}}));
        now += RECORD_FLUSH_MS;
        ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
        const std::string firstFlush = Text(path);
        // One frame is on disk before the folder goes, so the moved file has known contents to be
        // compared with later.
        ASSERT_EQ(firstFlush, std::string(ENGLISH_HEADER) + ZeroFrameLine(10, 1));
        UiTestClearPopups();

        // On Linux an open file can still be written after it is deleted or moved, so the write
        // itself would not fail. The recording has to notice that its path no longer leads to the
        // file it opened.
        c.vanish(folder, path);
        FrameAt(10, RealTime({{0, 2}}));
        // Taking a frame only adds it to what waits for the next write, so the loss stays
        // unnoticed until then.
        EXPECT_TRUE(UiTestPopups().empty()) << "noticed only where the file is written";
        NextWrite(c.bySwitch);
        ExpectStoppedAsUnwritable();
        // Nothing is written after the file left its path, to it or to
        // whatever the path names now.
        if (FileExists(folder + "-moved/flight.csv"))
            EXPECT_EQ(Text(folder + "-moved/flight.csv"), firstFlush);
        else if (FileExists(path))
            EXPECT_EQ(Text(path), "other\n");
        else
            EXPECT_FALSE(fs::exists(folder)) << "the folder is not made again";
        UiTestClearPopups();
        FrameAt(10, RealTime({{0, 3}}));
        EXPECT_TRUE(UiTestPopups().empty());
    }
}

TEST_F(RecordingTest, UnpluggingEndsTheRecordingWithEveryFrameInTheFile)
{
    const std::string path = dir + "/flight.csv";
    RecordInto(path);
    FrameAt(10, RealTime({{0, 1}}));
    FrameAt(10, RealTime({{0, 2}}));
    SimUnplug();
    // The receive timer's tick is what discovers the unplug. It disconnects, and that ends the
    // recording.
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
    ASSERT_EQ(Com.connected, 0);
    EXPECT_EQ(Switch(), 0);
    EXPECT_EQ(Recording.file, -1);
    // The pilot sees the disconnection only, with no second message about the recording.
    ExpectOnePopup("Message", "Controller disconnected！");
    // Just 20 ms have passed and no plot tick has run, so both frames were still in memory. They
    // are in the file because ending the recording writes them out.
    const std::string text = Text(path);
    EXPECT_EQ(text.substr(sizeof ENGLISH_HEADER - 1, 4), "10,0");
    EXPECT_NE(text.find("\n20,0.2,"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// The page after the last frame, as the operator reads it.
std::vector<std::string> PageShown()
{
    std::vector<std::string> shown;
    // The loop relies on the controls from the first readout to the last doubled value having
    // consecutive numbers. It takes their text, so scaling, sign and format are all compared.
    for (int control = MONITOR_READOUT_1; control <= MONITOR_DOUBLED_4; control++)
        shown.push_back(UiTestShownText(MONITOR_PAGE, control));
    shown.push_back(UiTestShownText(MONITOR_PAGE, MONITOR_CALIB_STATUS));
    return shown;
}

TEST_F(RecordingTest, AReplayWithTheReverseBoxesCheckedBringsBackTheSamePage)
{
    SetConnected(false);
    // The fixture's clock moves only when a test moves it. The simulated stream needs one that
    // runs by itself.
    PlotClock = savedClock;  // the recording's own pace
    SimUseController();
    SimSetStreamRate(200);
    SetConnected(true);
    // The boxes are checked before recording, so the shown sticks and the raw ones differ in sign
    // from the other tests' pages. A replay fed from the shown columns would not restore this
    // page.
    for (int box = MONITOR_REVERSE_1; box <= MONITOR_REVERSE_4; box++)
        UiTestClick(MONITOR_PAGE, box);
    const std::string path = dir + "/reversed.csv";
    RecordInto(path);
    // At least 40 frames are needed because the last 40 are replayed. With fewer, the unsigned
    // subtraction that finds the first of them would wrap around.
    ASSERT_TRUE(UiTestRunUntil([] { return Recording.frames >= 40; }, 10000));
    StopWithTheSwitch();
    UiTestFlush();
    const std::vector<std::string> recordedPage = PageShown();
    const uint64_t recorded = Recording.frames;
    SetConnected(false);

    std::vector<RecordedFrame> frames;
    std::string error, note;
    ASSERT_EQ(ReadRecording(path.c_str(), &frames, &error, &note), 1) << error;
    EXPECT_EQ(note, "");
    ASSERT_EQ(frames.size(), recorded);
    // The recording's last 40 frames, which end on the recorded page: fewer
    // than the host's input buffer holds, so however long a busy machine
    // keeps the window from reading, none of them can be lost on the way.
    constexpr size_t REPLAYED = 40;
    static_assert(REPLAYED < SIM_RING_CAPACITY);
    const size_t first = frames.size() - REPLAYED;
    std::vector<SimReplayFrame> replay(frames.size() - first);
    for (size_t k = 0; k < replay.size(); k++) {
        replay[k].timeMs = frames[first + k].timeMs;
        std::memcpy(replay[k].payload, frames[first + k].payload, 29);
    }
    // The page forgets what it showed, so only the replay can bring it back.
    for (int control = MONITOR_READOUT_1; control <= MONITOR_READOUT_9; control++)
        SetCtrlVal(MONITOR_PAGE, control, 999.0);
    for (int control = MONITOR_STICK_1; control <= MONITOR_DOUBLED_4; control++)
        SetCtrlVal(MONITOR_PAGE, control, 999);
    SetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_STATUS, "-");
    UiTestFlush();
    // Without this check, a replay that changed nothing could still pass on what the page showed
    // before.
    ASSERT_NE(PageShown(), recordedPage);
    // The generated stream is turned off, so the frames counted below are the replay's alone.
    SimSetStreamRate(0);
    SimSetReplay(replay);
    const uint64_t lostBefore = SimStreamCount().framesLost;
    SetConnected(true);
    // Both counts are needed: the first says that the simulator has sent every frame, the second
    // that the link has accepted them all. Waiting for the first alone could compare the page too
    // early.
    ASSERT_TRUE(UiTestRunUntil(
        [&] { return SimReplayPosition() == replay.size() && LinkStats.acceptedTotal == replay.size(); },
        10000));
    EXPECT_EQ(SimStreamCount().framesLost, lostBefore);
    UiTestFlush();
    EXPECT_EQ(PageShown(), recordedPage);
    // The boxes kept their state through the disconnection and the replay, so the page was
    // restored under the same settings it was recorded with.
    for (int box = MONITOR_REVERSE_1; box <= MONITOR_REVERSE_4; box++)
        EXPECT_EQ(ControlInt(MONITOR_PAGE, box), 1);
}

// A recording read back in one call: what ReadRecording returns and says.
struct ReadBack {
    int result;
    std::vector<RecordedFrame> frames;
    std::string error, note;
};
ReadBack ReadBackFile(const std::string &path)
{
    // The outputs start out filled with a result of -1, three frames and old texts. A call that
    // leaves any of them untouched, whether it succeeds or refuses, then shows up in the checks.
    ReadBack back{-1, std::vector<RecordedFrame>(3), "old", "old"};
    back.result = ReadRecording(path.c_str(), &back.frames, &back.error, &back.note);
    return back;
}

class ReadRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        dir = ScratchDir("recording-read");
        header = ENGLISH_HEADER;
        // The newline is taken off so that tests can also build a file that ends right after the
        // header.
        header.pop_back();
        // The 20 raw cells all differ, so a value read from the wrong column changes the payload.
        // The -10 is raw_stick1 and comes back as the byte 0xF6.
        for (const char *raw : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "-10", "11", "12",
                                "13", "14", "15", "16", "17", "18", "19", "20"})
            goodCells.push_back(raw);
        // No cell has the index size_t(-1), so nothing is replaced and the line is joined as it
        // stands.
        good = With(size_t(-1), "");
    }
    // The good line with cell `index` replaced (or cut there, for "").
    std::string With(size_t index, const char *cell) const
    {
        std::string joined;
        for (size_t i = 0; i < goodCells.size(); i++) {
            // An empty cell means the line ends before this index, without a trailing comma.
            // With(25, "") keeps cells 0 to 24, so raw_readout5 is the first column missing.
            if (i == index && *cell == '\0')
                break;
            joined += (i > 0 ? "," : "") + (i == index ? std::string(cell) : goodCells[i]);
        }
        return joined;
    }
    std::string Line(const std::string &cells) const { return header + "\n" + cells + "\n"; }
    std::string Put(const std::string &name, const std::string &content) const
    {
        const std::string path = dir + "/" + name + ".csv";
        // The content goes through a byte vector by its length, so null bytes, as in the settings
        // file case, are written too.
        WriteBytes(path, std::vector<uint8_t>(content.begin(), content.end()));
        return path;
    }

    std::string dir, header, good;
    // The shown cells are all zero while the raw ones added in SetUp are not. Only a reader that
    // uses the raw columns can arrive at goodPayload.
    std::vector<std::string> goodCells = {"0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0",
                                          "0.0", "0.00", "0", "0", "0", "0", "0", "0", "0",
                                          "0", "0", "NoCalib", "0"};
    // The payload of the good line, little-endian, each field in place.
    const std::vector<uint8_t> goodPayload = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8,
                                              9, 0, 0xF6, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                              0, 20};
};

std::vector<uint8_t> PayloadOf(const RecordedFrame &frame)
{
    return std::vector<uint8_t>(frame.payload, frame.payload + sizeof frame.payload);
}

TEST_F(ReadRecordingTest, RefusesWhatIsNoRecordingWithOneLineOfReason)
{
    // A line over the limit is refused as soon as it is met: a few MB make
    // the point as well as a GB would.
    const std::string endless(4 << 20, '0');
    // Unlike the long run of zeros, this line is made of well-formed short cells, so only the
    // line's total length gives a reason to stop.
    std::string endlessCells;
    while (endlessCells.size() < (4u << 20))
        endlessCells += "0,";
    const struct {
        const char *what;
        std::string content;  // "-" for no file at all, "/" for a folder
        std::string error;    // after the path
    } cases[] = {
        {"missing", "-", "cannot open the recording "},
        {"a folder", "/", ": not a regular file"},
        {"empty", "", ": empty, not a recording"},
        {"settings file", std::string(272, '\0'), ": not a recording (no time_ms column)"},
        {"no raw flags", "time_ms,raw_readout1\n0,1\n", ": not a recording (no raw_readout2 column)"},
        {"header only", header + "\n", ": no frames recorded"},
        {"header without its newline", header, ": no frames recorded"},
        {"a cut line alone", header + "\n" + good, ": no frames recorded, the last line (2) is incomplete"},
        {"stick out of range", Line(With(30, "128")), " line 2: bad raw_stick1"},
        {"flags out of range", Line(With(39, "65536")), " line 2: bad raw_flags"},
        {"letters", Line(With(0, "x")), " line 2: bad time_ms"},
        {"time falls", header + "\n" + With(0, "5") + "\n" + good + "\n", " line 3: bad time_ms"},
        {"short line", Line(With(25, "")), " line 2: bad raw_readout5"},
        {"a bad line before a cut one", Line(With(0, "x")) + good, " line 2: bad time_ms"},
        {"endless header", endless, " line 1: longer than 65536 bytes, not a recording"},
        {"endless line of zeros", header + "\n" + good + "\n" + endlessCells,
         " line 3: longer than 65536 bytes, not a recording"},
        {"endless line, then more", header + "\n" + endless + "\n" + good + "\n",
         " line 2: longer than 65536 bytes, not a recording"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/" + c.what + ".csv";
        if (c.content == "/")
            std::filesystem::create_directories(path);
        else if (c.content != "-")
            path = Put(c.what, c.content);
        const ReadBack back = ReadBackFile(path);
        EXPECT_EQ(back.result, 0);
        EXPECT_TRUE(back.frames.empty());
        // The message for a file that cannot be opened ends with the path. All the others begin
        // with it.
        EXPECT_EQ(back.error, c.content == "-" ? c.error + path : path + c.error);
        EXPECT_EQ(back.note, "");
    }
}

TEST_F(ReadRecordingTest, GivesThePayloadBackAndLeavesACutLastLineOutWithANote)
{
    const std::string second = With(0, "20");
    // The status holds a comma inside its quotes, and the case below cuts the line before the
    // closing quote. The end of the file then comes in the middle of a quoted cell.
    const std::string quoted = With(19, "\"Range, running\"");
    // The whole file begins with a UTF-8 byte order mark and has an empty line and Windows line
    // ends, none of which may cost a frame. Empty lines still count in the numbering: after the
    // header, the good line and two empty ones, the cut line is number 5.
    const struct {
        const char *what;
        std::string content;
        size_t frames;
        std::string note;  // after the path, "" for none
    } cases[] = {
        {"whole", "\xEF\xBB\xBF" + Line(good) + "\r\n" + second + "\r\n", 2, ""},
        {"cut inside a cell", Line(good) + second.substr(0, 12), 1,
         ": the last line (3) is incomplete and was left out"},
        // A line counts only with its newline, even when the rest of it
        // would read well.
        {"cut at the newline", Line(good) + second, 1,
         ": the last line (3) is incomplete and was left out"},
        {"cut inside a quoted status", Line(good) + quoted.substr(0, quoted.find(" running")), 1,
         ": the last line (3) is incomplete and was left out"},
        {"cut after empty lines", Line(good) + "\n\n" + second, 1,
         ": the last line (5) is incomplete and was left out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Put(c.what, c.content);
        const ReadBack back = ReadBackFile(path);
        ASSERT_EQ(back.result, 1) << back.error;
        EXPECT_EQ(back.error, "");
        // A cut last line is no error. The call succeeds, error stays empty, and the note alone
        // tells that something was left out.
        EXPECT_EQ(back.note, c.note.empty() ? "" : path + c.note);
        ASSERT_EQ(back.frames.size(), c.frames);
        EXPECT_EQ(back.frames[0].timeMs, 0);
        EXPECT_EQ(PayloadOf(back.frames[0]), goodPayload);
        // Only the whole file has a second frame. Its time of 20 shows that the line after the
        // empty one was read, not the first one twice.
        if (c.frames == 2) {
            EXPECT_EQ(back.frames[1].timeMs, 20);
            EXPECT_EQ(PayloadOf(back.frames[1]), goodPayload);
        }
    }
}

}  // namespace
