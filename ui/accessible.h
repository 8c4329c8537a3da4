// What the panels show to assistive technology (screen readers over
// AT-SPI): the accessible interfaces of the panels' own kinds of control,
// and a guard in front of Qt's AT-SPI adaptor.  Private to ui/.
#pragma once

class QLabel;
class QString;
class QWidget;

namespace ui_runtime {

// Installs the accessible interfaces of the panels' controls and arranges
// for the AT-SPI guard to take its place once Qt's accessibility bridge is
// up.  Called once, right after the application is created and before any
// panel is loaded.
//
// The interfaces, by kind of control:
//   LED                 check box, read-only; checked while lit
//   int / real display  label whose text is the value shown, with a value
//                       interface; labelled by its caption (`labelWidget`)
//   text display        label whose text is the text shown
//   read-only numeric   the same as a real display (the calibration
//                       countdown only shows)
//   selection button    radio button; checked while lit
//   ring                combo box named by its caption, its value the item
//   airframe diagram    image
//   panel window        frame
//   timer control, mark nameless and invisible (the one is never seen, the
//                       other draws over the control whose description
//                       holds its text)
// Every one of them is named by its caption's text, or else by its
// `accessibleName`.
void InstallAccessibility();

// Makes sure that the controls of the panel `top`, just built, have the
// interfaces above, whatever the toolkit made for them while it built them.
void AdoptAccessibleInterfaces(QWidget *top);

// Tells assistive technology that `display` now shows a new text, after
// `before`; nothing happens while no assistive technology listens.
void AnnounceDisplayText(QLabel *display, const QString &before);

// Tells assistive technology that the lamp `led` went on or off.
void AnnounceLampState(QWidget *led);

}  // namespace ui_runtime
