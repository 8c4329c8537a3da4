// The user-interface runtime of rotordesk: panels from resource files,
// controls addressed by (panel or page handle, control id), tab and timer
// controls, modal pop-ups, the event loop and plain file functions.
//
// Handles are small positive integers; 0 is never a valid handle.  Control
// ids come from ui/panels.h.  Every operation that can fail returns a
// negative UiError and leaves everything as it was.  Only the operator's
// actions raise events: values written through these operations raise none.
#pragma once

#include <cstddef>

// Events passed to a control callback.
enum UiEvent {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,            // the operator pressed a button or finished
                                 // changing a value
    EVENT_VAL_CHANGED = 2,       // the operator changed a value (raised just
                                 // before EVENT_COMMIT)
    EVENT_LEFT_DOUBLE_CLICK = 3, // double click with the left mouse button
    EVENT_TIMER_TICK = 4,        // an enabled timer control's interval elapsed
};

// Attributes for SetCtrlAttribute / GetCtrlAttribute.
enum UiAttribute {
    ATTR_VISIBLE = 1,         // int 0/1; a control's label follows it
    ATTR_DIMMED = 2,          // int 0/1; a dimmed control takes no input
    ATTR_ENABLED = 3,         // int 0/1; timer controls: ticking or not
    ATTR_MAX_VALUE = 4,       // double; numerics
    ATTR_MIN_VALUE = 5,       // double; numerics
    ATTR_LABEL_TEXT = 6,      // text; the control's label
    ATTR_MARK_TEXT = 7,       // text; "" unmarked.  A marked control wears a
                              // dashed frame around it and shows the text as its tool
                              // tip and accessible description; unmarking
                              // gives it back its own tool tip
    ATTR_TOOLTIP_TEXT = 8,    // text; the control's own tool tip, shown while
                              // the pointer rests on it (while it is not
                              // marked) and its description to assistive
                              // technology; empty: none
    ATTR_CAPTION_TEXT = 9,    // text, read only; what a button, switch, box
                              // or selection button shows on itself
};

// Negative results of the operations.
enum UiError {
    UI_ERR_NOT_STARTED = -1,   // InitCVIRTE has not succeeded
    UI_ERR_FILE = -2,          // resource file missing or damaged
    UI_ERR_RESOURCE = -3,      // no such panel resource in the file
    UI_ERR_FORM = -4,          // the form cannot be built
    UI_ERR_CONTROL_MISSING = -5, // a control of panels.h is missing,
                                 // misplaced or of another kind in the form
    UI_ERR_CALLBACK = -6,      // a callback named in the form is unknown
    UI_ERR_HANDLE = -7,        // no such panel or page handle
    UI_ERR_CONTROL = -8,       // no such control on that panel or page
    UI_ERR_TYPE = -9,          // value or attribute does not suit the control
    UI_ERR_ARGUMENT = -10,     // bad argument (null pointer, range)
};

typedef int (*CtrlCallbackPtr)(int panel, int control, int event,
                               void *callbackData, int eventData1,
                               int eventData2);

// Declares a control callback of the runtime's shape; each module's header
// declares its own callbacks with it.
#define ROTORDESK_CALLBACK(name) \
    int name(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)

// One row of the program's callback table: the name a form gives in its
// `callback` property and the function it stands for.
struct CallbackEntry {
    const char *name;
    CtrlCallbackPtr function;
};

// Hands the program's callback table to the runtime; LoadPanel resolves
// every form's callback names against it.  The table must outlive the run.
void SetCallbackTable(const CallbackEntry *table, int count);

// Starts the runtime.  argv is the program's argument vector (terminated by
// a null pointer).  Returns 1 on success and 0 when no user interface can be
// started (no display); the other arguments are unused and should be 0.
int InitCVIRTE(void *instance, char *argv[], void *reserved);

// Loads panel `resource` (1 to 10) of resource file `fileName` as a hidden
// top-level window.  A bare file name is looked for in ROTORDESK_UI_DIR (if
// set), beside the executable, then in the installed data directory.
// Returns the panel handle, or a negative UiError when the file is missing
// or damaged, the resource does not exist, a control of panels.h is missing,
// misplaced or of another kind than the control table says, or a callback
// named in the form is not in the table.
// `parent` must be 0 (top level).
int LoadPanel(int parent, const char *fileName, int resource);
// After a LoadPanel that failed: one line naming the resource file and what
// is wrong with it, e.g. "/usr/share/rotordesk/uc.u: missing",
// "uc.u: missing (looked in /opt/ui, /usr/bin)" or "ue.u: damaged (entry
// panel5.ui fails its checksum)".  Empty after a LoadPanel that succeeded.
const char *LoadPanelFailure(void);

int DisplayPanel(int panel);  // shows and raises the window
int HidePanel(int panel);
int DiscardPanel(int panel);  // destroys the panel and its page handles
// ATTR_VISIBLE of a top-level panel: 1 while its window is shown (the
// operator may have closed it).
int GetPanelAttribute(int panel, int attribute, int *value);

// How many of the operator's actions have reached a callback since start:
// presses of buttons, switches and boxes, changed values, ring choices and
// double clicks, i.e. every event but a timer tick.  A changed value held
// while a callback or a pop-up was running counts when it is delivered; a
// press dropped then is not counted.
unsigned long OperatorActionCount(void);

// Calls callbacks until QuitUserInterface; returns its argument.  Returns
// at once with UI_ERR_NOT_STARTED before InitCVIRTE.
int RunUserInterface(void);
int QuitUserInterface(int result);

// Page `pageIndex` (from 0) of tab control `tabControl` on `panel`; the page
// handle works like a panel handle for the control operations.
int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex,
                              int *pageHandle);
// Index of the page shown by `tabControl`, from 0.
int GetActiveTabPage(int panel, int tabControl, int *pageIndex);
// Marks the tab of page `page` (a handle from GetPanelHandleFromTabPage):
// `mark` is shown right after the tab's own text (" (2)" after "Gains"
// shows "Gains (2)"), and `description` is the tab's tool tip and what it
// tells assistive technology beside its name.  Two empty texts take the
// mark away: the tab shows its own text and tool tip again.  Returns 0,
// UI_ERR_NOT_STARTED before InitCVIRTE, UI_ERR_HANDLE for a handle that is
// no tab page, UI_ERR_ARGUMENT for a null text.
int SetTabPageMark(int page, const char *mark, const char *description);

// Values.  Numerics hold a single-precision value (float; read as double it
// is widened exactly) and are coerced into their minimum and maximum.
// Switches, check boxes, selection buttons, LEDs, integer displays and rings
// hold an int; real displays a double; text displays and labels a text.
int GetCtrlVal(int panel, int control, int *value);
int GetCtrlVal(int panel, int control, float *value);
int GetCtrlVal(int panel, int control, double *value);
// Copies the text of a text display, NUL-terminated and cut to `size` bytes.
int GetCtrlVal(int panel, int control, char *text, size_t size);

// Writing a value the control already holds does nothing.  What the screen
// shows is brought up to date at the display's pace (at most 20 times a
// second), not on every write.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const char *text);

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char *text);
int GetCtrlAttribute(int panel, int control, int attribute, int *value);
int GetCtrlAttribute(int panel, int control, int attribute, double *value);
int GetCtrlAttribute(int panel, int control, int attribute, char *text,
                     size_t size);

// Gives an airframe diagram its motor layout: the pitch, roll and yaw
// coefficients of motors 1 to 8 (a motor whose three are 0 is not drawn).
int SetAirframeLayout(int panel, int control, const int pitch[8],
                      const int roll[8], const int yaw[8]);

// Strip charts.  A chart holds CHART_TRACE_COUNT traces, each hidden until
// set; its text value (SetCtrlVal / GetCtrlVal with a text) is what it
// tells assistive technology, normally the latest value of each trace.
enum { CHART_TRACE_COUNT = 18 };
// Shows trace `trace` (0 to CHART_TRACE_COUNT - 1) of chart `control` with
// `caption` in the legend, in colour `rgb` (0xRRGGBB), through the n points
// (x[i], y[i]) in order; a null caption hides the trace (x, y may then be
// null).  Returns 0, or UI_ERR_ARGUMENT for a trace out of range or null
// points with n above 0, UI_ERR_TYPE for a control that is no chart.
int SetChartTrace(int panel, int control, int trace, const char *caption, unsigned rgb,
                  const double *x, const double *y, int n);
// The ranges of the chart's time (x) and value (y) axes.
int SetChartAxes(int panel, int control, double xMin, double xMax, double yMin, double yMax);
// A line shown over the plot, such as that the data is not live; "" for none.
int SetChartNote(int panel, int control, const char *text);
// Pixel columns of the chart's plot area (1 or more): more points per trace
// than this draw nothing more.
int GetChartColumns(int panel, int control, int *columns);

// Tables: rows of texts under column titles.  The operator chooses rows
// (a click, Ctrl or Shift with it, the arrow keys); each change of the
// choice raises EVENT_VAL_CHANGED and then EVENT_COMMIT.  The program's
// writes raise nothing.  Rows are numbered from 0 in the order given.
//
// New column titles (`count` of them, at least 1): the table is empty
// afterwards.  UI_ERR_ARGUMENT for no titles.
int SetTableColumns(int panel, int control, int count, const char *const titles[]);
// Replaces every row: `rows` rows of one text per column, row by row in
// `cells` (a null text shows nothing).  The marks and the choice go.
int SetTableRows(int panel, int control, int rows, const char *const cells[]);
int GetTableRowCount(int panel, int control, int *rows);
// Marks one cell as ATTR_MARK_TEXT marks a control: a dashed frame, and
// `text` as its tool tip and accessible description; "" unmarks it.
// UI_ERR_ARGUMENT for a cell that does not exist.
int SetTableCellMark(int panel, int control, int row, int column, const char *text);
// The chosen rows, ascending: the first `size` of them into `rows`, and
// how many are chosen into *count.
int GetTableSelection(int panel, int control, int rows[], int size, int *count);
// Chooses exactly the `count` rows listed and brings the first into view;
// UI_ERR_ARGUMENT (and nothing changes) when one does not exist.
int SetTableSelection(int panel, int control, const int rows[], int count);

// Items of a ring set by the program.  ClearListCtrl empties it (its value
// is 0 until an item comes).  InsertListItem puts an item showing `label`
// that stands for `value` before item `index` (from 0; -1 appends); the
// first item of an empty ring becomes its value.  Nothing is raised.
int ClearListCtrl(int panel, int control);
int InsertListItem(int panel, int control, int index, const char *label, int value);

// Shows a modal message box and returns when the operator dismissed it.
int MessagePopup(const char *title, const char *message);

// Asks a question in a modal box with the buttons Yes and No and returns
// when the operator answered: 1 for Yes, 0 for No (closing the box is No).
int ConfirmPopup(const char *title, const char *message);

// Asks for one line of text in a modal box: `message` above a field that
// holds `text` at first, and the buttons OK and Cancel.  The field takes
// at most size - 1 bytes of UTF-8.  Returns 1 when the operator pressed OK
// or Enter, with what the field held in `text` (NUL-terminated); 0 when
// they cancelled (Cancel, Escape or closing the box): `text` is left as it
// was.  UI_ERR_ARGUMENT for a null text or a size of 0.
int PromptPopup(const char *title, const char *message, char *text, size_t size);

enum { MAX_PATHNAME_LEN = 4096 };
enum {
    VAL_OK_BUTTON = 0,
    VAL_SAVE_BUTTON = 1,
    VAL_SELECT_BUTTON = 2,
    VAL_LOAD_BUTTON = 3,
};
enum {
    VAL_NO_FILE_SELECTED = 0,
    VAL_EXISTING_FILE_SELECTED = 1,
    VAL_NEW_FILE_SELECTED = 2,
};
// Modal file dialog.  defaultFileSpec proposes a name (or a pattern such as
// "*.cfg"), fileTypeList is the filter.  The chosen path is written to
// pathName, which must hold MAX_PATHNAME_LEN bytes.  Returns
// VAL_EXISTING_FILE_SELECTED or VAL_NEW_FILE_SELECTED (positive) when a path
// was chosen, VAL_NO_FILE_SELECTED (0) on cancel, negative on failure
// (including a path too long for pathName).
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title,
                    int buttonLabel, int restrictDirectory,
                    int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char *pathName);

// Low-level files.
enum { VAL_READ_WRITE = 0, VAL_READ_ONLY = 1, VAL_WRITE_ONLY = 2 };
enum { VAL_TRUNCATE = 0, VAL_APPEND = 1, VAL_OPEN_AS_IS = 2 };
enum { VAL_BINARY = 0, VAL_ASCII = 1 };

// Opens `path`.  Read-only access never creates a file; an access that
// writes creates a missing file.  VAL_OPEN_AS_IS never truncates and starts
// at the first byte, VAL_TRUNCATE empties the file, VAL_APPEND writes at its
// end.  Text and binary mode are the same here.  Only a regular file opens,
// and the open never waits: a FIFO, a device, a socket or a folder fails as
// an unreadable file does.  Returns a handle of 0 or more, or -1 on failure.
// `created`, when given, is set to 1 when this open made the file (nothing
// was at `path` before), otherwise 0; a writer that fails may remove the
// file only then.
int CVI_OpenFile(const char *path, int access, int action, int type, int *created = nullptr);
// Transfer up to `count` bytes; return the number moved, or -1.
int CVI_ReadFile(int file, char *buffer, unsigned count);
int CVI_WriteFile(int file, const char *buffer, unsigned count);
int CVI_CloseFile(int file);  // 0, or -1 for a handle that is not open

// Calls handed to the window's thread.  The call runs there as a callback
// does: never while a callback, or a pop-up opened by one, is running (it
// waits for that to end), and it may show pop-ups itself.
// PostToWindowThread may be called from any thread once InitCVIRTE has
// succeeded; the call runs on a later turn of the event loop.  Returns 0,
// UI_ERR_NOT_STARTED before InitCVIRTE, UI_ERR_ARGUMENT for no call.
int PostToWindowThread(void (*call)(void));
// Runs `call` on the window's thread once the top-level `panel` has been
// painted for the first time, on the event loop's next turn after that
// paint (or after 3 s when the screen never paints it).  Returns 0,
// UI_ERR_HANDLE for a handle that is no top-level panel, UI_ERR_ARGUMENT
// for no call.
int CallAfterFirstPaint(int panel, void (*call)(void));
