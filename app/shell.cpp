// Start-up, the panel set, the language preference and the airframe
// windows; see shell.h.
#include "app/shell.h"

#include "app/callbacks.h"
#include "files/mixer.h"
#include "link/connect.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

uint8_t LanguageSetting = LANGUAGE_CHINESE;
int MAIN_PANEL;
int AIRFRAME_PANEL_1, AIRFRAME_PANEL_2, AIRFRAME_PANEL_3, AIRFRAME_PANEL_4, AIRFRAME_PANEL_5,
    AIRFRAME_PANEL_6, AIRFRAME_PANEL_7, AIRFRAME_PANEL_8;
int MONITOR_PAGE, BASIC_PAGE, GAIN_PAGE, SPARE_PAGE;
int SENSOR_PAGE;
int Stream;

namespace {

int *const AirframePanels[8] = {&AIRFRAME_PANEL_1, &AIRFRAME_PANEL_2, &AIRFRAME_PANEL_3,
                                &AIRFRAME_PANEL_4, &AIRFRAME_PANEL_5, &AIRFRAME_PANEL_6,
                                &AIRFRAME_PANEL_7, &AIRFRAME_PANEL_8};

// The 10-byte preference record: "lange=", the language digit, three zeros.
constexpr char PREFERENCE_PREFIX[] = "lange=";
constexpr int PREFERENCE_SIZE = 10;
constexpr char PREFERENCE_FILE[] = "VelmoraNote.txt";

const char *ResourceFileName(uint8_t language)
{
    return language == LANGUAGE_ENGLISH ? "ue.u" : "uc.u";
}

}  // namespace

std::string PreferencePath()
{
#ifdef _WIN32
    return "d:\\VelmoraNote.txt";
#else
    if (const char *dir = std::getenv("ROTORDESK_CONFIG_DIR"); dir != nullptr && *dir != '\0')
        return (std::filesystem::path(dir) / PREFERENCE_FILE).string();
    if (const char *dir = std::getenv("XDG_CONFIG_HOME"); dir != nullptr && dir[0] == '/')
        return (std::filesystem::path(dir) / "rotordesk" / PREFERENCE_FILE).string();
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return (std::filesystem::path(home) / ".config" / "rotordesk" / PREFERENCE_FILE).string();
    return {};
#endif
}

uint8_t SoftwareConfigCheck(void)
{
    const std::string path = PreferencePath();
    if (path.empty())
        return 0;
    Stream = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    if (Stream < 0)
        return 0;
    char record[PREFERENCE_SIZE] = {};
    const int got = CVI_ReadFile(Stream, record, PREFERENCE_SIZE);
    CVI_CloseFile(Stream);
    if (got < 7 || std::memcmp(record, PREFERENCE_PREFIX, 6) != 0)
        return 0;
    if (record[6] == '1')
        return LANGUAGE_CHINESE;
    if (record[6] == '2')
        return LANGUAGE_ENGLISH;
    return 0;
}

void SoftwareConfigWrite(uint8_t language)
{
    const std::string path = PreferencePath();
    if (path.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    char record[PREFERENCE_SIZE] = {'l', 'a', 'n', 'g', 'e', '=',
                                    language == LANGUAGE_ENGLISH ? '2' : '1', 0, 0, 0};
    Stream = CVI_OpenFile(path.c_str(), VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_ASCII);
    if (Stream < 0)
        return;
    CVI_WriteFile(Stream, record, PREFERENCE_SIZE);
    CVI_CloseFile(Stream);
}

int LoadPanelSet(void)
{
    const char *file = ResourceFileName(LanguageSetting);
    int panel = LoadPanel(0, file, RESOURCE_MAIN);
    if (panel < 0)
        return -1;
    MAIN_PANEL = panel;
    for (int n = 0; n < 8; ++n) {
        panel = LoadPanel(0, file, RESOURCE_AIRFRAME_1 + n);
        if (panel < 0)
            return -1;
        *AirframePanels[n] = panel;
    }
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX, &MONITOR_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX, &BASIC_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, GAIN_PAGE_INDEX, &GAIN_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, SPARE_PAGE_INDEX, &SPARE_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, SENSOR_TABS, SENSOR_PAGE_INDEX, &SENSOR_PAGE);
    // The diagrams draw the motor layout of the mixer table.
    for (int n = 0; n < 8; ++n) {
        const AirframeMix &mix = MIXER_TABLE[n];
        SetAirframeLayout(BASIC_PAGE, AIRFRAME_VIEW_1 + n, mix.pitch, mix.roll, mix.yaw);
        SetAirframeLayout(*AirframePanels[n], AIRFRAME_DIAGRAM_1 + n, mix.pitch, mix.roll, mix.yaw);
    }
    ShowLinkDown(MAIN_PANEL);  // fresh panels start disconnected
    return 0;
}

int AirframePanel(int number)
{
    return number >= 1 && number <= 8 ? *AirframePanels[number - 1] : 0;
}

int ProgramMain(int argc, char *argv[])
{
    (void)argc;  // no command-line options; argv goes to the runtime only
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return -1;
    LanguageSetting = SoftwareConfigCheck() == LANGUAGE_ENGLISH ? LANGUAGE_ENGLISH
                                                                 : LANGUAGE_CHINESE;
    if (LoadPanelSet() < 0)
        return -1;
    DisplayPanel(MAIN_PANEL);
    for (int n = 1; n <= 8; ++n)
        HidePanel(AirframePanel(n));
    RunUserInterface();
    DiscardPanel(MAIN_PANEL);
    return 0;
}

int ExitSystem(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        QuitUserInterface(0);
    return 0;
}

namespace {

// Shows airframe window `number` on a double click of its view.
int ShowAirframe(int number, int event)
{
    if (event == EVENT_LEFT_DOUBLE_CLICK)
        DisplayPanel(AirframePanel(number));
    return 0;
}

// Hides airframe window `number` when its close button is pressed.
int HideAirframe(int number, int event)
{
    if (event == EVENT_COMMIT)
        HidePanel(AirframePanel(number));
    return 0;
}

}  // namespace

int AircraftType1(int, int, int event, void *, int, int) { return ShowAirframe(1, event); }
int AircraftType2(int, int, int event, void *, int, int) { return ShowAirframe(2, event); }
int AircraftType3(int, int, int event, void *, int, int) { return ShowAirframe(3, event); }
int AircraftType4(int, int, int event, void *, int, int) { return ShowAirframe(4, event); }
int AircraftType5(int, int, int event, void *, int, int) { return ShowAirframe(5, event); }
int AircraftType6(int, int, int event, void *, int, int) { return ShowAirframe(6, event); }
int AircraftType7(int, int, int event, void *, int, int) { return ShowAirframe(7, event); }
int AircraftType8(int, int, int event, void *, int, int) { return ShowAirframe(8, event); }
int AircraftType1Exit(int, int, int event, void *, int, int) { return HideAirframe(1, event); }
int AircraftType2Exit(int, int, int event, void *, int, int) { return HideAirframe(2, event); }
int AircraftType3Exit(int, int, int event, void *, int, int) { return HideAirframe(3, event); }
int AircraftType4Exit(int, int, int event, void *, int, int) { return HideAirframe(4, event); }
int AircraftType5Exit(int, int, int event, void *, int, int) { return HideAirframe(5, event); }
int AircraftType6Exit(int, int, int event, void *, int, int) { return HideAirframe(6, event); }
int AircraftType7Exit(int, int, int event, void *, int, int) { return HideAirframe(7, event); }
int AircraftType8Exit(int, int, int event, void *, int, int) { return HideAirframe(8, event); }
