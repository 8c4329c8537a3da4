// Pictures of every panel and page in both languages, for looking at the
// layout and for the README:  bench_screenshots OUTPUT_DIR [WIDTHxHEIGHT]
// The main window and the history window are taken at the size they open
// with, or at WIDTHxHEIGHT.
// Runs on the offscreen platform when no display is set.
#include "app/callbacks.h"
#include "app/panelset.h"
#include "app/shell.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_screenshots OUTPUT_DIR [WIDTHxHEIGHT]\n");
        return 2;
    }
    const std::string out = argv[1];
    int width = 0, height = 0;
    if (argc >= 3 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "bench_screenshots: size %s is not WIDTHxHEIGHT\n", argv[2]);
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return 1;
    UiTestEnable(1);
    const char *tags[] = {"", "zh", "en"};
    for (uint8_t language : {LANGUAGE_CHINESE, LANGUAGE_ENGLISH}) {
        LanguageSetting = language;
        if (LoadPanelSet() < 0) {
            std::fprintf(stderr, "panels of language %d do not load\n", language);
            return 1;
        }
        DisplayPanel(MAIN_PANEL);
        if (width > 0 && height > 0)
            UiTestResizeWindow(MAIN_PANEL, width, height);
        const std::string tag = tags[language];
        for (int page = 0; page < 4; ++page) {
            UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, page);
            UiTestGrab(MAIN_PANEL, out + "/main-" + tag + "-page" + std::to_string(page) + ".png");
        }
        SetCtrlAttribute(MAIN_PANEL, CONFIG_TABS, ATTR_VISIBLE, 0);
        SetCtrlAttribute(MAIN_PANEL, SENSOR_TABS, ATTR_VISIBLE, 1);
        UiTestGrab(MAIN_PANEL, out + "/main-" + tag + "-sensor.png");
        SetCtrlAttribute(MAIN_PANEL, SENSOR_TABS, ATTR_VISIBLE, 0);
        SetCtrlAttribute(MAIN_PANEL, CONFIG_TABS, ATTR_VISIBLE, 1);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, 0);
        for (int n = 1; n <= 8; ++n) {
            DisplayPanel(AirframePanel(n));
            UiTestGrab(AirframePanel(n), out + "/airframe-" + tag + "-" + std::to_string(n) + ".png");
            HidePanel(AirframePanel(n));
        }
        // The history window, as History… opens it, at the size asked for too.
        UiTestClick(MAIN_PANEL, HISTORY_BUTTON);
        if (width > 0 && height > 0)
            UiTestResizeWindow(HISTORY_PANEL, width, height);
        for (int page = 0; page < 2; ++page) {
            UiTestShowTabPage(HISTORY_PANEL, HISTORY_TABS, page);
            UiTestGrab(HISTORY_PANEL, out + "/history-" + tag + "-page" + std::to_string(page) + ".png");
        }
        HidePanel(HISTORY_PANEL);
        HidePanel(MAIN_PANEL);
    }
    return 0;
}
