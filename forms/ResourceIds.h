#pragma once

// Ids of commands, dialogs and controls, kept where tests and the windows find them.

// Menu commands of the main window.
enum CommandId : int {
    ID_FILE_OPEN_DATABASE = 32793,
    ID_FILE_COMPACT_DATABASE = 32803,
    ID_FILE_CLOSE_DATABASE = 32772,
    ID_FILE_IMPORT_AUX = 32850,  // File > Import root data from Access
    ID_APP_EXIT = 57665,
    ID_ROOT_POLLUTANTS = 32775,
    ID_ROOT_CRF_CATEGORIES = 32778,
    ID_ROOT_CRF_CATEGORIES_2 = 32774,
    ID_ROOT_NFR_CATEGORIES = 32807,
    ID_ROOT_SNAP_LINK = 32783,
    ID_ROOT_SNAP_TO_NFR = 32808,
    ID_ROOT_NOSNAP_CO2 = 32789,
    ID_ROOT_NOFUEL_CO2 = 32791,
    ID_ROOT_NMVOC = 32792,
    ID_ROOT_CRF_FUEL_1A = 32798,
    ID_ROOT_UNECE_NEM = 32790,
    ID_ROOT_ENERGY_BALANCE = 32776,
    ID_ROOT_SNAP_VESK = 32810,
    ID_REPORT_EMISSIONS = 32773,
    ID_REPORT_FUELS = 32796,
    ID_REPORT_COUNTRY_PROFILE = 32809,
    ID_REPORT_NFR = 32785,
    ID_REPORT_XML = 32805,
    ID_REPORT_IPPC = 32802,
    ID_REPORT_LCP = 32799,
    ID_REPORT_NACE = 32804,
    ID_REPORT_CHECKS = 32820,  // Reports > Checks before submission
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_LOG_FILE = 32797,
    ID_APP_ABOUT = 57664,
    ID_HELP_INDEX = 57666,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE = 57651,
    ID_WINDOW_ARRANGE = 57649,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_WINDOW_LIST_FIRST = 59648,  // the Window menu's list of open form windows
};

// The close command a form posts to its own frame.
inline constexpr int ID_FILE_CLOSE = 57602;

// Dialog templates, menus and icons of the form framework.
enum TemplateId : int {
    IDD_FORM_BASE = 102,          // CMForm's base template
    IDD_FORM_DETAIL = 103,        // CMFormDet's base template
    IDR_GRID_MENU = 130,          // the grid's context menu
    IDD_FIND_SELECT = 186,        // the grid's Find/Select dialog
    IDI_DETAIL_PREVIOUS = 131,    // icons of the detail form's navigation buttons
    IDI_DETAIL_LAST = 132,
    IDI_DETAIL_NEXT = 133,
    IDI_DETAIL_FIRST = 134,
};

// Controls shared by the form templates, of the detail form and of the grid.
enum ControlId : int {
    IDOK_DEFAULT = 1,             // a dialog's default button
    IDC_GRID_WINDOW = 4,          // the grid's cell window inside its frame
    IDC_GRID_FRAME = 10,          // the grid's scrolling frame
    IDC_STATIC_TITLE = 1000,
    IDC_DETAIL_SAVE = 1002,
    IDC_DETAIL_CANCEL = 1005,
    IDC_DETAIL_DELETE = 1006,
    IDC_DETAIL_PREVIOUS = 1008,
    IDC_DETAIL_NEXT = 1009,
    IDC_DETAIL_FIRST = 1010,
    IDC_GRID_PLACEHOLDER = 1011,
    IDC_DETAIL_LAST = 1012,
    IDC_DETAIL = 1013,
    IDC_PRINT = 1015,
    IDC_SELECT = 1017,
    IDC_EXCEL = 1018,
    IDC_NEW = 1025,
    IDC_FIND_MATCH = 1027,
    IDC_CALCULATE = 1037,
    IDC_PROGRESS = 1053,
    IDC_FIND_COLUMN = 1060,
    IDC_XML = 1087,
    IDC_XML_2 = 1093,
    IDC_CLOSE = 1101,
    IDC_FIND_NEXT = 1102,         // "&Dalsi", hidden
    IDC_DETAIL_EDIT = 1103,
    IDC_CAPTION = 1160,
    IDC_FIND_MARK_BUTTON = 1409,
    IDC_FIND_UNMARK_BUTTON = 1414,
    IDC_FIND_MODE_FIND = 1418,
    IDC_FIND_MODE_MARK = 1422,
    IDC_FIND_WHOLE_WORDS = 1455,
    IDC_FIND_ONLY_SELECTED = 1496,
    IDC_CODE_LIST = 2057,         // "Cislenik": remembers the focused control
};
