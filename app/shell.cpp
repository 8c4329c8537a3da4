// Start-up; see shell.h.
#include "app/shell.h"

#include "app/callbacks.h"
#include "files/history.h"
#include "link/connect.h"
#include "link/reader.h"
#include "ui/ui.h"

#include <cstdio>

int ProgramMain(int argc, char *argv[])
{
    (void)argc;  // no command-line options; argv goes to the runtime only
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return -1;
    LanguageSetting = SoftwareConfigCheck() == LANGUAGE_ENGLISH ? LANGUAGE_ENGLISH
                                                                 : LANGUAGE_CHINESE;
    if (LoadPanelSet() < 0) {
        // Nothing is shown; the one line says which file is at fault.
        std::fprintf(stderr, "rotordesk: cannot load the user interface: %s\n", LoadPanelFailure());
        return -1;
    }
    ShowLinkDown(MAIN_PANEL);  // no controller is connected yet
    DisplayPanel(MAIN_PANEL);
    for (int n = 1; n <= 8; ++n)
        HidePanel(AirframePanel(n));
    CallAfterFirstPaint(MAIN_PANEL, StartHistory);  // start-up never waits for the disk
    RunUserInterface();
    LinkEndThreads();  // the reader and the watch end; the device stays open
    DiscardPanel(MAIN_PANEL);
    return 0;
}
