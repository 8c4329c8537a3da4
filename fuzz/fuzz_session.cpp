// A whole session at the program: the input is a script of operator and
// controller actions, run against the simulated controller (scripted mode:
// the script plays the controller too), with the program's promises checked
// after every step.
//
// Script: up to MAX_STEPS steps; each is one byte that picks a row of
// ACTIONS (byte % row count), followed by the bytes that row reads for its
// arguments.  Reading past the end of the input gives zeros, so every input
// is a valid script.
//
// After every step (CheckStep):
//   - every output report written since the last step is a well-formed
//     frame: 65 bytes, report id 0, sync, a payload of at most 55 bytes
//     with its checksum and end byte, zero padding, and a command and
//     payload the program sends (requests 2/3/5, calibrations 1/4/6 and 5
//     with its flags, a 38-byte configuration write whose selections are
//     never 0, the restart 00 00);
//   - CalibFlag holds 0 or one of the codes the send timer serves, and a
//     send tick that finds it held sends nothing of it;
//   - CalibCount and MONITOR_CALIB_COUNTDOWN stay within 0 to 30;
//   - every message shown is one of the program's messages, in the
//     language of the panels;
//   - an unplugged controller brings exactly one "lost" message, on the
//     first receive tick after the unplug, which closes the link; none when
//     the operator closed the link first, and never one without an unplug;
//   - a good save stores exactly Para; a good load of a whole file makes
//     Para exactly the file (its selections brought into their 8-bit
//     fields);
//   - the history lists its entries newest first; an entry loaded into the
//     pages (from the history or through its text) makes the pages stand
//     for exactly its settings (a selection of 0 for its default), and two
//     entries compared differ only in settings, never in the controller's
//     values;
//   - the record switch is on exactly while a recording runs; a recording
//     whose folder was taken away ends at the first write after, with the
//     message for a file that cannot be written, and nothing is written
//     to whatever its path names then; that message comes only for a
//     folder taken away or a disk that filled; a recording that ends
//     without it holds its header and one whole line per frame, which the
//     replay reads back frame for frame; one that ends with it holds whole
//     lines only;
//   - no step works for over MAX_STEP_MS (the thread's CPU time, which
//     other processes on a loaded machine do not stretch): a window that
//     stops answering for a second is a finding, whatever the step did;
//   - the chart's axes show at most CHART_MOST_TICK_LABELS tick labels each;
//   - the history window, once brought up to date, lists exactly the
//     entries its filter passes, newest first; its choice is the rows the
//     list shows chosen; one entry chosen shows every page value, two
//     chosen mark every setting whose texts differ and never a
//     controller's value; Load into pages sends nothing.
// A broken promise aborts (a finding), as does any sanitizer report; leaks
// are looked for when the process ends.
//
// To add an action: write a function of the shape `void (Script &)` and
// add its row to ACTIONS.  Appending keeps the meaning of existing corpus
// inputs (a row's number is its byte value).
#include "app/history_window.h"
#include "app/messages.h"
#include "app/panelset.h"
#include "calib/calibration.h"
#include "calib/state.h"
#include "files/history.h"
#include "files/history_actions.h"
#include "files/para.h"
#include "fuzz/fuzz_support.h"
#include "link/byteorder.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "monitor/realtime.h"
#include "monitor/recording.h"
#include "monitor/replay.h"
#include "monitor/series.h"
#include "params/config.h"
#include "params/controller.h"
#include "params/pagevalues.h"
#include "params/unwritten.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <vector>

namespace {

enum {
    MAX_STEPS = 48,
    MAX_LANGUAGE_SWITCHES = 1,
    MAX_STEP_MS = 1000,
    CHART_MOST_TICK_LABELS = 12,
    COMMAND_REQUEST = 0,
    COMMAND_REALTIME = 1,
    COMMAND_SENSOR_1 = 2,
    COMMAND_SENSOR_2 = 3,
    COMMAND_CALIBRATION = 4,
    COMMAND_CONFIG = 5,
    COMMAND_RESET = 6,
    COMMAND_ACK = 15,
    REALTIME_LENGTH = 29,
    SENSOR_1_LENGTH = 31,
    SENSOR_2_LENGTH = 22,
};

// The input, read as a script.
struct Script {
    const uint8_t *data;
    size_t size;
    size_t at;

    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t U16()
    {
        const uint8_t low = Byte();
        return uint16_t(low | Byte() << 8);
    }
    // Up to n bytes of the input (fewer at its end), zero-padded to n.
    std::vector<uint8_t> Bytes(size_t n)
    {
        std::vector<uint8_t> bytes(n, 0);
        const size_t take = std::min(n, size - std::min(at, size));
        if (take > 0)
            std::memcpy(bytes.data(), data + at, take);
        at += take;
        return bytes;
    }
};

// What the checks remember between steps of one input.
struct SessionState {
    size_t reportsChecked;    // SimWrittenReports() already checked
    size_t popupsChecked;     // UiTestPopups() already checked
    int waitingReports;       // queued and not yet read by the program
    bool unplugNotNoticed;    // an open link's controller was pulled and
                              // the program has not closed the link yet
    int languageSwitches;
    uint8_t languageBefore;   // LanguageSetting before the step
    bool lostNoticed;         // this step's receive tick found the
                              // controller gone and closed the link
    std::string lastStep;
    std::string recordingPath;   // the recording running, "" for none
    bool recordingFolderGone;    // its folder was taken away meanwhile
    bool otherFileAtPath;        // and made again with another file there
    bool diskFilledThisStep;     // this step wrote with the disk full
};

SessionState State;

std::string ScratchFile(const char *name)
{
    return FuzzScratchDir() + "/" + name;
}

// CPU time of this thread, in ms.
long ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "rotordesk fuzz: after \"%s\": %s\n", State.lastStep.c_str(), what);
    std::abort();
}

// ---- reachability: what the operator can press at this moment ------------

int ActiveConfigPage()
{
    int page = -1;
    GetActiveTabPage(MAIN_PANEL, CONFIG_TABS, &page);
    return page;
}

bool Shown(int control)
{
    int visible = 0;
    GetCtrlAttribute(MAIN_PANEL, control, ATTR_VISIBLE, &visible);
    return visible == 1;
}

// A control on page `index` of CONFIG_TABS is in reach while that page is
// shown; one on SENSOR_PAGE while the sensor tabs are.
bool ConfigPageInReach(int index)
{
    return Shown(CONFIG_TABS) && ActiveConfigPage() == index;
}

int PageHandle(int index)
{
    switch (index) {
    case MONITOR_PAGE_INDEX: return MONITOR_PAGE;
    case BASIC_PAGE_INDEX: return BASIC_PAGE;
    case GAIN_PAGE_INDEX: return GAIN_PAGE;
    default: return SPARE_PAGE;
    }
}

void ClickOnPage(int index, int control)
{
    if (ConfigPageInReach(index))
        UiTestClick(PageHandle(index), control);
}

// ---- the controller's side -----------------------------------------------

void Queued(int result)
{
    if (result == 1)
        State.waitingReports++;
}

void QueueFrame(uint16_t command, const std::vector<uint8_t> &payload)
{
    Queued(SimQueueFrame(command, payload.data(), uint16_t(payload.size())));
}

void QueueRawReport(Script &s)
{
    const size_t n = 1 + s.Byte() % SIM_REPORT_SIZE;
    const std::vector<uint8_t> bytes = s.Bytes(n);
    Queued(SimQueueReport(bytes.data(), n));
}

// A valid frame of any command and payload length.
void QueueAnyFrame(Script &s)
{
    static const uint16_t COMMANDS[] = {COMMAND_REALTIME, COMMAND_SENSOR_1, COMMAND_SENSOR_2,
                                        COMMAND_CONFIG, COMMAND_ACK, COMMAND_REQUEST, 0xFFFF};
    const uint8_t pick = s.Byte();
    const uint16_t command =
        pick < 7 * 32 ? COMMANDS[pick % 7] : uint16_t(s.U16());
    const size_t n = s.Byte() % (FRAME_MAX_PAYLOAD + 1);
    QueueFrame(command, s.Bytes(n));
}

// The acknowledgement of any code (4, 5, 6 are the ones the program knows).
void QueueAcknowledgement(Script &s)
{
    const uint8_t code = s.Byte();
    QueueFrame(COMMAND_ACK, {uint8_t(code < 192 ? 4 + code % 4 : code), 0});
}

// What the controller answers to the last report the program wrote.
void ControllerAnswers(Script &s)
{
    const auto &written = SimWrittenReports();
    if (written.empty())
        return;
    const std::vector<uint8_t> &report = written.back();
    const uint16_t command = GetU16(report.data() + 3);
    switch (command) {
    case COMMAND_REQUEST:
        if (report[7] == 5)
            QueueFrame(COMMAND_CONFIG, s.Bytes(CONFIG_REPLY_LENGTH));
        else
            QueueFrame(report[7] == 2 ? COMMAND_SENSOR_1 : COMMAND_SENSOR_2,
                       s.Bytes(report[7] == 2 ? SENSOR_1_LENGTH : SENSOR_2_LENGTH));
        break;
    case COMMAND_CALIBRATION:
        QueueFrame(COMMAND_ACK, {4, 0});
        break;
    case COMMAND_CONFIG:
        QueueFrame(COMMAND_ACK, {5, 0});
        break;
    case COMMAND_RESET:
        QueueFrame(COMMAND_ACK, {6, 0});
        break;
    default:
        break;
    }
}

// A real-time record whose flags and calibration status the script picks:
// calibrations starting, running (the stick-range countdown at status 131)
// and ending, the locked controller.
void QueueRealTime(Script &s)
{
    static const uint8_t STATUSES[] = {0, 1, 3, 4, 5, 6, 7, 129, 131, 132, 133, 134, 135};
    std::vector<uint8_t> record = s.Bytes(REALTIME_LENGTH);
    const uint8_t pick = s.Byte();
    uint16_t flags = GetU16(record.data() + 26) & ~(STATUS_CALIB_RUNNING | STATUS_LOCKED);
    if (pick & 1)
        flags |= STATUS_CALIB_RUNNING;
    if (pick & 2)
        flags |= STATUS_LOCKED;
    PutU16(record.data() + 26, flags);
    if ((pick & 4) == 0)
        record[28] = STATUSES[(pick >> 3) % sizeof STATUSES];
    QueueFrame(COMMAND_REALTIME, record);
}

void Unplug(Script &)
{
    if (handle != nullptr && SimIsOpen() && SimControllerPresent())
        State.unplugNotNoticed = true;
    SimUnplug();
    State.waitingReports = 0;  // reports waiting in the host are lost
}

void PlugIn(Script &)
{
    SimSetPresent(true);
}

void TakeAway(Script &)
{
    if (handle == nullptr)
        SimSetPresent(false);
}

// ---- timers --------------------------------------------------------------

// The receive timer's tick waits up to 100 ms for a report that never
// comes in scripted mode, so it runs only when its read has an answer: a
// report is waiting or the controller is gone.
void TickReceive(Script &)
{
    if (handle == nullptr || (State.waitingReports == 0 && !State.unplugNotNoticed &&
                              SimControllerPresent()))
        return;
    const bool lostBefore = State.unplugNotNoticed || !SimControllerPresent();
    const uint64_t readBefore = uint64_t(LinkStats.acceptedTotal) + LinkStats.invalid;
    if (UiTestTick(MAIN_PANEL, RECEIVE_TIMER) == 0)
        return;
    if (handle == nullptr) {
        // The read failed: the link is closed (and the operator told once,
        // which CheckStep sees).
        if (!lostBefore)
            Fail("the link closed with the controller still plugged in");
        State.lostNoticed = true;
        int on = -1, sendEnabled = -1, receiveEnabled = -1;
        GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &on);
        GetCtrlAttribute(MAIN_PANEL, SEND_TIMER, ATTR_ENABLED, &sendEnabled);
        GetCtrlAttribute(MAIN_PANEL, RECEIVE_TIMER, ATTR_ENABLED, &receiveEnabled);
        if (Com.connected != 0 || on != 0 || sendEnabled != 0 || receiveEnabled != 0)
            Fail("a lost controller left the link half open");
        State.unplugNotNoticed = false;
        State.waitingReports = 0;
        return;
    }
    const uint64_t read = uint64_t(LinkStats.acceptedTotal) + LinkStats.invalid - readBefore;
    State.waitingReports = std::max(0, State.waitingReports - int(std::max<uint64_t>(read, 1)));
}

void TickSend(Script &)
{
    // A held command goes out only after Send: a tick that finds one held
    // sends nothing of the slot's (sensor requests may go out).
    const bool held = CalibHeld == 1;
    const size_t before = SimWrittenReports().size();
    UiTestTick(MAIN_PANEL, SEND_TIMER);
    const auto &written = SimWrittenReports();
    for (size_t k = before; held && k < written.size(); ++k) {
        const std::vector<uint8_t> &r = written[k];
        const uint16_t command = r.size() > 7 ? GetU16(&r[3]) : 0;
        if (command == COMMAND_CALIBRATION || command == COMMAND_CONFIG ||
            (command == COMMAND_REQUEST && r.size() > 7 && r[7] == 5))
            Fail("a held command went out without Send");
    }
}

void TickCalibration(Script &)
{
    UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER);
}

// The chart's redraw, and its picture painted as the screen would.
void TickPlot(Script &)
{
    UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER);
    UiTestChartPaintOnce(MONITOR_PAGE, MONITOR_PLOT);
}

// ---- the operator --------------------------------------------------------

// The link closes at the operator's hand: nothing to tell about a pulled
// cable the program never read from.
void LinkClosedByOperator()
{
    if (handle == nullptr) {
        State.unplugNotNoticed = false;
        State.waitingReports = 0;
    }
}

void ToggleConnection(Script &)
{
    const bool wasOpen = handle != nullptr;
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    LinkClosedByOperator();
    if (!wasOpen && handle != nullptr)
        State.waitingReports = 0;  // a new handle starts with an empty buffer
}

void PressRead(Script &) { UiTestClick(MAIN_PANEL, READ_BUTTON); }
void PressVerify(Script &) { UiTestClick(MAIN_PANEL, VERIFY_BUTTON); }
void PressCancelPending(Script &) { UiTestClick(MAIN_PANEL, PENDING_CANCEL_BUTTON); }
void PressSendHeld(Script &) { UiTestClick(MAIN_PANEL, PENDING_SEND_BUTTON); }

// The answer to the program's next question (the factory reset asks first);
// a question with no answer waiting is answered No.
void AnswerQuestion(Script &s) { UiTestAnswerNextConfirm(s.Byte() & 1); }
void PressWrite(Script &) { UiTestClick(MAIN_PANEL, WRITE_BUTTON); }
void PressReset(Script &) { UiTestClick(MAIN_PANEL, RESET_BUTTON); }
void PressFactory(Script &) { UiTestClick(MAIN_PANEL, FACTORY_BUTTON); }

void PressCalibration(Script &s)
{
    static const int BUTTONS[] = {MONITOR_CALIB_COMPASS, MONITOR_CALIB_RANGE,
                                  MONITOR_CALIB_CENTER, MONITOR_CALIB_REVERSE};
    ClickOnPage(MONITOR_PAGE_INDEX, BUTTONS[s.Byte() % 4]);
}

void ToggleReverseBox(Script &s)
{
    ClickOnPage(MONITOR_PAGE_INDEX, MONITOR_REVERSE_1 + s.Byte() % 4);
}

void PressCheckSensor(Script &)
{
    ClickOnPage(SPARE_PAGE_INDEX, CHECK_SENSOR_BUTTON);
}

void PressExitSensor(Script &)
{
    if (Shown(SENSOR_TABS))
        UiTestClick(SENSOR_PAGE, EXIT_SENSOR_BUTTON);
}

void ChangeTab(Script &s)
{
    if (Shown(CONFIG_TABS))
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, s.Byte() % 4);
}

// A switch loads nine panels, 20 to 70 ms under the sanitizers where every
// other step takes well under one, and StartSession switches back: only one
// argument byte in 32 switches, once per input, so that sessions keep
// their pace.
void SwitchLanguage(Script &s)
{
    const uint8_t pick = s.Byte();
    const int index = pick & 1;
    if (pick >= 8 || State.languageSwitches >= MAX_LANGUAGE_SWITCHES)
        return;
    State.languageSwitches++;
    UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT, index);
    LinkClosedByOperator();
}

// One of the sixteen selection buttons of BASIC_PAGE.
void PressSelection(Script &s)
{
    const uint8_t pick = s.Byte() % 16;
    const int button = pick < 8 ? BASIC_AIRFRAME_1 + pick
                       : pick < 12 ? BASIC_RECEIVER_1 + (pick - 8)
                                   : BASIC_FAILSAFE_1 + (pick - 12);
    ClickOnPage(BASIC_PAGE_INDEX, button);
}

void ChooseBatteryType(Script &s)
{
    if (ConfigPageInReach(BASIC_PAGE_INDEX))
        UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, s.Byte() % 6);
}

// A value entered in one of the twelve numerics the write and the save
// read: hundredths of any 16-bit number, or one of the values at the edges.
void EnterValue(Script &s)
{
    struct Numeric {
        int pageIndex;
        int control;
    };
    static const Numeric NUMERICS[] = {
        {BASIC_PAGE_INDEX, BASIC_LOW_VOLTAGE},   {BASIC_PAGE_INDEX, BASIC_LANDING_VOLTAGE},
        {BASIC_PAGE_INDEX, BASIC_BYTE_SETTING},  {GAIN_PAGE_INDEX, GAIN_ATTITUDE},
        {GAIN_PAGE_INDEX, GAIN_HEIGHT},          {GAIN_PAGE_INDEX, GAIN_GPS},
        {GAIN_PAGE_INDEX, GAIN_LEVEL_VELOCITY},  {GAIN_PAGE_INDEX, GAIN_VERTICAL_VELOCITY},
        {GAIN_PAGE_INDEX, GAIN_GIMBAL_ROLL},     {GAIN_PAGE_INDEX, GAIN_GIMBAL_PITCH},
        {GAIN_PAGE_INDEX, GAIN_SETTING_A},       {GAIN_PAGE_INDEX, GAIN_SETTING_B},
    };
    static const double EDGES[] = {0.0, -0.0, 1e9, -1e9, 327.67, -327.68, 655.35, 7.47, 0.005};
    const Numeric &numeric = NUMERICS[s.Byte() % 12];
    const uint8_t how = s.Byte();
    const double value = how < 224 ? int16_t(s.U16()) / 100.0 : EDGES[how % 9];
    if (ConfigPageInReach(numeric.pageIndex))
        UiTestEnterValue(PageHandle(numeric.pageIndex), numeric.control, value);
}

// The chart's value axis: fitted, or a fixed range of any typed ends
// (hundredths of 16-bit numbers, or the field's limits and narrow ranges).
void ChooseValueAxis(Script &s)
{
    static const double EDGES[] = {-100000.0, 100000.0, 0.0, 0.1, -0.1, 99999.9, -3276.8, 3276.7};
    const uint8_t how = s.Byte();
    const double yMin = how & 1 ? EDGES[s.Byte() % 8] : int16_t(s.U16()) / 100.0;
    const double yMax = how & 2 ? EDGES[s.Byte() % 8] : int16_t(s.U16()) / 100.0;
    if (!ConfigPageInReach(MONITOR_PAGE_INDEX))
        return;
    UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MIN, yMin);
    UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MAX, yMax);
    UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_Y_MODE, (how >> 2) & 1);
}

// A series box or the span beside the chart.
void ChooseChartView(Script &s)
{
    const uint8_t pick = s.Byte();
    if (!ConfigPageInReach(MONITOR_PAGE_INDEX))
        return;
    if (pick < 18 * 12)
        UiTestClick(MONITOR_PAGE, MONITOR_SERIES[pick % 18].box);
    else
        UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_SPAN, pick % 4);
}

void ShowAirframe(Script &s)
{
    const int number = 1 + s.Byte() % 8;
    if (ConfigPageInReach(BASIC_PAGE_INDEX))
        UiTestDoubleClick(BASIC_PAGE, AIRFRAME_VIEW_1 + number - 1);
    else
        UiTestClick(AirframePanel(number), AIRFRAME_CLOSE_1 + number - 1);
}

// ---- settings files ------------------------------------------------------

// The paths a file dialog can be answered with: two settings files, a
// folder, a file in a folder that does not exist, or a cancel.
void AnswerFileDialog(Script &s)
{
    switch (s.Byte() % 5) {
    case 0: UiTestAnswerNextFileDialog(ScratchFile("a.cfg")); break;
    case 1: UiTestAnswerNextFileDialog(ScratchFile("b.cfg")); break;
    case 2: UiTestAnswerNextFileDialog(FuzzScratchDir()); break;
    case 3: UiTestAnswerNextFileDialog(ScratchFile("missing/c.cfg")); break;
    default: UiTestAnswerNextFileDialog("", true); break;
    }
}

// Puts a settings file of the script's bytes at a.cfg: a whole one, one a
// byte short, one a byte long or an empty one.
void PutSettingsFile(Script &s)
{
    static const size_t SIZES[] = {SETTINGS_RECORD_SIZE, SETTINGS_RECORD_SIZE - 1,
                                   SETTINGS_RECORD_SIZE + 1, 0};
    const size_t size = SIZES[s.Byte() % 4];
    const std::vector<uint8_t> bytes = s.Bytes(size);
    FuzzWriteFile(ScratchFile("a.cfg"), bytes.data(), size);
}

std::vector<uint8_t> ReadFile(const std::string &path, size_t most)
{
    std::vector<uint8_t> bytes(most);
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {};
    bytes.resize(std::fread(bytes.data(), 1, most, file));
    std::fclose(file);
    return bytes;
}

// The files a save or load may have touched, as they are now.
struct FileSnapshot {
    std::vector<uint8_t> a, b;
    static FileSnapshot Take()
    {
        return {ReadFile(ScratchFile("a.cfg"), 1024), ReadFile(ScratchFile("b.cfg"), 1024)};
    }
};

int ProgramMessage(const UiTestPopup &popup, uint8_t language);

void Save(Script &)
{
    const FileSnapshot before = FileSnapshot::Take();
    const size_t popups = UiTestPopups().size();
    UiTestClick(MAIN_PANEL, SAVE_BUTTON);
    // A save that shows nothing stored Para, over the first 272 bytes of
    // whichever file it chose.
    if (UiTestPopups().size() != popups)
        return;
    uint8_t record[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, record);
    const FileSnapshot after = FileSnapshot::Take();
    for (const auto *pair : {&before.a, &before.b}) {
        const std::vector<uint8_t> &now = pair == &before.a ? after.a : after.b;
        if (now == *pair)
            continue;
        if (now.size() < SETTINGS_RECORD_SIZE ||
            std::memcmp(now.data(), record, SETTINGS_RECORD_SIZE) != 0)
            Fail("a save that showed nothing did not store Para");
        if (pair->size() > SETTINGS_RECORD_SIZE &&
            !std::equal(pair->begin() + SETTINGS_RECORD_SIZE, pair->end(),
                        now.begin() + SETTINGS_RECORD_SIZE))
            Fail("a save changed the bytes behind the record");
    }
}

void Load(Script &)
{
    const size_t popups = UiTestPopups().size();
    const size_t dialogs = UiTestFileDialogs().size();
    uint8_t before[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, before);
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    uint8_t after[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, after);
    // Para changes only by a whole file, read without a message or with
    // the one that names the values brought into their range.
    const auto &shown = UiTestPopups();
    const bool loaded =
        shown.size() == popups ||
        (shown.size() == popups + 1 &&
         ProgramMessage(shown.back(), LanguageSetting) == MSG_SETTINGS_BROUGHT_INTO_RANGE);
    if (!loaded || UiTestFileDialogs().size() == dialogs) {
        if (std::memcmp(before, after, sizeof before) != 0)
            Fail("a load that failed changed Para");
        return;
    }
    // The file as a load keeps it: the two 16-bit selections (failsafe at
    // 74, airframe at 96) brought into the write's 8-bit field.
    auto asLoaded = [](std::vector<uint8_t> file) {
        if (file.size() == SETTINGS_RECORD_SIZE)
            file[75] = file[97] = 0;
        return file;
    };
    const std::vector<uint8_t> a = asLoaded(ReadFile(ScratchFile("a.cfg"), SETTINGS_RECORD_SIZE));
    const std::vector<uint8_t> b = asLoaded(ReadFile(ScratchFile("b.cfg"), SETTINGS_RECORD_SIZE));
    const bool fromA = a.size() == SETTINGS_RECORD_SIZE && std::memcmp(a.data(), after, sizeof after) == 0;
    const bool fromB = b.size() == SETTINGS_RECORD_SIZE && std::memcmp(b.data(), after, sizeof after) == 0;
    if (!fromA && !fromB && std::memcmp(before, after, sizeof before) != 0)
        Fail("a load that read a whole file did not make Para the file");
}

// ---- the configuration history ------------------------------------------

// An entry of the history chosen by the script, or 0 when there is none.
int64_t PickEntry(Script &s)
{
    const auto list = ListHistoryEntries();
    return list.empty() ? 0 : list[s.Byte() % list.size()].id;
}

// The pages stand for exactly the settings of `entry`.
void ExpectPagesHold(const HistoryEntry &entry, const char *how)
{
    uint8_t pages[CONFIG_WRITE_LENGTH];
    PagesConfigBytes(pages);
    const uint32_t noInfo[4] = {};
    const ConfigRecord shown = UnpackHistoryConfig(pages, noInfo);
    const ConfigRecord held = UnpackHistoryConfig(entry.config, entry.info);
    for (const PageValue &row : PAGE_VALUES) {
        if (row.kind != VALUE_SELECTION && row.kind != VALUE_NUMERIC && row.kind != VALUE_WHOLE)
            continue;
        const unsigned want = row.kind == VALUE_SELECTION
                                  ? SelectionOrDefault(row, ConfigFieldBits(row, held))
                                  : ConfigFieldBits(row, held);
        if (ConfigFieldBits(row, shown) != want)
            Fail(how);
    }
}

void LoadEntryIntoPages(Script &s)
{
    const int64_t id = PickEntry(s);
    const HistoryEntry *entry = FindHistoryEntry(id);
    if (entry == nullptr || !entry->hasConfig)
        return;
    const HistoryEntry kept = *entry;
    if (LoadHistoryEntryIntoPages(id) != 1)
        Fail("an entry with a configuration did not load into the pages");
    ExpectPagesHold(kept, "an entry loaded into the pages is not what they stand for");
}

// Saves an entry as text and loads the text back.
void EntryThroughText(Script &s)
{
    const int64_t id = PickEntry(s);
    const HistoryEntry *entry = FindHistoryEntry(id);
    if (entry == nullptr || !entry->hasConfig)
        return;
    const HistoryEntry kept = *entry;
    // Answers the script left waiting for a later save or load would take
    // this step's dialogs: these two dialogs get this step's answers.
    UiTestClearFileDialogs();
    UiTestAnswerNextFileDialog(ScratchFile("entry.txt"));
    if (SaveHistoryEntryAsText(id) != 1)
        Fail("an entry could not be saved as text");
    UiTestAnswerNextFileDialog(ScratchFile("entry.txt"));
    if (LoadHistoryText() != 1)
        Fail("an entry's text did not load");
    ExpectPagesHold(kept, "an entry's text loaded back is not what the pages stand for");
}

void CompareEntries(Script &s)
{
    const int64_t first = PickEntry(s), second = PickEntry(s);
    for (const HistoryComparisonRow &row : CompareHistoryEntries(first, second))
        if (row.differs && PAGE_VALUES[row.row].kind == VALUE_INFO)
            Fail("a comparison marked a controller's value as a setting");
    HistoryEntryValues(first);
}

void LabelOrDeleteEntry(Script &s)
{
    const uint8_t what = s.Byte();
    const int64_t id = PickEntry(s);
    switch (what % 3) {
    case 0: SetHistoryLabel(id, std::string(what % 7, 'x')); break;
    case 1: AskToDeleteHistoryEntry(id); break;  // the next question answers
    default:
        if (const HistoryEntry *entry = FindHistoryEntry(id); entry != nullptr && entry->aircraft)
            NameHistoryAircraft(entry->aircraft, "aircraft");
        break;
    }
}

// ---- flight recordings ---------------------------------------------------

// The folder recordings go to, which the script may take away, and where
// a moved one goes.
std::string RecordingFolder() { return ScratchFile("rec"); }
std::string MovedRecordingFolder() { return ScratchFile("rec-moved"); }
std::string OtherFileText() { return "another program's file\n"; }

// PlotClock, the chart's and the recording's clock: the steady clock, put
// ahead by the script to reach the recording's next write.
int64_t ClockAheadMs = 0;
int64_t SessionClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() +
           ClockAheadMs;
}

// The record switch.  Switching on, the file dialog is answered with the
// script's pick: a file in the recording folder (made first, or left as
// it is), one in a folder that does not exist, or a cancel.
void ToggleRecordSwitch(Script &s)
{
    const uint8_t pick = s.Byte() % 4;
    if (!ConfigPageInReach(MONITOR_PAGE_INDEX))
        return;
    PlotClock = SessionClock;
    const bool asks = Recording.file < 0 && Com.connected != 0;
    if (asks) {
        std::error_code ignored;
        if (pick == 0)
            std::filesystem::create_directories(RecordingFolder(), ignored);
        if (pick <= 1)
            UiTestAnswerNextFileDialog(RecordingFolder() + "/flight.csv");
        else if (pick == 2)
            UiTestAnswerNextFileDialog(ScratchFile("missing/flight.csv"));
        else
            UiTestAnswerNextFileDialog("", true);
    }
    UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH);
    if (asks && Recording.file >= 0) {
        State.recordingPath = Recording.path;
        State.recordingFolderGone = false;
        State.otherFileAtPath = false;
    }
}

// A tick of VERIFY_TIMER or CONFIRM_TIMER a second on: the timers judge by
// PlotClock, which the session puts ahead to reach a command's time-out.
void TickVerify(Script &)
{
    PlotClock = SessionClock;
    ClockAheadMs += ANSWER_TIMEOUT_MS;
    UiTestTick(MAIN_PANEL, VERIFY_TIMER);
}

void TickConfirm(Script &)
{
    PlotClock = SessionClock;
    ClockAheadMs += ANSWER_TIMEOUT_MS;
    UiTestTick(MAIN_PANEL, CONFIRM_TIMER);
}

// What a tick of MONITOR_PLOT_TIMER does for the recording once its next
// write is due; true when the timer runs (from the first frame on).  The
// tick's redraw of the chart is left out: it is the chart's, and its time
// would be all a session spends here.
bool TickRecordingWrite()
{
    int running = 0;
    GetCtrlAttribute(MONITOR_PAGE, MONITOR_PLOT_TIMER, ATTR_ENABLED, &running);
    PlotClock = SessionClock;
    ClockAheadMs += RECORD_FLUSH_MS;
    if (running != 1)
        return false;
    ServeRecording();
    return true;
}

void WriteRecording(Script &)
{
    if (TickRecordingWrite() && State.recordingFolderGone && Recording.file >= 0)
        Fail("a recording whose folder was taken away went on after a write");
}

// The recording folder removed, moved away, or removed and made again
// with another file at the recording's path.
void TakeRecordingFolder(Script &s)
{
    namespace fs = std::filesystem;
    const uint8_t how = s.Byte() % 3;
    std::error_code ignored;
    if (!fs::exists(RecordingFolder(), ignored))
        return;
    fs::remove_all(MovedRecordingFolder(), ignored);
    if (how == 1)
        fs::rename(RecordingFolder(), MovedRecordingFolder(), ignored);
    else
        fs::remove_all(RecordingFolder(), ignored);
    if (how == 2) {
        fs::create_directories(RecordingFolder(), ignored);
        const std::string text = OtherFileText();
        FuzzWriteFile(RecordingFolder() + "/flight.csv",
                      reinterpret_cast<const uint8_t *>(text.data()), text.size());
    }
    if (!State.recordingPath.empty()) {
        State.recordingFolderGone = true;
        State.otherFileAtPath = how == 2;
    }
}

// The disk fills while the recording writes: the file may grow by up to
// 511 bytes more (the process's file-size limit, SIGXFSZ ignored) during
// the next write, at the timer or as the pilot switches off.
void FillTheDisk(Script &s)
{
    const unsigned room = s.U16() % 512;
    const bool bySwitch = (s.Byte() & 1) != 0;
    struct stat file {};
    if (Recording.file < 0 || fstat(Recording.file, &file) != 0)
        return;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    full.rlim_cur = rlim_t(file.st_size) + room;
    setrlimit(RLIMIT_FSIZE, &full);
    State.diskFilledThisStep = true;
    if (bySwitch && ConfigPageInReach(MONITOR_PAGE_INDEX))
        UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH);
    else
        TickRecordingWrite();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
}

// ---- the history window ----------------------------------------------------

bool HistoryWindowOpen()
{
    int shown = 0;
    return GetPanelAttribute(HISTORY_PANEL, ATTR_VISIBLE, &shown) == 0 && shown == 1;
}

// The window's list and values as it shows them, against the history.
void CheckHistoryWindow()
{
    if (!HistoryWindowOpen())
        return;
    int page = 0;
    GetActiveTabPage(HISTORY_PANEL, HISTORY_TABS, &page);
    if (page != HISTORY_ENTRIES_PAGE_INDEX)
        return;
    const auto list = ListHistoryEntries(HistoryWindowState.filter);
    const auto rows = UiTestTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST);
    if (rows.size() != list.size())
        Fail("the history window lists other entries than its filter passes");
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].size() != 5 || rows[k][0] != list[k].localTime || rows[k][1] != list[k].kindText ||
            rows[k][2] != list[k].aircraftText || rows[k][3] != list[k].label)
            Fail("a row of the history window is not its entry");
    int chosen[64] = {}, count = 0;
    GetTableSelection(HISTORY_ENTRIES_PAGE, HISTORY_LIST, chosen, 64, &count);
    if (size_t(count) != HistoryWindowState.chosen.size())
        Fail("the history window's choice is not the rows it shows chosen");
    for (int k = 0; k < std::min(count, 64); ++k)
        if (list[size_t(chosen[k])].id != HistoryWindowState.chosen[size_t(k)])
            Fail("the history window acts on other entries than it shows chosen");
    const auto values = UiTestTableRows(HISTORY_ENTRIES_PAGE, HISTORY_VALUES);
    if ((count == 1 || count == 2) && values.size() != 19)
        Fail("the history window does not show every page value of the chosen entries");
    if (count != 2)
        return;
    // The rows of the comparison, older entry first, tell which are settings.
    const auto compared = CompareHistoryEntries(HistoryWindowState.chosen[1], HistoryWindowState.chosen[0]);
    for (size_t k = 0; k < values.size() && k < compared.size(); ++k) {
        const bool marked = !UiTestTableMark(HISTORY_ENTRIES_PAGE, HISTORY_VALUES, int(k), 1).empty();
        const bool info = PAGE_VALUES[compared[k].row].kind == VALUE_INFO;
        if (marked && info)
            Fail("the history window marks a controller's value as a setting");
        if (!info && values[k][1] != values[k][2] && values[k][1] != "—" && values[k][2] != "—" &&
            !marked)
            Fail("the history window leaves a differing setting unmarked");
    }
}

void ToggleHistoryWindow(Script &)
{
    if (HistoryWindowOpen())
        UiTestClick(HISTORY_PANEL, HISTORY_CLOSE_BUTTON);
    else
        UiTestClick(MAIN_PANEL, HISTORY_BUTTON);
}

// The operator clicks one to three rows of the list, Ctrl held for the
// further ones.
void ChooseHistoryRows(Script &s)
{
    int rows = 0;
    if (!HistoryWindowOpen() || GetTableRowCount(HISTORY_ENTRIES_PAGE, HISTORY_LIST, &rows) != 0 ||
        rows == 0)
        return;
    std::vector<int> chosen(size_t(1 + s.Byte() % 3));
    for (int &row : chosen)
        row = s.Byte() % rows;
    UiTestChooseTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST, chosen);
}

void ChooseHistoryFilter(Script &s)
{
    if (!HistoryWindowOpen())
        return;
    const int ring = s.Byte() & 1 ? HISTORY_KIND_FILTER : HISTORY_AIRCRAFT_FILTER;
    const size_t items = UiTestRingItems(HISTORY_ENTRIES_PAGE, ring).size();
    if (items > 0)
        UiTestChooseItem(HISTORY_ENTRIES_PAGE, ring, s.Byte() % int(items));
}

// One of the window's buttons, with the answer its prompt needs; a file
// dialog or a question is answered by the rows that queue those.
void PressHistoryButton(Script &s)
{
    static const int BUTTONS[] = {HISTORY_LOAD_BUTTON,      HISTORY_SAVE_FILE_BUTTON,
                                  HISTORY_SAVE_TEXT_BUTTON, HISTORY_LOAD_TEXT_BUTTON,
                                  HISTORY_LABEL_BUTTON,     HISTORY_DELETE_BUTTON,
                                  HISTORY_NAME_BUTTON};
    const int button = BUTTONS[s.Byte() % 7];
    if (!HistoryWindowOpen())
        return;
    const uint8_t answer = s.Byte();
    UiTestAnswerNextPrompt(std::string(answer % 5, char('a' + answer % 26)), answer >= 200);
    const HistoryEntry *entry = HistoryWindowState.chosen.size() == 1
                                    ? FindHistoryEntry(HistoryWindowState.chosen[0])
                                    : nullptr;
    const HistoryEntry kept = entry != nullptr ? *entry : HistoryEntry{};
    const size_t reports = SimWrittenReports().size();
    UiTestClick(HISTORY_ENTRIES_PAGE, button);
    if (button == HISTORY_LOAD_BUTTON && entry != nullptr && kept.hasConfig) {
        if (SimWrittenReports().size() != reports)
            Fail("Load into pages sent something");
        ExpectPagesHold(kept, "an entry loaded from the history window is not what the pages stand for");
    }
}

void TickHistoryWindow(Script &)
{
    if (HistoryWindowOpen() && UiTestTick(HISTORY_PANEL, HISTORY_TIMER) == 1)
        CheckHistoryWindow();
}

void ShowHistoryPage(Script &s)
{
    if (HistoryWindowOpen())
        UiTestShowTabPage(HISTORY_PANEL, HISTORY_TABS, s.Byte() & 1);
}

// One row per action the script can pick.  Rows are only ever appended.
// A new button is one row and a one-line function (PressVerify); a new
// question is answered by the row that queues the next answer.
struct Action {
    const char *name;
    void (*run)(Script &);
};

const Action ACTIONS[] = {
    {"queue a raw report", QueueRawReport},
    {"queue a frame", QueueAnyFrame},
    {"queue an acknowledgement", QueueAcknowledgement},
    {"the controller answers", ControllerAnswers},
    {"queue real-time data", QueueRealTime},
    {"tick RECEIVE_TIMER", TickReceive},
    {"tick SEND_TIMER", TickSend},
    {"tick MONITOR_CALIB_TIMER", TickCalibration},
    {"press READ_BUTTON", PressRead},
    {"press WRITE_BUTTON", PressWrite},
    {"press RESET_BUTTON", PressReset},
    {"press FACTORY_BUTTON", PressFactory},
    {"press a calibration button", PressCalibration},
    {"toggle a reverse box", ToggleReverseBox},
    {"press CHECK_SENSOR_BUTTON", PressCheckSensor},
    {"press EXIT_SENSOR_BUTTON", PressExitSensor},
    {"change the tab page", ChangeTab},
    {"switch the language", SwitchLanguage},
    {"toggle CONNECT_SWITCH", ToggleConnection},
    {"unplug the controller", Unplug},
    {"plug the controller in", PlugIn},
    {"take the controller away", TakeAway},
    {"press a selection button", PressSelection},
    {"choose a battery type", ChooseBatteryType},
    {"enter a value", EnterValue},
    {"show or close an airframe window", ShowAirframe},
    {"answer the next file dialog", AnswerFileDialog},
    {"put a settings file", PutSettingsFile},
    {"press SAVE_BUTTON", Save},
    {"press LOAD_BUTTON", Load},
    {"tick SEND_TIMER", TickSend},  // the timers tick far more often than
    {"tick RECEIVE_TIMER", TickReceive},  // the operator presses anything
    {"press VERIFY_BUTTON", PressVerify},
    {"tick VERIFY_TIMER", TickVerify},
    {"answer the next question", AnswerQuestion},
    {"press PENDING_CANCEL_BUTTON", PressCancelPending},
    {"load a history entry into the pages", LoadEntryIntoPages},
    {"save a history entry as text and load it", EntryThroughText},
    {"compare two history entries", CompareEntries},
    {"label, delete or name in the history", LabelOrDeleteEntry},
    {"press PENDING_SEND_BUTTON", PressSendHeld},
    {"toggle MONITOR_RECORD_SWITCH", ToggleRecordSwitch},
    {"write the recording", WriteRecording},
    {"take the recording folder away", TakeRecordingFolder},
    {"fill the disk during a write", FillTheDisk},
    {"tick MONITOR_PLOT_TIMER", TickPlot},
    {"choose the chart's value axis", ChooseValueAxis},
    {"choose a series or the span", ChooseChartView},
    {"queue real-time data", QueueRealTime},  // the chart needs frames
    {"open or close the history window", ToggleHistoryWindow},
    {"choose rows of the history window's list", ChooseHistoryRows},
    {"choose a filter of the history window", ChooseHistoryFilter},
    {"press a button of the history window", PressHistoryButton},
    {"tick HISTORY_TIMER", TickHistoryWindow},
    {"show a page of the history window", ShowHistoryPage},
    {"tick CONFIRM_TIMER", TickConfirm},
};
constexpr size_t ACTION_COUNT = sizeof ACTIONS / sizeof ACTIONS[0];

// ---- the checks ----------------------------------------------------------

void CheckWrittenReport(const std::vector<uint8_t> &r)
{
    if (r.size() != FRAME_OUTPUT_REPORT_SIZE || r[0] != 0 || r[1] != FRAME_SYNC_1 ||
        r[2] != FRAME_SYNC_2)
        Fail("a written report is not 65 bytes with report id 0 and the sync bytes");
    const uint16_t command = GetU16(&r[3]);
    const uint16_t n = GetU16(&r[5]);
    if (n > FRAME_MAX_PAYLOAD)
        Fail("a written frame claims more payload than a report holds");
    const uint8_t *p = &r[7];
    if (GetU16(p + n) != Verify(p, n) || p[n + 2] != FRAME_END)
        Fail("a written frame has a wrong checksum or end byte");
    if (!std::all_of(r.begin() + 10 + n, r.end(), [](uint8_t b) { return b == 0; }))
        Fail("a written frame's padding is not zero");
    bool known = false;
    switch (command) {
    case COMMAND_REQUEST:
        known = n == 2 && (p[0] == 2 || p[0] == 3 || p[0] == 5) && p[1] == 0;
        break;
    case COMMAND_CALIBRATION:
        known = (n == 2 && (p[0] == CALIB_COMPASS || p[0] == CALIB_RANGE || p[0] == CALIB_CENTER) &&
                 p[1] == 0) ||
                (n == 3 && p[0] == CALIB_REVERSE && p[1] == 0 && p[2] < 16);
        break;
    case COMMAND_CONFIG:
        // Selections are never sent as 0; the opaque block goes out as zeros,
        // or as the factory block from a factory reset.
        {
            static const uint8_t FACTORY_OPAQUE[12] = {2, 3, 4, 0, 0, 5, 0, 0, 0, 0, 0, 0};
            static const uint8_t ZERO[12] = {};
            known = n == CONFIG_WRITE_LENGTH && p[0] != 0 && p[1] != 0 && p[6] != 0 &&
                    (std::memcmp(p + 26, ZERO, 12) == 0 || std::memcmp(p + 26, FACTORY_OPAQUE, 12) == 0);
        }
        break;
    case COMMAND_RESET:
        known = n == 2 && p[0] == 0 && p[1] == 0;
        break;
    default:
        break;
    }
    if (!known)
        Fail("a written frame is no command the program sends");
}

// The message of the program's table that `popup` shows in `language` (its
// text, or its text and a line of details), or -1.
int ProgramMessage(const UiTestPopup &popup, uint8_t language)
{
    for (int id = 0; id < MSG_COUNT; ++id) {
        const MessageText &m = MessageTable[id];
        const bool english = language == LANGUAGE_ENGLISH && id != MSG_FIRMWARE_TOO_OLD;
        const std::string text = english ? m.englishText : m.chineseText;
        if (popup.title == (english ? m.englishTitle : m.chineseTitle) &&
            (popup.text == text || popup.text.rfind(text + "\n", 0) == 0))
            return id;
    }
    return -1;
}

bool IsProgramMessage(const UiTestPopup &popup, uint8_t language)
{
    return ProgramMessage(popup, language) >= 0;
}

bool IsLostMessage(const UiTestPopup &popup)
{
    const MessageText &m = MessageTable[MSG_CONTROLLER_LOST];
    return (popup.title == m.englishTitle && popup.text == m.englishText) ||
           (popup.title == m.chineseTitle && popup.text == m.chineseText);
}

// The whole file at `path`, "" when there is none.
std::string FileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recording's promises after a step; `firstPopup` is the step's first
// pop-up in UiTestPopups().
void CheckRecording(size_t firstPopup)
{
    int switchOn = -1;
    GetCtrlVal(MONITOR_PAGE, MONITOR_RECORD_SWITCH, &switchOn);
    if (switchOn != (Recording.file >= 0 ? 1 : 0))
        Fail("the record switch does not show whether a recording runs");
    const auto &popups = UiTestPopups();
    int writeFailed = 0;
    for (size_t k = firstPopup; k < popups.size(); k++)
        if (ProgramMessage(popups[k], LanguageSetting) == MSG_RECORD_WRITE_FAILED ||
            ProgramMessage(popups[k], State.languageBefore) == MSG_RECORD_WRITE_FAILED)
            writeFailed++;
    const bool mayFail = State.recordingFolderGone || State.diskFilledThisStep;
    State.diskFilledThisStep = false;
    if (writeFailed > (mayFail ? 1 : 0))
        Fail("a recording that could be written said it could not, or said it twice");
    if (State.recordingPath.empty() || Recording.file >= 0)
        return;
    // The recording ended in this step.
    const std::string path = State.recordingPath;
    State.recordingPath.clear();
    if (State.recordingFolderGone) {
        if (writeFailed != 1)
            Fail("a recording whose folder was taken away ended without its message");
        if (State.otherFileAtPath && FileText(path) != OtherFileText())
            Fail("a recording wrote into the file that took its place");
        const std::string moved = FileText(MovedRecordingFolder() + "/flight.csv");
        if (!moved.empty() && moved.back() != '\n')
            Fail("a recording moved away was left with a cut line");
        return;
    }
    const std::string text = FileText(path);
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n')
        Fail("a recording ended inside a line");
    if (writeFailed == 1)
        return;
    if (lines != Recording.frames + 1)
        Fail("a recording that ended well does not hold its header and every frame");
    std::vector<RecordedFrame> frames;
    std::string error, note;
    const int read = ReadRecording(path.c_str(), &frames, &error, &note);
    if (Recording.frames > 0 && (read != 1 || frames.size() != Recording.frames || !note.empty()))
        Fail(("the replay does not read back what was recorded: " + error).c_str());
}

void CheckStep()
{
    const size_t firstPopup = State.popupsChecked;
    const auto &written = SimWrittenReports();
    for (; State.reportsChecked < written.size(); ++State.reportsChecked)
        CheckWrittenReport(written[State.reportsChecked]);

    switch (CalibFlag) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 8:
        break;
    default:
        Fail("CalibFlag holds a code the send timer does not know");
    }

    double shown = 0;
    if (CalibCount > CALIB_COUNT_START ||
        (GetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, &shown) == 0 &&
         !(shown >= 0 && shown <= double(CALIB_COUNT_START))))
        Fail("the countdown left 0 to 30");

    const auto &popups = UiTestPopups();
    int lostMessages = 0;
    for (; State.popupsChecked < popups.size(); ++State.popupsChecked) {
        const UiTestPopup &popup = popups[State.popupsChecked];
        if (!IsProgramMessage(popup, State.languageBefore) && !IsProgramMessage(popup, LanguageSetting))
            Fail(("a message that is not the program's: " + popup.title + " / " + popup.text).c_str());
        if (IsLostMessage(popup))
            lostMessages++;
    }
    if (lostMessages != (State.lostNoticed ? 1 : 0))
        Fail(State.lostNoticed ? "a lost controller did not bring exactly one message"
                               : "a lost-controller message while the link was not lost");

    static uint64_t generationChecked = ~0ull;
    if (History.generation != generationChecked) {
        generationChecked = History.generation;
        const auto list = ListHistoryEntries();
        for (size_t k = 1; k < list.size(); ++k)
            if (list[k].id >= list[k - 1].id)
                Fail("the history is not listed newest first");
    }
    CheckRecording(firstPopup);
    const UiTestChartTicks ticks = UiTestChartTickLabels(MONITOR_PAGE, MONITOR_PLOT);
    if (ticks.time.size() > CHART_MOST_TICK_LABELS || ticks.value.size() > CHART_MOST_TICK_LABELS)
        Fail("the chart laid out more tick labels than an axis can hold");
}

// Every input starts alike: English panels on the monitor page, the link
// off, the controller plugged in and silent, nothing pending, no file.
void StartSession()
{
    FuzzStartProgram();
    if (History.entries.size() > 50) {
        History.entries.clear();
        History.journal.clear();
        History.aircraft.clear();
        History.entriesGeneration++;
        History.journalGeneration++;
    }
    HidePanel(HISTORY_PANEL);
    ResetHistoryWindowRecords();
    if (LanguageSetting != LANGUAGE_ENGLISH) {
        UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT, LANGUAGE_ENGLISH - 1);
        if (LanguageSetting != LANGUAGE_ENGLISH)
            Fail("the English panels did not come back");
    }
    if (handle != nullptr || Com.connected != 0)
        Disconnect(MAIN_PANEL);
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 0);
    SimUseScripted();
    if (Shown(SENSOR_TABS))
        UiTestClick(SENSOR_PAGE, EXIT_SENSOR_BUTTON);
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
    // The records as at program start (the pages keep what they show).
    ResetLinkRecords();
    ResetCalibRecords();
    ResetConfigRecords();
    ResetSettingsRecords();
    ResetMonitorRecords();
    ResetPagesBaseline();
    std::remove(ScratchFile("a.cfg").c_str());
    std::remove(ScratchFile("b.cfg").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(RecordingFolder(), ignored);
    std::filesystem::remove_all(MovedRecordingFolder(), ignored);
    UiTestClearFileDialogs();
    UiTestClearPopups();
    State = SessionState{};
}

}  // namespace

// Before the first input: the program, its history in memory only
// (FuzzStartProgram).
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartSession();
    Script script{data, size, 0};
    for (int step = 0; step < MAX_STEPS && !script.Done(); ++step) {
        const Action &action = ACTIONS[script.Byte() % ACTION_COUNT];
        State.lastStep = action.name;
        State.languageBefore = LanguageSetting;
        State.lostNoticed = false;
        // The operator acts on what the screen shows, which has caught up
        // with the program's writes long before anyone clicks.
        const long start = ThreadCpuMs();
        UiTestFlush();
        action.run(script);
        const long took = ThreadCpuMs() - start;
        if (took > MAX_STEP_MS)
            Fail(("the step worked for " + std::to_string(took) + " ms, over " +
                  std::to_string(MAX_STEP_MS) + " ms")
                     .c_str());
        CheckStep();
    }
    // Pop-ups and file dialogs are recorded per input only.
    UiTestClearPopups();
    UiTestClearFileDialogs();
    UiTestFlush();
    // What the program's event loop would have done between the inputs
    // (the repaints, the old panels' deletion): left undone, it piles up
    // over thousands of inputs until every step is slow.
    UiTestSendPostedEvents();
    return 0;
}
