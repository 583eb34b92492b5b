#pragma once

// Ids of the main window's menu commands: the application decides what each one does and
// when it is enabled (KestrovaApp), the main window builds its menus from them.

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
    ID_ROOT_NOTATION_KEYS = 32822,  // Root Data > Notation Keys
    ID_ROOT_GWP_SET = 32860,  // Root Data > GWP Set of CO2 Equivalents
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
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_WINDOW_LIST_FIRST = 59648,  // the Window menu's list of open form windows
};
