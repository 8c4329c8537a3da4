// What the panels show to assistive technology (screen readers over
// AT-SPI): the accessible interfaces of the panels' own kinds of control
// and the operator's actions they take.  Private to ui/.
#pragma once

class QLabel;
class QString;
class QWidget;

namespace ui_runtime {

// Installs the accessible interfaces of the panels' controls and the guard
// in front of Qt's AT-SPI adaptor (InstallAtSpiGuard, atspi_guard.h), which
// takes its place once Qt's accessibility bridge is up.  Called once, after
// the application is created and before any panel is loaded.
//
// The interfaces, by kind of control:
//   LED                 check box, read-only; checked while lit
//   int / real display  label whose text is the value shown, with a value
//                       interface; labelled by its caption (`labelWidget`)
//   text display        label whose text is the text shown
//   read-only numeric   the same as a real display (the calibration
//                       countdown only shows)
//   selection button    radio button; checked while lit
//   command button      button; on/off switch and check box: check box
//   ring                combo box named by its caption, its value the item
//   airframe diagram    image
//   panel window        frame
//   timer control, mark nameless and invisible (the one is never seen, the
//                       other draws over the control whose description
//                       holds its text)
// Every one of them is named by its caption's text, or else by its
// `accessibleName`.  The action of a button, switch, check box or selection
// button (a screen reader's "activate") is the operator's click, where a
// click could reach it (TakesOperatorInput): the control's callback hears
// of it as of the mouse's; elsewhere the action does nothing.  A ring's
// action drops its list down, where a click could.
void InstallAccessibility();

// Whether the operator could act on `w` now with the mouse or the keys: it
// is enabled (not dimmed, nor inside something dimmed) and shown, no modal
// window other than its own (a message box, a file dialog) stands in the
// way, and, for a control of a panel, no callback or pop-up of the program
// is running (one callback at a time).
bool TakesOperatorInput(QWidget *w);

// Makes sure that the controls of the panel `top`, just built, have the
// interfaces above, whatever the toolkit made for them while it built them.
void AdoptAccessibleInterfaces(QWidget *top);

// Tells assistive technology that `display` now shows a new text, after
// `before`; nothing happens while no assistive technology listens.
void AnnounceDisplayText(QLabel *display, const QString &before);

// Tells assistive technology that the lamp `led` went on or off.
void AnnounceLampState(QWidget *led);

}  // namespace ui_runtime
