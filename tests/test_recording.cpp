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
#include "sim/sim.h"
#include "tests/monitor_clock.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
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
        UiTestAnswerNextFileDialog(path);
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0);
    }
    static void StopWithTheSwitch() { ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0); }
    static int Switch() { return ControlInt(MONITOR_PAGE, MONITOR_RECORD_SWITCH); }
    std::string dir;
};

TEST_F(RecordingTest, EveryFrameIsOneLineOfShownValuesStatusFlagsAndRawFields)
{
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
    EXPECT_EQ(Text(path),
              std::string(ENGLISH_HEADER) +
                  "10,9.2,0.0,0.0,0.0,-10.0,0.0,0.0,0.0,0.00,0,50,0,0,0,0,0,0,0,Center,1,"
                  "92,0,0,0,100,0,0,0,0,0,50,0,0,0,0,0,0,0,1,4\n"
                  "35,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,-1.50,-128,0,0,0,0,0,0,0,0,Locked！,4096,"
                  "0,0,0,0,0,0,0,0,-150,-128,0,0,0,0,0,0,0,0,4096,200\n");
    EXPECT_TRUE(UiTestPopups().empty());
}

TEST_F(RecordingTest, TheSwitchCountsTimeAndFramesAndTheFileFillsAFewTimesASecond)
{
    const std::string path = dir + "/flight.csv";
    RecordInto(path);
    FrameAt(10, RealTime({{0, 1}}));
    FrameAt(10, RealTime({{0, 2}}));
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    EXPECT_EQ(ReadBytes(path).size(), 0u) << "nothing written 20 ms in";
    now += RECORD_FLUSH_MS;
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    const std::string written = Text(path);
    EXPECT_EQ(written.substr(0, sizeof ENGLISH_HEADER - 1), ENGLISH_HEADER);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3);
    now += 65000;
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_RECORD_STATUS), "1:05 · 2 frames");
}

TEST_F(RecordingTest, ChineseRecordingsHaveChineseCaptionsAndTheSameKeys)
{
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
    EXPECT_EQ(text.rfind("时间（毫秒） [time_ms],读数 1 [readout1],", 0), 0u) << text;
    EXPECT_NE(text.find(",等级指示 [level],状态 [status],标志 [flags],原始读数 1 [raw_readout1],"),
              std::string::npos);
    EXPECT_NE(text.find("\n5,0.0,"), std::string::npos);
    EXPECT_NE(text.find(",行程校准...,0,"), std::string::npos);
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
        if (Com.connected != (c.connected ? 1 : 0))
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        UiTestClearPopups();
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
    EXPECT_FALSE(FileExists("/tmp/never.csv"));
}

TEST_F(RecordingTest, AFileThatStopsGrowingEndsTheRecordingAndKeepsWhatReachedIt)
{
    // The file may grow only to the header and ten bytes more, as on a disk
    // that fills up during the recording.
    const std::string path = dir + "/flight.csv";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited = {rlim_t(sizeof ENGLISH_HEADER - 1 + 10), saved.rlim_max};
    RecordInto(path);
    ASSERT_EQ(Switch(), 1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    FrameAt(10, RealTime({{0, 1}}));
    now += RECORD_FLUSH_MS;
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ExpectOnePopup("Message",
                   "Recording stopped: the file cannot be written (disk full or folder gone). "
                   "The data written so far is kept！");
    EXPECT_EQ(Switch(), 0);
    EXPECT_EQ(Recording.file, -1);
    UiTestFlush();
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_RECORD_STATUS), "");
    EXPECT_EQ(Text(path), std::string(ENGLISH_HEADER) + "10,0.1,0.0");
    // The stream goes on unrecorded.
    UiTestClearPopups();
    FrameAt(10, RealTime({{0, 2}}));
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(Com.connected, 1);
    EXPECT_EQ(Text(path), std::string(ENGLISH_HEADER) + "10,0.1,0.0");
}

TEST_F(RecordingTest, UnpluggingEndsTheRecordingWithEveryFrameInTheFile)
{
    const std::string path = dir + "/flight.csv";
    RecordInto(path);
    FrameAt(10, RealTime({{0, 1}}));
    FrameAt(10, RealTime({{0, 2}}));
    SimUnplug();
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
    ASSERT_EQ(Com.connected, 0);
    EXPECT_EQ(Switch(), 0);
    EXPECT_EQ(Recording.file, -1);
    ExpectOnePopup("Message", "Controller disconnected！");
    const std::string text = Text(path);
    EXPECT_EQ(text.substr(sizeof ENGLISH_HEADER - 1, 4), "10,0");
    EXPECT_NE(text.find("\n20,0.2,"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// The page after the last frame, as the operator reads it.
std::vector<std::string> PageShown()
{
    std::vector<std::string> shown;
    for (int control = MONITOR_READOUT_1; control <= MONITOR_DOUBLED_4; control++)
        shown.push_back(UiTestShownText(MONITOR_PAGE, control));
    shown.push_back(UiTestShownText(MONITOR_PAGE, MONITOR_CALIB_STATUS));
    return shown;
}

TEST_F(RecordingTest, AReplayWithTheReverseBoxesCheckedBringsBackTheSamePage)
{
    SetConnected(false);
    PlotClock = savedClock;  // the recording's own pace
    SimUseController();
    SimSetStreamRate(200);
    SetConnected(true);
    for (int box = MONITOR_REVERSE_1; box <= MONITOR_REVERSE_4; box++)
        UiTestClick(MONITOR_PAGE, box);
    const std::string path = dir + "/reversed.csv";
    RecordInto(path);
    ASSERT_TRUE(UiTestRunUntil([] { return Recording.frames >= 40; }, 10000));
    StopWithTheSwitch();
    UiTestFlush();
    const std::vector<std::string> recordedPage = PageShown();
    const uint64_t recorded = Recording.frames;
    SetConnected(false);

    std::vector<RecordedFrame> frames;
    std::string error;
    ASSERT_EQ(ReadRecording(path.c_str(), &frames, &error), 1) << error;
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
    ASSERT_NE(PageShown(), recordedPage);
    SimSetStreamRate(0);
    SimSetReplay(replay);
    const uint64_t lostBefore = SimStreamCount().framesLost;
    SetConnected(true);
    ASSERT_TRUE(UiTestRunUntil(
        [&] { return SimReplayPosition() == replay.size() && LinkStats.acceptedTotal == replay.size(); },
        10000));
    EXPECT_EQ(SimStreamCount().framesLost, lostBefore);
    UiTestFlush();
    EXPECT_EQ(PageShown(), recordedPage);
    for (int box = MONITOR_REVERSE_1; box <= MONITOR_REVERSE_4; box++)
        EXPECT_EQ(ControlInt(MONITOR_PAGE, box), 1);
}

TEST(ReadRecording, RefusesWhatIsNoRecordingWithOneLineOfReason)
{
    StartRuntime();
    const std::string dir = ScratchDir("recording-read");
    std::string header = ENGLISH_HEADER;
    header.pop_back();
    std::vector<std::string> goodCells = {"0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0",
                                          "0.0", "0.00", "0", "0", "0", "0", "0", "0", "0",
                                          "0", "0", "NoCalib", "0"};
    for (const char *raw : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "-10", "11", "12", "13",
                            "14", "15", "16", "17", "18", "19", "20"})
        goodCells.push_back(raw);
    // The good line with cell `index` replaced (or cut there, for "").
    auto with = [&](size_t index, const char *cell) {
        std::string joined;
        for (size_t i = 0; i < goodCells.size(); i++) {
            if (i == index && *cell == '\0')
                break;
            joined += (i > 0 ? "," : "") + (i == index ? std::string(cell) : goodCells[i]);
        }
        return joined;
    };
    const std::string good = with(size_t(-1), "");
    auto line = [&](const std::string &cells) { return header + "\n" + cells + "\n"; };
    const struct {
        const char *what;
        std::string content;  // nullptr-like: "-" for no file at all
        std::string error;    // after the path
    } cases[] = {
        {"missing", "-", "cannot open the recording "},
        {"a folder", "/", ": not a regular file"},
        {"empty", "", ": empty, not a recording"},
        {"settings file", std::string(272, '\0'), ": not a recording (no time_ms column)"},
        {"no raw flags", "time_ms,raw_readout1\n0,1\n", ": not a recording (no raw_readout2 column)"},
        {"header only", header + "\n", ": no frames recorded"},
        {"stick out of range", line(with(30, "128")), " line 2: bad raw_stick1"},
        {"flags out of range", line(with(39, "65536")), " line 2: bad raw_flags"},
        {"letters", line(with(0, "x")), " line 2: bad time_ms"},
        {"time falls", header + "\n" + with(0, "5") + "\n" + good + "\n", " line 3: bad time_ms"},
        {"short line", line(with(25, "")), " line 2: bad raw_readout5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/" + c.what + ".csv";
        if (c.content == "/")
            std::filesystem::create_directories(path);
        else if (c.content != "-")
            WriteBytes(path, std::vector<uint8_t>(c.content.begin(), c.content.end()));
        std::vector<RecordedFrame> frames(3);
        std::string error;
        EXPECT_EQ(ReadRecording(path.c_str(), &frames, &error), 0);
        EXPECT_TRUE(frames.empty());
        const std::string expected =
            c.content == "-" ? c.error + path : path + c.error;
        EXPECT_EQ(error, expected);
    }
    // A good line gives the payload bytes back, little-endian, in place.
    const std::string path = dir + "/good.csv";
    const std::string content = "\xEF\xBB\xBF" + line(good) + "\r\n";
    WriteBytes(path, std::vector<uint8_t>(content.begin(), content.end()));
    std::vector<RecordedFrame> frames;
    std::string error;
    ASSERT_EQ(ReadRecording(path.c_str(), &frames, &error), 1) << error;
    ASSERT_EQ(frames.size(), 1u);
    const uint8_t expected[29] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 9, 0, 0xF6, 11, 12,
                                  13, 14, 15, 16, 17, 18, 19, 0, 20};
    EXPECT_EQ(std::vector<uint8_t>(frames[0].payload, frames[0].payload + 29),
              std::vector<uint8_t>(expected, expected + 29));
}

}  // namespace
