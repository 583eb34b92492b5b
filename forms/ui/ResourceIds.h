#pragma once

// Ids of the form framework: its edit commands, dialog templates, menus, icons and controls,
// kept where the windows built on it and their tests find them.

// The edit commands of the grid (its context menu) and of the main window's Edit menu.
enum EditCommandId : int {
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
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
