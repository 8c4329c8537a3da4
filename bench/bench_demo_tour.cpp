// The demo's workflow as a newcomer would walk it, with pictures: against
// the simulated controller as rotordesk-demo finds it, in each language it
// connects, watches the monitor page streaming, reads the configuration,
// marks an unsent edit, verifies the controller after it changed its own
// settings, writes, looks at the write in the history window beside the
// read before it, runs the sensor check, runs the stick-range
// calibration, leaves a compass calibration waiting while disconnected and
// pulls the cable, and saves a picture of each step (about a minute a
// language).
//   bench_demo_tour OUTPUT_DIR
// Runs on the offscreen platform when no display is set.  Pop-ups are
// recorded and listed instead of waiting for someone to dismiss them.
#include "app/callbacks.h"
#include "app/panelset.h"
#include "app/shell.h"
#include "link/connect.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string out;
std::string tag;

void GrabPanel(int panel, const std::string &step)
{
    UiTestFlush();
    const std::string path = out + "/tour-" + tag + "-" + step + ".png";
    std::printf("%s %s\n", UiTestGrab(panel, path) ? "saved" : "FAILED", path.c_str());
}

void Grab(const std::string &step) { GrabPanel(MAIN_PANEL, step); }

void ListPopups()
{
    for (const UiTestPopup &popup : UiTestPopups())
        std::printf("  pop-up \"%s\": %s\n", popup.title.c_str(), popup.text.c_str());
    UiTestClearPopups();
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_demo_tour OUTPUT_DIR\n");
        return 2;
    }
    out = argv[1];
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A history of the tour's own, so that its pictures show the tour's
    // entries and nothing of earlier runs.
    char history[] = "/tmp/rotordesk-tour-history-XXXXXX";
    if (mkdtemp(history) != nullptr)
        setenv("ROTORDESK_DATA_DIR", history, 1);
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return 1;
    UiTestEnable(1);
    const char *tags[] = {"", "zh", "en"};
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SimUseDemo();
        LanguageSetting = language;
        tag = tags[language];
        if (LoadPanelSet() < 0)
            return 1;
        DisplayPanel(MAIN_PANEL);
        // The form's own size, whatever the offscreen screen holds, so that
        // each page shows whole.
        UiTestResizeWindow(MAIN_PANEL, 1200, 720);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);

        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        UiTestRunFor(2500);
        Grab("1-monitor-streaming");

        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
        UiTestClick(MAIN_PANEL, READ_BUTTON);
        UiTestRunFor(500);
        Grab("2-basic-after-read");
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, GAIN_PAGE_INDEX);
        Grab("3-gain-after-read");
        ListPopups();

        // An edit not yet written is marked; the controller then changes
        // its own settings and Verify finds both.
        UiTestTypeText(GAIN_PAGE, GAIN_GPS, "2.5");
        UiTestPressEnter(GAIN_PAGE, GAIN_GPS);
        SimChangeOwnConfig();
        UiTestClick(MAIN_PANEL, VERIFY_BUTTON);
        UiTestRunFor(500);
        Grab("3a-gain-verified");
        ListPopups();
        UiTestClick(MAIN_PANEL, WRITE_BUTTON);
        UiTestRunFor(500);
        ListPopups();

        // The history window: the write just made, one entry beside the
        // pages and the controller, then compared with the read before it.
        UiTestClick(MAIN_PANEL, HISTORY_BUTTON);
        UiTestResizeWindow(HISTORY_PANEL, 1080, 640);
        UiTestChooseTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST, {0});
        GrabPanel(HISTORY_PANEL, "3b-history-entry");
        const auto rows = UiTestTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST);
        const std::string readKind = language == LANGUAGE_ENGLISH ? "Read" : "读取";
        for (size_t k = 1; k < rows.size(); ++k)
            if (rows[k][1] == readKind) {
                UiTestChooseTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST, {0, int(k)});
                break;
            }
        GrabPanel(HISTORY_PANEL, "3c-history-compared");
        UiTestClick(HISTORY_PANEL, HISTORY_CLOSE_BUTTON);

        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, SPARE_PAGE_INDEX);
        UiTestClick(SPARE_PAGE, CHECK_SENSOR_BUTTON);
        UiTestRunFor(1500);
        Grab("4-sensor-check");
        UiTestClick(SENSOR_PAGE, EXIT_SENSOR_BUTTON);

        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
        UiTestClick(MONITOR_PAGE, MONITOR_CALIB_RANGE);
        UiTestRunFor(4000);
        Grab("5-range-countdown-stick");
        UiTestRunFor(13000);
        Grab("6-range-countdown-throttle");
        UiTestRunFor(19000);  // the controller ends it after 35 s
        Grab("7-range-finished");
        ListPopups();

        // Pressed while the link is down, the compass calibration waits in
        // the slot, shown with its cancel button; after the next connect it
        // goes out.
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS);
        Grab("7a-compass-waiting");
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        UiTestRunFor(2000);
        Grab("8-compass-running");
        UiTestRunFor(5000);
        ListPopups();

        SimUnplug();
        UiTestRunFor(500);
        Grab("9-unplugged");
        ListPopups();
        Disconnect(MAIN_PANEL);
        // The command the unplug left held goes, so that the next
        // language's tour starts with nothing waiting.
        UiTestClick(MAIN_PANEL, PENDING_CANCEL_BUTTON);
        HidePanel(MAIN_PANEL);
    }
    return 0;
}
