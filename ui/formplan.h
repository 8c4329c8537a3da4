// The plan of a form's parts and the check against the control table,
// made from the light reading of the form (formscan.h) before any widget
// is built.  Private to the runtime.
#pragma once

#include "ui/formscan.h"
#include "ui/panels.h"

#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui_runtime {

// A part as planned: the element it fills (a tab page, or the window) and
// the elements of its content, in form order.
struct PlannedPart {
    int host = -1;                // the page's widget element, or the window's
    bool page = false;            // a page's content; false: the window
    bool shownAtLoad = false;     // the page its tab control shows when loaded
    bool laidOut = false;         // its content has a layout
    std::vector<int> content;     // a page's elements but its own properties
};

// A form read without building it, and cut into its parts.
struct FormPlan {
    std::string_view xml;
    FormScan scan;
    int root = -1;                                  // the window's widget element
    std::map<std::string_view, int> widgetByName;   // first widget element of each objectName
    std::vector<int> partOf;                        // element -> part; -1: built at once
    std::vector<PlannedPart> parts;                 // the window's first, if it is one
};

// Reads `xml` and plans its parts: the content of each tab page that is
// plain (PlainParts) and starts no timer, and the window (all the rest)
// when the whole form is so.  A form whose names would cross its parts in
// a way that building them apart breaks is planned as one piece.  False
// when the form cannot be read, has no <ui> root or no window widget.
bool PlanForm(std::string_view xml, FormPlan *plan);

// The form of part `index` alone: the window's (the whole form without the
// pages' parts; also what is built at once when the window is no part,
// with index -1), or for a page the form's own header and trailer (its
// <ui>, class, custom widgets) around the widgets that hold its content.
std::string FormOfPart(const FormPlan &plan, int index);

// Every control the program names on panel `resource` must be in the form,
// of its kind, where it belongs; every callback a form names must be the
// program's and lie on such a control.  Returns 0, or the error with
// *problem saying what is wrong; *found gets each control's element.
int CheckAgainstControlTable(const FormPlan &plan, int resource,
                             std::vector<std::pair<const ControlEntry *, int>> *found, std::string *problem);

// The value of attribute `name` of element `element`; empty when it has none.
std::string_view AttributeOf(const FormScan &scan, int element, std::string_view name);
bool IsWidget(const FormScan &scan, int element);
// The tab page that holds widget element `index`: the innermost widget
// element whose parent is a tab control, with its place there; (-1, -1)
// outside every tab control.
std::pair<int, int> EnclosingPage(const FormScan &scan, int index);

// The row of the control table for control `id`, and its name ("" for none).
const ControlEntry *EntryOf(int id);
const char *ControlName(int id);

// The names of the widgets that hold a page's part while it is built (see
// parts.cpp).
inline constexpr char PART_HOLDER[] = "rotordesk_part";
inline constexpr char PAGE_HOLDER[] = "rotordesk_page";

}  // namespace ui_runtime
