// The plan of a form's parts and the check against the control table; see
// formplan.h.
#include "ui/formplan.h"

#include "ui/runtime.h"

#include <algorithm>
#include <cstdlib>

namespace ui_runtime {

// The view points into a string that `scan` holds and lasts only as long as that element does. A
// missing attribute and an empty one look alike here; FormAttribute tells them apart.
std::string_view AttributeOf(const FormScan &scan, int element, std::string_view name)
{
    const std::string *value = FormAttribute(scan.elements[size_t(element)], name);
    return value == nullptr ? std::string_view() : std::string_view(*value);
}

bool IsWidget(const FormScan &scan, int element) { return scan.elements[size_t(element)].name == "widget"; }

// Climbs with `child` one step behind `parent`, so that on reaching a tab control `child` is the
// page. A page's own element thus counts as held by itself, while a tab control on no other's page
// gives (-1, -1).
std::pair<int, int> EnclosingPage(const FormScan &scan, int index)
{
    for (int child = index, parent = scan.elements[size_t(index)].parent; parent >= 0;
         child = parent, parent = scan.elements[size_t(parent)].parent) {
        if (IsWidget(scan, parent) && AttributeOf(scan, parent, "class") == "QTabWidget" &&
            IsWidget(scan, child)) {
            // The place counts widget elements only, since a tab control's properties are its
            // children too. With the children property, widget, widget, the second widget gets
            // place 1.
            int place = 0;
            for (int sibling = scan.elements[size_t(parent)].firstChild; sibling != child;
                 sibling = scan.elements[size_t(sibling)].nextSibling)
                place += IsWidget(scan, sibling) ? 1 : 0;
            return {child, place};
        }
    }
    return {-1, -1};
}

const ControlEntry *EntryOf(int id)
{
    // Built once, on the first call, with the id as the position. Rows with ids 3 and 7 make eight
    // slots, of which the other six stay null. Where two rows share an id the first one stands,
    // and a negative id is left out.
    static const std::vector<const ControlEntry *> byId = [] {
        std::vector<const ControlEntry *> entries;
        for (int i = 0; i < ControlTableSize; ++i) {
            const int entryId = ControlTable[i].id;
            if (entryId >= 0 && size_t(entryId) >= entries.size())
                entries.resize(size_t(entryId) + 1, nullptr);
            if (entryId >= 0 && entries[size_t(entryId)] == nullptr)
                entries[size_t(entryId)] = &ControlTable[i];
        }
        return entries;
    }();
    return id >= 0 && size_t(id) < byId.size() ? byId[size_t(id)] : nullptr;
}

const char *ControlName(int id)
{
    // An empty name instead of null lets CheckAgainstControlTable compare the result with a
    // string_view, which may not be made from a null pointer.
    const ControlEntry *entry = EntryOf(id);
    return entry != nullptr ? entry->name : "";
}

namespace {

// The content of `element`: its children but its own properties and attributes.
std::vector<int> ContentOf(const FormScan &scan, int element)
{
    std::vector<int> content;
    for (int child = scan.elements[size_t(element)].firstChild; child >= 0;
         child = scan.elements[size_t(child)].nextSibling) {
        const std::string_view name = scan.elements[size_t(child)].name;
        if (name != "property" && name != "attribute")
            content.push_back(child);
    }
    return content;
}

// Marks element `index` and everything under it as part `part`.
void MarkPart(FormPlan *plan, int index, int part)
{
    // Overwrites whatever mark was there: PlanForm marks the whole form as the window first and
    // the pages over that. The recursion goes no deeper than the FORM_MAX_DEPTH that ScanForm
    // enforces.
    plan->partOf[size_t(index)] = part;
    for (int child = plan->scan.elements[size_t(index)].firstChild; child >= 0;
         child = plan->scan.elements[size_t(child)].nextSibling)
        MarkPart(plan, child, part);
}

// True when a timer control under `index` starts enabled: it must tick
// from the load on, so its part is built at once.
bool HoldsRunningTimer(const FormScan &scan, int index)
{
    const FormElement &element = scan.elements[size_t(index)];
    if (element.name == "widget" && AttributeOf(scan, index, "class") == "TimerCtrl") {
        // A timer without the property, or with a value other than exactly "true", does not count
        // as running.
        const std::string *enabled = FormProperty(scan, index, "timerEnabled");
        if (enabled != nullptr && *enabled == "true")
            return true;
    }
    for (int child = element.firstChild; child >= 0; child = scan.elements[size_t(child)].nextSibling)
        if (HoldsRunningTimer(scan, child))
            return true;
    return false;
}

// True when every name that a part's widget gives another widget (the
// caption of `labelWidget`, the `buddy` of a label) names one that is
// built by the time that part is: a buddy in the same part (the form loader
// joins them), a caption in the same part or in the window.  The window's
// `scrolledLayouts` must lie in the window.
bool ReferencesHold(const FormPlan &plan)
{
    const FormScan &scan = plan.scan;
    // Either way this is the value partOf holds for elements outside the pages' parts: 0 when the
    // window is a part, -1 when it is built at once.
    const int window = !plan.parts.empty() && !plan.parts[0].page ? 0 : -1;
    for (size_t i = 0; i < scan.elements.size(); ++i) {
        if (!IsWidget(scan, int(i)))
            continue;
        const int part = plan.partOf[i];
        for (const char *reference : {"buddy", "labelWidget"}) {
            const std::string *name = FormProperty(scan, int(i), reference);
            if (name == nullptr)
                continue;
            const auto target = plan.widgetByName.find(*name);
            if (target == plan.widgetByName.end())
                continue;  // names nothing, wherever the part is built
            const int targetPart = plan.partOf[size_t(target->second)];
            // Say the window is part 0 and two pages are parts 1 and 2. A widget in part 2 may
            // take its caption from part 0 but not from part 1, and one in part 0 may take none
            // from a page. A buddy in any other part fails, even in the window.
            const bool earlier = targetPart == -1 || targetPart == window;
            if (targetPart != part && (std::string_view(reference) == "buddy" || !earlier))
                return false;
        }
    }
    // The layout's name is searched for as a piece of the property's text, so `grid` also matches
    // within `grid2`. Such a false match only costs the form its split into parts.
    if (const std::string *layouts = FormProperty(scan, plan.root, "scrolledLayouts"))
        for (size_t i = 0; i < scan.elements.size(); ++i)
            if (scan.elements[i].name == "layout" && plan.partOf[i] >= 0 && plan.partOf[i] != window &&
                layouts->find(AttributeOf(scan, int(i), "name")) != std::string::npos)
                return false;
    return true;
}

// Appends xml[begin, end) to `out` without the elements `cut`, which lie
// inside it, in form order.
void AppendWithout(std::string *out, const FormPlan &plan, size_t begin, size_t end, const std::vector<int> &cut)
{
    // `begin` moves past each cut, so the cuts must come in rising order. For the range 0 to 100
    // with cuts at 20-30 and 50-60, the bytes 0-20, 30-50 and 60-100 are copied.
    for (int element : cut) {
        const FormElement &e = plan.scan.elements[size_t(element)];
        if (e.begin < begin || e.end > end)
            continue;
        out->append(plan.xml.substr(begin, e.begin - begin));
        begin = e.end;
    }
    out->append(plan.xml.substr(begin, end - begin));
}

// The content elements of the pages' parts other than `except`, in form order.
std::vector<int> ContentOfPages(const FormPlan &plan, int except)
{
    std::vector<int> content;
    for (size_t part = 0; part < plan.parts.size(); ++part)
        if (int(part) != except && plan.parts[part].page)
            content.insert(content.end(), plan.parts[part].content.begin(), plan.parts[part].content.end());
    // Element indices rise with their position in the text, so this gives the order that
    // AppendWithout needs.
    std::sort(content.begin(), content.end());
    return content;
}

// The form of the window: the whole form without the pages' parts.
std::string FormOfWindow(const FormPlan &plan)
{
    // With -1 no page is excepted. The page elements themselves stay, with their properties, so
    // the tab control keeps the same pages at the same places.
    std::string form;
    AppendWithout(&form, plan, 0, plan.xml.size(), ContentOfPages(plan, -1));
    return form;
}

// The kind of control a form's widget element is, by its class and its
// `display` property; 0 for none.
int KindOfElement(const FormScan &scan, int element)
{
    static const std::pair<std::string_view, int> CLASSES[] = {
        {"OnOffSwitch", KIND_SWITCH},    {"Led", KIND_LED},           {"TimerCtrl", KIND_TIMER},
        {"AirframeView", KIND_AIRFRAME}, {"StripChart", KIND_CHART},  {"QRadioButton", KIND_SELECTION},
        {"QCheckBox", KIND_CHECKBOX},    {"QPushButton", KIND_BUTTON}, {"QDoubleSpinBox", KIND_NUMERIC},
        {"QComboBox", KIND_RING},        {"QTabWidget", KIND_TAB},       {"TextTable", KIND_TABLE},
    };
    const std::string_view className = AttributeOf(scan, element, "class");
    for (const auto &[name, kind] : CLASSES)
        if (className == name)
            return kind;
    if (className == "QLabel")
        if (const std::string *display = FormProperty(scan, element, "display")) {
            if (*display == "int") return KIND_INT_DISPLAY;
            if (*display == "real") return KIND_REAL_DISPLAY;
            if (*display == "text") return KIND_TEXT_DISPLAY;
        }
    return 0;
}

}  // namespace

bool PlanForm(std::string_view xml, FormPlan *plan)
{
    // `plan` must be fresh: the name map and the parts are added to, not cleared. FormOfPart later
    // cuts its text from this view, so the caller's text must outlive the plan.
    plan->xml = xml;
    std::string error;
    if (!ScanForm(xml, &plan->scan, &error) || plan->scan.elements[0].name != "ui")
        return false;
    const FormScan &scan = plan->scan;
    plan->root = FormChild(scan, 0, "widget");
    if (plan->root < 0)
        return false;
    // emplace leaves an existing entry alone, which keeps the first widget of a name. The keys
    // view strings in plan->scan, so those elements must stay in place while the map is used.
    for (size_t i = 0; i < scan.elements.size(); ++i)
        if (IsWidget(scan, int(i)))
            if (const std::string *name = FormAttribute(scan.elements[i], "name"))
                plan->widgetByName.emplace(*name, int(i));
    const std::vector<char> plainParts = PlainParts(scan);

    // The pages of the tab controls that lie on no page themselves.
    std::vector<PlannedPart> pages;
    // Tab controls on a page of another are passed over: their pages belong to the outer page's
    // content and are built with it.
    for (size_t i = 0; i < scan.elements.size(); ++i) {
        if (!IsWidget(scan, int(i)) || AttributeOf(scan, int(i), "class") != "QTabWidget" ||
            EnclosingPage(scan, int(i)).first >= 0)
            continue;
        const std::string *current = FormProperty(scan, int(i), "currentIndex");
        const std::string *visible = FormProperty(scan, int(i), "visible");
        const int shown = current != nullptr ? std::atoi(current->c_str()) : 0;
        const bool hidden = visible != nullptr && *visible == "false";
        int place = 0;
        for (int page = scan.elements[i].firstChild; page >= 0; page = scan.elements[size_t(page)].nextSibling) {
            if (!IsWidget(scan, page))
                continue;
            PlannedPart part;
            part.host = page;
            part.page = true;
            // With currentIndex 1 and three pages, only the second gets true. Under a hidden tab
            // control no page does, and `place` then need not advance.
            part.shownAtLoad = !hidden && place++ == shown;
            part.content = ContentOf(scan, page);
            bool plain = !HoldsRunningTimer(scan, page);
            for (int element : part.content) {
                plain = plain && plainParts[size_t(element)] != 0;
                part.laidOut = part.laidOut || scan.elements[size_t(element)].name == "layout";
            }
            // A page left out here, for unplain content, a running timer or no content, keeps the
            // mark of its surroundings and is built along with them.
            if (plain && !part.content.empty())
                pages.push_back(std::move(part));
        }
    }
    // The window is a part when the whole form is plain and starts no timer.
    plan->partOf.assign(scan.elements.size(), -1);
    // plainParts[0] speaks for the whole tree, pages included, so a single unplain page also keeps
    // the window from being a part.
    if (plainParts[0] != 0 && !HoldsRunningTimer(scan, plan->root)) {
        PlannedPart window;
        window.host = plan->root;
        plan->parts.push_back(std::move(window));
        MarkPart(plan, 0, 0);
    }
    for (PlannedPart &page : pages) {
        // The first page gets 1 after a window part and 0 without one. Only its content is marked;
        // the page element stays with the window.
        const int index = int(plan->parts.size());
        for (int element : page.content)
            MarkPart(plan, element, index);
        plan->parts.push_back(std::move(page));
    }
    // Falling back to one piece is no error: without parts, FormOfPart with index -1 gives the
    // complete form.
    if (!ReferencesHold(*plan)) {
        plan->parts.clear();
        plan->partOf.assign(scan.elements.size(), -1);
    }
    return true;
}

std::string FormOfPart(const FormPlan &plan, int index)
{
    // The test for a negative index must come first, since it guards the access to the parts.
    if (index < 0 || !plan.parts[size_t(index)].page)
        return FormOfWindow(plan);
    const FormElement &root = plan.scan.elements[size_t(plan.root)];
    std::string form(plan.xml.substr(0, root.begin));
    form += std::string("<widget class=\"QMainWindow\" name=\"") + PART_HOLDER + "\">";
    form += std::string("<widget class=\"QWidget\" name=\"") + PAGE_HOLDER + "\">";
    for (int element : plan.parts[size_t(index)].content) {
        const FormElement &e = plan.scan.elements[size_t(element)];
        form.append(plan.xml.substr(e.begin, e.end - e.begin));
    }
    form += "</widget></widget>";
    form.append(plan.xml.substr(root.end));
    return form;
}

int CheckAgainstControlTable(const FormPlan &plan, int resource,
                             std::vector<std::pair<const ControlEntry *, int>> *found, std::string *problem)
{
    const FormScan &scan = plan.scan;
    for (int i = 0; i < ControlTableSize; ++i) {
        const ControlEntry &entry = ControlTable[i];
        if (entry.resource != resource)
            continue;
        // The map knows just the first widget of a name. When an error returns, *found may already
        // hold the rows before it.
        const auto at = plan.widgetByName.find(entry.name);
        if (at == plan.widgetByName.end() || KindOfElement(scan, at->second) != entry.kind) {
            *problem = std::string("control ") + entry.name +
                       (at == plan.widgetByName.end() ? " is missing" : " is of another kind");
            return UI_ERR_CONTROL_MISSING;
        }
        const auto [page, place] = EnclosingPage(scan, at->second);
        const int tabs = page >= 0 ? scan.elements[size_t(page)].parent : -1;
        // A top control must lie on no page. Any other must lie on a page whose tab control bears
        // the name of `entry.tab`; with `entry.page` 2 that page must be the tab control's third
        // widget child.
        if (entry.place == PLACE_TOP ? page >= 0
                                     : (page < 0 || AttributeOf(scan, tabs, "name") != ControlName(entry.tab) ||
                                        place != entry.page)) {
            *problem = std::string("control ") + entry.name + " is misplaced";
            return UI_ERR_CONTROL_MISSING;
        }
        found->emplace_back(&entry, at->second);
    }
    for (size_t i = 0; i < scan.elements.size(); ++i) {
        if (!IsWidget(scan, int(i)))
            continue;
        const std::string *name = FormProperty(scan, int(i), "callback");
        if (name == nullptr)
            continue;
        if (LookUpCallback(QString::fromStdString(*name)) == nullptr) {
            *problem = "unknown callback " + *name;
            return UI_ERR_CALLBACK;
        }
        // The element's index is compared, not its name: a second widget with a control's name is
        // still no control of the program. *found must be complete by now, so this loop follows
        // the one over the table.
        const bool named = std::any_of(found->begin(), found->end(),
                                       [i](const auto &pair) { return pair.second == int(i); });
        if (!named) {  // a callback on a widget the program cannot address
            *problem = "callback " + *name + " on " + std::string(AttributeOf(scan, int(i), "name")) +
                       ", which is no control of the program";
            return UI_ERR_CALLBACK;
        }
    }
    return 0;
}

}  // namespace ui_runtime
