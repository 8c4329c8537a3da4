// Panel resources and control ids of rotordesk's two resource files.
//
// Both resource files ("uc.u" Chinese, "ue.u" English) are built from the
// same Qt Designer forms in ui/forms/, so one set of ids serves both.  A
// control's id is the number the program passes to GetCtrlVal, SetCtrlVal
// and SetCtrlAttribute; its name is the objectName of its widget in the
// form.  LoadPanel checks every control of the loaded resource against
// ControlTable: a control missing from the form, lying on another page
// than the table says, or of another kind, makes the load fail.
//
// To add a control: add its id to the enum, a row to ControlTable in
// panels.cpp with its kind, and a widget of that objectName and kind to the
// form.
#pragma once

// Panel resource numbers inside a resource file.
enum PanelResource {
    RESOURCE_MAIN = 1,        // main window
    RESOURCE_AIRFRAME_1 = 2,  // airframe diagram windows, types 1 to 8 in
                              // resources 2 to 9
    RESOURCE_HISTORY = 10,    // the configuration history's window
    RESOURCE_COUNT = 10,
};

// Page indexes of the two tab controls.
enum TabPageIndex {
    MONITOR_PAGE_INDEX = 0,  // pages of CONFIG_TABS
    BASIC_PAGE_INDEX = 1,
    GAIN_PAGE_INDEX = 2,
    SPARE_PAGE_INDEX = 3,
    SENSOR_PAGE_INDEX = 0,   // page of SENSOR_TABS
    HISTORY_ENTRIES_PAGE_INDEX = 0,  // pages of HISTORY_TABS
    HISTORY_JOURNAL_PAGE_INDEX = 1,
};

enum ControlId {
    CONTROL_NONE = 0,

    // MAIN_PANEL, outside the tab controls
    CONFIG_TABS,
    SENSOR_TABS,
    CONNECT_SWITCH,
    LINK_LED,
    LINK_STATS,
    LANGUAGE_SELECT,
    SEND_TIMER,
    RECEIVE_TIMER,
    EXIT_BUTTON,
    READ_BUTTON,
    WRITE_BUTTON,
    RESET_BUTTON,
    FACTORY_BUTTON,
    LOAD_BUTTON,
    SAVE_BUTTON,
    VERIFY_BUTTON,          // compares the controller with the pages
    HISTORY_BUTTON,         // opens the history window
    CONFIG_DIFF_STATUS,     // how many settings differ from the controller
    VERIFY_TIMER,           // a Verify's time for its answer
    CONFIRM_TIMER,          // a Read's or a write's time for its answer
    PENDING_STATUS,         // the command waiting in CalibFlag
    PENDING_CANCEL_BUTTON,  // empties CalibFlag
    PENDING_SEND_BUTTON,    // sends a held command after all

    // MONITOR_PAGE
    MONITOR_READOUT_1, MONITOR_READOUT_2, MONITOR_READOUT_3,
    MONITOR_READOUT_4, MONITOR_READOUT_5, MONITOR_READOUT_6,
    MONITOR_READOUT_7, MONITOR_READOUT_8, MONITOR_READOUT_9,
    MONITOR_STICK_1, MONITOR_STICK_2, MONITOR_STICK_3, MONITOR_STICK_4,
    MONITOR_DOUBLED_1, MONITOR_DOUBLED_2, MONITOR_DOUBLED_3, MONITOR_DOUBLED_4,
    MONITOR_BAR_1, MONITOR_BAR_2, MONITOR_BAR_3, MONITOR_BAR_4,
    MONITOR_BAR_5, MONITOR_BAR_6, MONITOR_BAR_7, MONITOR_BAR_8,
    MONITOR_BAR_9, MONITOR_BAR_10, MONITOR_BAR_11, MONITOR_BAR_12,
    MONITOR_BAR_13, MONITOR_BAR_14, MONITOR_BAR_15, MONITOR_BAR_16,
    MONITOR_BAR_17, MONITOR_BAR_18,
    MONITOR_FLAG_0, MONITOR_FLAG_1, MONITOR_FLAG_2, MONITOR_FLAG_3,
    MONITOR_FLAG_4, MONITOR_FLAG_5, MONITOR_FLAG_6, MONITOR_FLAG_8,
    MONITOR_FLAG_9, MONITOR_FLAG_11,
    MONITOR_CALIB_STATUS,
    MONITOR_CALIB_LED,
    MONITOR_CALIB_COMPASS,
    MONITOR_CALIB_RANGE,
    MONITOR_CALIB_CENTER,
    MONITOR_CALIB_REVERSE,
    MONITOR_REVERSE_1, MONITOR_REVERSE_2, MONITOR_REVERSE_3, MONITOR_REVERSE_4,
    MONITOR_CALIB_COUNTDOWN,
    MONITOR_CALIB_TIMER,
    MONITOR_CALIB_STATE,    // running or finished, beside the status text
    MONITOR_CALIB_HINT,     // what to do while a calibration runs
    MONITOR_REVERSE_SENT,   // what the last channel reverse sent, and when
    MONITOR_PLOT,
    MONITOR_PLOT_SERIES_1, MONITOR_PLOT_SERIES_2, MONITOR_PLOT_SERIES_3,
    MONITOR_PLOT_SERIES_4, MONITOR_PLOT_SERIES_5, MONITOR_PLOT_SERIES_6,
    MONITOR_PLOT_SERIES_7, MONITOR_PLOT_SERIES_8, MONITOR_PLOT_SERIES_9,
    MONITOR_PLOT_SERIES_10, MONITOR_PLOT_SERIES_11, MONITOR_PLOT_SERIES_12,
    MONITOR_PLOT_SERIES_13, MONITOR_PLOT_SERIES_14, MONITOR_PLOT_SERIES_15,
    MONITOR_PLOT_SERIES_16, MONITOR_PLOT_SERIES_17, MONITOR_PLOT_SERIES_18,
    MONITOR_PLOT_SPAN,
    MONITOR_PLOT_Y_MODE,
    MONITOR_PLOT_Y_MIN,
    MONITOR_PLOT_Y_MAX,
    MONITOR_PLOT_PAUSE,
    MONITOR_PLOT_TIMER,
    MONITOR_RECORD_SWITCH,
    MONITOR_RECORD_STATUS,

    // BASIC_PAGE
    BASIC_AIRFRAME_1, BASIC_AIRFRAME_2, BASIC_AIRFRAME_3, BASIC_AIRFRAME_4,
    BASIC_AIRFRAME_5, BASIC_AIRFRAME_6, BASIC_AIRFRAME_7, BASIC_AIRFRAME_8,
    AIRFRAME_VIEW_1, AIRFRAME_VIEW_2, AIRFRAME_VIEW_3, AIRFRAME_VIEW_4,
    AIRFRAME_VIEW_5, AIRFRAME_VIEW_6, AIRFRAME_VIEW_7, AIRFRAME_VIEW_8,
    BASIC_RECEIVER_1, BASIC_RECEIVER_2, BASIC_RECEIVER_3, BASIC_RECEIVER_4,
    BASIC_FAILSAFE_1, BASIC_FAILSAFE_2, BASIC_FAILSAFE_3, BASIC_FAILSAFE_4,
    BASIC_LOW_VOLTAGE,
    BASIC_LANDING_VOLTAGE,
    BASIC_BATTERY_TYPE,
    BASIC_BYTE_SETTING,
    BASIC_AIRFRAME_OTHER,   // an airframe value no button stands for
    BASIC_RECEIVER_OTHER,   // a receiver value no button stands for
    BASIC_FAILSAFE_OTHER,   // a failsafe value no button stands for
    BASIC_VOLTAGE_CHECK,    // the voltages contradict each other

    // GAIN_PAGE
    GAIN_ATTITUDE,
    GAIN_HEIGHT,
    GAIN_GPS,
    GAIN_LEVEL_VELOCITY,
    GAIN_VERTICAL_VELOCITY,
    GAIN_GIMBAL_ROLL,
    GAIN_GIMBAL_PITCH,
    GAIN_SETTING_A,
    GAIN_SETTING_B,
    GAIN_INFO_1, GAIN_INFO_2, GAIN_INFO_3, GAIN_INFO_4,

    // SPARE_PAGE
    CHECK_SENSOR_BUTTON,

    // SENSOR_PAGE
    SENSOR_VALUE_1, SENSOR_VALUE_2, SENSOR_VALUE_3, SENSOR_VALUE_4,
    SENSOR_VALUE_5, SENSOR_VALUE_6, SENSOR_VALUE_7, SENSOR_VALUE_8,
    SENSOR_VALUE_9, SENSOR_VALUE_10, SENSOR_VALUE_11, SENSOR_VALUE_12,
    SENSOR_VALUE_13, SENSOR_VALUE_14, SENSOR_VALUE_15, SENSOR_VALUE_16,
    SENSOR_GPS_COORD_1, SENSOR_GPS_COORD_2,
    SENSOR_GPS_VALUE_1, SENSOR_GPS_VALUE_2, SENSOR_GPS_VALUE_3,
    SENSOR_GPS_VALUE_4, SENSOR_GPS_VALUE_5, SENSOR_GPS_VALUE_6,
    SENSOR_GPS_VALUE_7,
    SENSOR_GPS_TIME,
    SENSOR_GPS_DAY, SENSOR_GPS_HOUR, SENSOR_GPS_MINUTE, SENSOR_GPS_SECOND,
    EXIT_SENSOR_BUTTON,

    // AIRFRAME_PANEL_1 to AIRFRAME_PANEL_8, one diagram and one close
    // button each
    AIRFRAME_DIAGRAM_1, AIRFRAME_DIAGRAM_2, AIRFRAME_DIAGRAM_3,
    AIRFRAME_DIAGRAM_4, AIRFRAME_DIAGRAM_5, AIRFRAME_DIAGRAM_6,
    AIRFRAME_DIAGRAM_7, AIRFRAME_DIAGRAM_8,
    AIRFRAME_CLOSE_1, AIRFRAME_CLOSE_2, AIRFRAME_CLOSE_3, AIRFRAME_CLOSE_4,
    AIRFRAME_CLOSE_5, AIRFRAME_CLOSE_6, AIRFRAME_CLOSE_7, AIRFRAME_CLOSE_8,

    // HISTORY_PANEL, outside its tab control
    HISTORY_TABS,
    HISTORY_STORE_STATUS,   // where the history is kept, or why it is off
    HISTORY_TIMER,          // brings the window up to date with the history
    HISTORY_CLOSE_BUTTON,

    // HISTORY_ENTRIES_PAGE
    HISTORY_AIRCRAFT_FILTER,
    HISTORY_KIND_FILTER,
    HISTORY_LIST,           // the entries, newest first
    HISTORY_COUNT,          // how many entries the list shows
    HISTORY_VALUES_CAPTION, // what the table of values shows
    HISTORY_VALUES,         // one entry's values, or two entries compared
    HISTORY_LOAD_BUTTON,
    HISTORY_SAVE_FILE_BUTTON,
    HISTORY_SAVE_TEXT_BUTTON,
    HISTORY_LOAD_TEXT_BUTTON,
    HISTORY_LABEL_BUTTON,
    HISTORY_DELETE_BUTTON,
    HISTORY_NAME_BUTTON,

    // HISTORY_JOURNAL_PAGE
    HISTORY_JOURNAL,        // the link journal, newest first

    CONTROL_COUNT
};

// Where a control lies inside its panel resource.
enum ControlPlace {
    PLACE_TOP = 0,      // on the top-level panel, outside every tab control
    PLACE_PAGE = 1,     // on page `page` of the tab control `tab`
};

// What a control is; the form's widget must be of this kind (the widget
// class of each kind is in ui/README.md).  0 is no kind: a row without one
// never loads.
enum ControlKind {
    KIND_BUTTON = 1,     // command button
    KIND_SWITCH,         // on/off switch
    KIND_SELECTION,      // on/off selection button
    KIND_CHECKBOX,       // check box
    KIND_NUMERIC,        // numeric, single precision
    KIND_INT_DISPLAY,    // integer display
    KIND_REAL_DISPLAY,   // real display
    KIND_TEXT_DISPLAY,   // text display
    KIND_LED,            // LED indicator
    KIND_RING,           // selector with one value per item
    KIND_TAB,            // tab control
    KIND_TIMER,          // timer control
    KIND_AIRFRAME,       // airframe diagram
    KIND_CHART,          // strip chart of traces
    KIND_TABLE,          // rows of texts, chosen row by row
};

struct ControlEntry {
    int id;             // ControlId
    const char *name;   // objectName of the widget in the form
    int resource;       // PanelResource that holds it
    int place;          // ControlPlace
    int tab;            // for PLACE_PAGE: CONFIG_TABS, SENSOR_TABS or HISTORY_TABS
    int page;           // for PLACE_PAGE: page index in that tab control
    int kind;           // ControlKind
};

// Every control the program names, one row each, in ControlId order.
extern const ControlEntry ControlTable[];
extern const int ControlTableSize;
