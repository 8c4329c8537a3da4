// The history window; see history_window.h.
#include "app/history_window.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/history.h"
#include "files/history_actions.h"
#include "files/history_store.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

HistoryWindowRecord HistoryWindowState;

namespace {

constexpr char NO_VALUE[] = "—";  // what the history shows for a value it lacks

// The texts the window's code writes, by language (the form holds the
// rest).
struct WindowTexts {
    const char *listColumns[5];
    const char *entryColumns[4];  // one entry beside the pages and the controller
    const char *setting;          // the first column of a comparison
    const char *comparedColumn;   // a compared entry's column: kind, time below
    const char *journalColumns[4];
    const char *sent, *received;
    const char *allAircraft, *allKinds;
    const char *noDifferences;    // the list's count when it cannot be told
    const char *listed;           // %zu listed of %zu in all
    const char *chooseHint;
    const char *chosenMany;       // %zu entries chosen
    const char *entryHeading;     // kind, time
    const char *entryDiffers;     // %d from the pages, %d from the controller
    const char *entryDiffersPages;  // %d from the pages; the controller unknown
    const char *entryNoConfig;
    const char *comparedDiffer;   // %d settings differ
    const char *comparedNoConfig;
    const char *markEntry;        // %s: the entry's value
    const char *markOther;        // %s: the other entry's value
    const char *storeOpening, *storeKept, *storeOff;  // storeKept: %s the path
    const char *storeWaiting;     // writes wait: the database refuses them
};

const WindowTexts ENGLISH_TEXTS = {
    {"Time", "Kind", "Aircraft", "Label", "Differences"},
    {"Setting", "This entry", "Pages", "Controller"},
    "Setting",
    "%s\n%s",
    {"Time", "Direction", "What", "Bytes"},
    "Sent",
    "Received",
    "All aircraft",
    "All kinds",
    "—",
    "Entries listed: %zu of %zu",
    "Choose an entry to see its values beside the pages and the controller, or two to "
    "compare them.",
    "%zu entries chosen: choose one to see its values, or two to compare them.",
    "%s · %s",
    "Settings that differ: pages %d, controller %d",
    "Settings that differ: pages %d; controller not read",
    "This entry holds no configuration",
    "Settings that differ between the two entries: %d",
    "One of the two entries holds no configuration",
    "This entry: %s",
    "Other entry: %s",
    "Opening the history…",
    "Kept in %s",
    "Not kept during this run",
    "Entries wait to be written: the database refuses them",
};

const WindowTexts CHINESE_TEXTS = {
    {"时间", "类型", "飞行器", "标签", "不同项"},
    {"参数", "此条目", "页面", "飞控"},
    "参数",
    "%s\n%s",
    {"时间", "方向", "内容", "字节"},
    "发送",
    "接收",
    "全部飞行器",
    "全部类型",
    "—",
    "列出 %zu 条，共 %zu 条",
    "选择一个条目可查看其参数与页面、飞控的对照，选择两个条目可进行比较。",
    "已选择 %zu 个条目：选择一个可查看其参数，选择两个可进行比较。",
    "%s · %s",
    "不同的参数：页面 %d 项，飞控 %d 项",
    "不同的参数：页面 %d 项；飞控参数未知",
    "该条目不包含参数",
    "两个条目之间不同的参数：%d 项",
    "两个条目之一不包含参数",
    "此条目：%s",
    "另一条目：%s",
    "正在打开历史记录…",
    "保存在 %s",
    "本次运行不保存历史记录",
    "条目等待写入：数据库拒绝写入",
};

const WindowTexts &Texts()
{
    return LanguageSetting == LANGUAGE_ENGLISH ? ENGLISH_TEXTS : CHINESE_TEXTS;
}

// printf into a string.
template <typename... Args>
std::string Format(const char *format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A table's rows from texts, row by row.
void ShowRows(int page, int control, const std::vector<std::string> &cells, int columns)
{
    std::vector<const char *> pointers;
    pointers.reserve(cells.size());
    for (const std::string &cell : cells)
        pointers.push_back(cell.c_str());
    SetTableRows(page, control, columns > 0 ? int(cells.size()) / columns : 0, pointers.data());
}

void ShowColumns(int page, int control, const std::vector<std::string> &titles)
{
    std::vector<const char *> pointers;
    for (const std::string &title : titles)
        pointers.push_back(title.c_str());
    SetTableColumns(page, control, int(pointers.size()), pointers.data());
}

// The one entry chosen, or nullptr when none or several are.
const HistoryEntry *TheChosenEntry()
{
    return HistoryWindowState.chosen.size() == 1 ? FindHistoryEntry(HistoryWindowState.chosen[0])
                                                 : nullptr;
}

// The aircraft ring: every aircraft met, the filter chosen.  Its items are
// written only when they change, so that a ring the pilot holds open is
// left alone.  A filter by an aircraft no longer met (a fresh history)
// lists them all.
void ShowAircraftFilter()
{
    HistoryWindowRecord &window = HistoryWindowState;
    const int page = HISTORY_ENTRIES_PAGE;
    const std::vector<HistoryAircraft> &aircraft = HistoryAircraftList();
    std::vector<std::string> items = {Texts().allAircraft, HistoryAircraftText(0)};
    std::vector<int> values = {HISTORY_ANY, 0};
    for (const HistoryAircraft &known : aircraft) {
        items.push_back(HistoryAircraftText(known.id));
        values.push_back(int(known.id));
    }
    if (window.filter.aircraft > int64_t(aircraft.size()))
        window.filter.aircraft = HISTORY_ANY;
    if (items != window.aircraftItems) {
        ClearListCtrl(page, HISTORY_AIRCRAFT_FILTER);
        for (size_t k = 0; k < items.size(); ++k)
            InsertListItem(page, HISTORY_AIRCRAFT_FILTER, -1, items[k].c_str(), values[k]);
        window.aircraftItems = std::move(items);
    }
    SetCtrlVal(page, HISTORY_AIRCRAFT_FILTER, int(window.filter.aircraft));
}

// The kind ring: every kind, the filter chosen.
void ShowKindFilter()
{
    const int page = HISTORY_ENTRIES_PAGE;
    ClearListCtrl(page, HISTORY_KIND_FILTER);
    InsertListItem(page, HISTORY_KIND_FILTER, -1, Texts().allKinds, HISTORY_ANY);
    for (int kind = 0; kind < HISTORY_KIND_COUNT; ++kind)
        InsertListItem(page, HISTORY_KIND_FILTER, -1, HistoryKindText(HistoryKind(kind)), kind);
    SetCtrlVal(page, HISTORY_KIND_FILTER, HistoryWindowState.filter.kind);
}

// The entries that pass the filter, newest first; those chosen before
// that are still listed stay chosen.
void ShowList()
{
    const WindowTexts &texts = Texts();
    HistoryWindowRecord &window = HistoryWindowState;
    const int page = HISTORY_ENTRIES_PAGE;
    const std::vector<HistoryEntrySummary> list = ListHistoryEntries(window.filter);
    std::vector<std::string> cells;
    cells.reserve(list.size() * 5);
    window.listed.clear();
    window.listed.reserve(list.size());
    for (const HistoryEntrySummary &line : list) {
        cells.push_back(line.localTime);
        cells.push_back(line.kindText);
        cells.push_back(line.aircraftText);
        cells.push_back(line.label);
        cells.push_back(line.differences < 0 ? texts.noDifferences
                                             : std::to_string(line.differences));
        window.listed.push_back(line.id);
    }
    ShowColumns(page, HISTORY_LIST, {std::begin(texts.listColumns), std::end(texts.listColumns)});
    ShowRows(page, HISTORY_LIST, cells, 5);
    SetCtrlVal(page, HISTORY_COUNT,
               Format(texts.listed, list.size(), History.entries.size()).c_str());

    // Those chosen before that are still listed stay chosen (the pilot may
    // have chosen every row: the lookup must not go over them all each time).
    std::vector<int64_t> before = window.chosen;
    std::sort(before.begin(), before.end());
    std::vector<int64_t> still;
    std::vector<int> rows;
    for (size_t row = 0; row < window.listed.size(); ++row)
        if (std::binary_search(before.begin(), before.end(), window.listed[row])) {
            still.push_back(window.listed[row]);
            rows.push_back(int(row));
        }
    window.chosen = std::move(still);
    SetTableSelection(page, HISTORY_LIST, rows.data(), int(rows.size()));
    window.entriesShown = History.entriesGeneration;
}

// The values of the chosen entry beside the pages' and the controller's,
// or the two chosen compared, older first; only what changed is written,
// so that a screen reader in the table keeps its place.
void ShowValues()
{
    const WindowTexts &texts = Texts();
    HistoryWindowRecord &window = HistoryWindowState;
    const int page = HISTORY_ENTRIES_PAGE;
    std::vector<std::string> columns, cells;
    struct Mark {
        int row, column;
        std::string text;
    };
    std::vector<Mark> marks;
    std::string caption;
    if (window.chosen.size() == 1) {
        columns.assign(std::begin(texts.entryColumns), std::end(texts.entryColumns));
        const HistoryEntry *entry = FindHistoryEntry(window.chosen[0]);
        int pagesDiffer = 0, controllerDiffers = 0;
        bool controllerKnown = false;
        for (const HistoryValueRow &row : HistoryEntryValues(window.chosen[0])) {
            controllerKnown = controllerKnown || row.controllerText != NO_VALUE;
            const int at = int(cells.size()) / 4;
            cells.insert(cells.end(), {row.caption, row.entryText, row.pagesText, row.controllerText});
            if (row.pagesDiffer) {
                ++pagesDiffer;
                marks.push_back({at, 2, Format(texts.markEntry, row.entryText.c_str())});
            }
            if (row.controllerDiffers) {
                ++controllerDiffers;
                marks.push_back({at, 3, Format(texts.markEntry, row.entryText.c_str())});
            }
        }
        if (entry != nullptr) {
            caption = Format(texts.entryHeading, HistoryKindText(entry->kind, entry->confirmed),
                             HistoryLocalTime(entry->timeMs).c_str()) +
                      "\n" +
                      (!entry->hasConfig ? std::string(texts.entryNoConfig)
                       : controllerKnown ? Format(texts.entryDiffers, pagesDiffer, controllerDiffers)
                                           : Format(texts.entryDiffersPages, pagesDiffer));
        }
    } else if (window.chosen.size() == 2) {
        // The list is newest first: the second chosen is the older.
        const int64_t older = window.chosen[1], newer = window.chosen[0];
        columns.push_back(texts.setting);
        for (int64_t id : {older, newer}) {
            const HistoryEntry *entry = FindHistoryEntry(id);
            columns.push_back(entry == nullptr
                                  ? std::string(NO_VALUE)
                                  : Format(texts.comparedColumn,
                                           HistoryKindText(entry->kind, entry->confirmed),
                                           HistoryLocalTime(entry->timeMs).c_str()));
        }
        int differing = 0;
        bool bothHold = true;
        for (const HistoryComparisonRow &row : CompareHistoryEntries(older, newer)) {
            const int at = int(cells.size()) / 3;
            cells.insert(cells.end(), {row.caption, row.firstText, row.secondText});
            bothHold = bothHold && row.firstText != NO_VALUE && row.secondText != NO_VALUE;
            if (row.differs) {
                ++differing;
                marks.push_back({at, 1, Format(texts.markOther, row.secondText.c_str())});
                marks.push_back({at, 2, Format(texts.markOther, row.firstText.c_str())});
            }
        }
        caption = bothHold ? Format(texts.comparedDiffer, differing) : texts.comparedNoConfig;
    } else {
        columns.assign(std::begin(texts.entryColumns), std::end(texts.entryColumns));
        caption = window.chosen.empty() ? texts.chooseHint
                                        : Format(texts.chosenMany, window.chosen.size());
    }
    SetCtrlVal(page, HISTORY_VALUES_CAPTION, caption.c_str());

    // Everything shown, as one list of texts: unchanged, nothing is written.
    std::vector<std::string> shown = columns;
    shown.push_back("");
    shown.insert(shown.end(), cells.begin(), cells.end());
    for (const Mark &mark : marks)
        shown.push_back(std::to_string(mark.row) + ":" + std::to_string(mark.column) + ":" + mark.text);
    if (shown == window.valuesShown)
        return;
    window.valuesShown = std::move(shown);
    ShowColumns(page, HISTORY_VALUES, columns);
    ShowRows(page, HISTORY_VALUES, cells, int(columns.size()));
    for (const Mark &mark : marks)
        SetTableCellMark(page, HISTORY_VALUES, mark.row, mark.column, mark.text.c_str());
}

// The buttons that act on one entry are dimmed unless one is chosen, and
// those that need its configuration or its aircraft unless it has them.
void ShowButtons()
{
    const HistoryEntry *entry = TheChosenEntry();
    const int page = HISTORY_ENTRIES_PAGE;
    const bool one = entry != nullptr, config = one && entry->hasConfig;
    SetCtrlAttribute(page, HISTORY_LOAD_BUTTON, ATTR_DIMMED, !config);
    SetCtrlAttribute(page, HISTORY_SAVE_FILE_BUTTON, ATTR_DIMMED, !config);
    SetCtrlAttribute(page, HISTORY_SAVE_TEXT_BUTTON, ATTR_DIMMED, !config);
    SetCtrlAttribute(page, HISTORY_LABEL_BUTTON, ATTR_DIMMED, !one);
    SetCtrlAttribute(page, HISTORY_DELETE_BUTTON, ATTR_DIMMED, !one);
    SetCtrlAttribute(page, HISTORY_NAME_BUTTON, ATTR_DIMMED, !(one && entry->aircraft != 0));
}

void ShowJournal()
{
    const WindowTexts &texts = Texts();
    const std::vector<HistoryJournalRow> journal = ListHistoryJournal();
    std::vector<std::string> cells;
    cells.reserve(journal.size() * 4);
    for (const HistoryJournalRow &line : journal) {
        cells.push_back(line.localTime);
        cells.push_back(line.direction == JOURNAL_SENT ? texts.sent : texts.received);
        cells.push_back(line.what);
        cells.push_back(line.bytes);
    }
    const int page = HISTORY_JOURNAL_PAGE;
    ShowColumns(page, HISTORY_JOURNAL,
                {std::begin(texts.journalColumns), std::end(texts.journalColumns)});
    ShowRows(page, HISTORY_JOURNAL, cells, 4);
    HistoryWindowState.journalShown = History.journalGeneration;
}

// The journal, when its page is on view and it has changed since it was
// last listed.
void ShowJournalWhenOnView()
{
    int page = 0;
    GetActiveTabPage(HISTORY_PANEL, HISTORY_TABS, &page);
    if (page == HISTORY_JOURNAL_PAGE_INDEX &&
        HistoryWindowState.journalShown != History.journalGeneration)
        ShowJournal();
}

// Where the history is kept, in a line of the window, the whole path in
// its tool tip; or that entries wait, the reason in the tool tip.
void ShowStore()
{
    const WindowTexts &texts = Texts();
    std::string line;
    std::string path;
    switch (History.status) {
    case STORE_OPEN:
    case STORE_REPLACED: {
        path = HistoryDatabasePath();
        std::string shown = path;
        if (const char *home = std::getenv("HOME");
            home != nullptr && *home != '\0' && shown.rfind(std::string(home) + "/", 0) == 0)
            shown = "~" + shown.substr(std::string(home).size());
        // The end of a long path, from a whole character on; the tool tip
        // has it all.
        enum { SHOWN_MAX = 72 };
        if (shown.size() > SHOWN_MAX) {
            size_t from = shown.size() - SHOWN_MAX;
            while (from < shown.size() && (uint8_t(shown[from]) & 0xC0) == 0x80)
                ++from;
            shown = "…" + shown.substr(from);
        }
        line = Format(texts.storeKept, shown.c_str());
        if (std::string reason; HistoryStoreWriteFault(&reason)) {
            line = texts.storeWaiting;
            path = reason;
        }
        break;
    }
    case STORE_OFF:
        line = texts.storeOff;
        break;
    default:
        line = texts.storeOpening;
        break;
    }
    SetCtrlVal(HISTORY_PANEL, HISTORY_STORE_STATUS, line.c_str());
    SetCtrlAttribute(HISTORY_PANEL, HISTORY_STORE_STATUS, ATTR_TOOLTIP_TEXT, path.c_str());
}

// Everything the window shows, from the record and the history.
void FillWindow()
{
    HistoryWindowState.panelFilled = HISTORY_PANEL;
    HistoryWindowState.valuesShown.clear();
    HistoryWindowState.aircraftItems.clear();
    ShowAircraftFilter();
    ShowKindFilter();
    ShowList();
    ShowValues();
    ShowButtons();
    HistoryWindowState.journalShown = ~0ull;
    ShowJournalWhenOnView();
    ShowStore();
}

// After an action: what it changed comes into view at once.
void Refresh()
{
    if (HistoryWindowState.panelFilled != HISTORY_PANEL) {
        FillWindow();
        return;
    }
    if (HistoryWindowState.entriesShown != History.entriesGeneration) {
        ShowAircraftFilter();
        ShowList();
    }
    ShowValues();
    ShowButtons();
    ShowJournalWhenOnView();
    ShowStore();
}

// The chosen entry's id, or 0 (the buttons are dimmed then; a press that
// came anyway finds nothing to do).
int64_t ChosenId()
{
    const HistoryEntry *entry = TheChosenEntry();
    return entry != nullptr ? entry->id : 0;
}

// Runs `act` on the chosen entry when the event is a commit, then brings
// the window up to date.
template <typename Act>
int OnChosen(int event, Act act)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (const int64_t id = ChosenId(); id != 0)
        act(id);
    Refresh();
    return 0;
}

}  // namespace

void ResetHistoryWindowRecords(void)
{
    HistoryWindowState = HistoryWindowRecord{};
}

bool HistoryWindowShown(void)
{
    int shown = 0;
    return GetPanelAttribute(HISTORY_PANEL, ATTR_VISIBLE, &shown) == 0 && shown == 1;
}

void ShowHistoryWindowAgain(void)
{
    FillWindow();
    SetCtrlAttribute(HISTORY_PANEL, HISTORY_TIMER, ATTR_ENABLED, 1);
    DisplayPanel(HISTORY_PANEL);
}

int OpenHistoryWindow(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        ShowHistoryWindowAgain();
    return 0;
}

int CloseHistoryWindow(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT) {
        SetCtrlAttribute(HISTORY_PANEL, HISTORY_TIMER, ATTR_ENABLED, 0);
        HidePanel(HISTORY_PANEL);
    }
    return 0;
}

int HistoryTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    if (!HistoryWindowShown()) {  // closed by the window's own close box
        SetCtrlAttribute(HISTORY_PANEL, HISTORY_TIMER, ATTR_ENABLED, 0);
        return 0;
    }
    Refresh();
    return 0;
}

int HistoryPageChosen(int, int, int event, void *, int, int)
{
    if (event == EVENT_VAL_CHANGED)
        ShowJournalWhenOnView();
    return 0;
}

int HistoryFilterChosen(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_VAL_CHANGED)
        return 0;
    int value = HISTORY_ANY;
    GetCtrlVal(panel, control, &value);
    if (control == HISTORY_AIRCRAFT_FILTER)
        HistoryWindowState.filter.aircraft = value;
    else
        HistoryWindowState.filter.kind = value;
    ShowList();
    ShowValues();
    ShowButtons();
    return 0;
}

int HistoryChoose(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_VAL_CHANGED)
        return 0;
    HistoryWindowRecord &window = HistoryWindowState;
    int count = 0;
    std::vector<int> rows(window.listed.size());
    GetTableSelection(panel, control, rows.data(), int(rows.size()), &count);
    rows.resize(size_t(std::min<int>(count, int(rows.size()))));
    window.chosen.clear();
    for (int row : rows)
        if (row >= 0 && size_t(row) < window.listed.size())
            window.chosen.push_back(window.listed[size_t(row)]);
    ShowValues();
    ShowButtons();
    return 0;
}

int HistoryLoadIntoPages(int, int, int event, void *, int, int)
{
    return OnChosen(event, [](int64_t id) { LoadHistoryEntryIntoPages(id); });
}

int HistorySaveAsFile(int, int, int event, void *, int, int)
{
    return OnChosen(event, [](int64_t id) { SaveHistoryEntryAsSettingsFile(id); });
}

int HistorySaveAsText(int, int, int event, void *, int, int)
{
    return OnChosen(event, [](int64_t id) { SaveHistoryEntryAsText(id); });
}

int HistoryLoadText(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    LoadHistoryText();
    Refresh();
    return 0;
}

int HistoryLabel(int, int, int event, void *, int, int)
{
    return OnChosen(event, [](int64_t id) {
        std::string label = FindHistoryEntry(id)->label;
        if (AskForText(MSG_HISTORY_LABEL_PROMPT, "", &label, HISTORY_LABEL_MAX_BYTES))
            SetHistoryLabel(id, label);
    });
}

int HistoryDelete(int, int, int event, void *, int, int)
{
    return OnChosen(event, [](int64_t id) { AskToDeleteHistoryEntry(id); });
}

int HistoryNameAircraft(int, int, int event, void *, int, int)
{
    return OnChosen(event, [](int64_t id) {
        const int64_t aircraft = FindHistoryEntry(id)->aircraft;
        if (aircraft < 1 || aircraft > int64_t(HistoryAircraftList().size()))
            return;
        const HistoryAircraft &known = HistoryAircraftList()[size_t(aircraft - 1)];
        const std::string values = Format("%u · %u · %u · %u", unsigned(known.info[0]),
                                          unsigned(known.info[1]), unsigned(known.info[2]),
                                          unsigned(known.info[3]));
        std::string name = known.name;
        if (AskForText(MSG_HISTORY_NAME_PROMPT, values, &name, HISTORY_NAME_MAX_BYTES))
            NameHistoryAircraft(aircraft, name);
    });
}
