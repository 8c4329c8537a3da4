// A guard in front of Qt 6.4's AT-SPI adaptor, the object that answers
// assistive technology on the accessibility bus.  The adaptor ends the
// program when a call carries fewer arguments than it reads (a GetAll, a
// Get without its property), an index past the end of a list (a child, a
// table cell), or answers nothing at all (setting the application's id, a
// query for bounded text ranges); it also counts positions in
// device-independent pixels.  The guard takes its place on the bus, checks
// every call against the object it is about, answers the calls the adaptor
// cannot take itself and hands the rest on.  It works around that Qt alone:
// with a Qt whose adaptor is sound, InstallAtSpiGuard is the one call to
// drop.  Private to ui/.
#pragma once

namespace ui_runtime {

// Arranges for the guard to take the adaptor's place as soon as Qt's
// accessibility bridge has put the adaptor on the bus (at once if it has
// already).  Call once, after the application object exists; further calls
// do nothing.  Without an accessibility bus the guard never stands and
// nothing changes.
//
// Once standing, every call to an object of the program is answered:
//   - a call whose interface, method or property the object lacks, or
//     whose arguments are not of the types the method takes: an error
//     (UnknownInterface, UnknownMethod, UnknownProperty, InvalidArgs);
//   - an index or a text offset outside the object: GetChildAtIndex the
//     null reference; a table cell's row or column extent 0, and
//     GetRowColumnExtentsAtIndex "no such cell"; GetRowAtIndex and
//     GetColumnAtIndex -1; anything else InvalidArgs;
//   - setting a read-only property: PropertyReadOnly; the application's
//     id and a value are set by the guard itself (a value must be a number
//     within the object's limits), and answered;
//   - an action, a value or an edit of a text that reaches a control the
//     operator could not reach with a click (dimmed, not shown, behind a
//     message box, or while the program runs a callback): not done
//     (DoAction answers false, the others InvalidArgs);
//   - GetAll of an interface: every property, as Get gives each;
//   - the calls about positions: in the screen's own pixels.
void InstallAtSpiGuard();

}  // namespace ui_runtime
