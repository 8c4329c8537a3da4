// The exit button and the airframe diagram windows; see windows.h.
#include "app/windows.h"

#include "app/panelset.h"
#include "ui/ui.h"

// Answers the exit button and shows and hides the eight airframe windows. Each numbered callback
// passes its own number and the event to ShowAirframe or HideAirframe, which find the window
// through AirframePanel and act on one kind of event. Ending the event loop lets ProgramMain go on
// to its shutdown steps, so nothing is cleaned up here.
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
    // The handle is looked up at each double click and not kept, so after a reload the current
    // set's window is shown.
    if (event == EVENT_LEFT_DOUBLE_CLICK)
        DisplayPanel(AirframePanel(number));
    return 0;
}

// Hides airframe window `number` when its close button is pressed.
int HideAirframe(int number, int event)
{
    // Hidden, not discarded, so the next double click can show the same window again.
    if (event == EVENT_COMMIT)
        HidePanel(AirframePanel(number));
    return 0;
}

}  // namespace

// These callbacks differ only in the number, which must stay within 1 to 8; for others
// AirframePanel has no window.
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
