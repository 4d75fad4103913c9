// Command, control and message numbers shared by the windows.
#pragma once

enum : unsigned {
    // Application commands.
    ID_VIEW_ZOOM = 32768,
    ID_VIEW_IMAGEINFO = 32769,
    ID_VIEW_BRIGHTNESS = 32770,
    ID_FILE_NEXT = 32773,
    ID_FILE_PREVIOUS = 32774,
    ID_FILE_SCANFORWARD = 32775,
    ID_FILE_SCANBACK = 32776,
    ID_FILE_STOPSCAN = 32777,
    ID_OPTIONS_AUTOBRIGHT = 32778,
    ID_OPTIONS_SCANPAUSE = 32779,
    ID_COLOR_LOADPALETTE = 32781,
    ID_COLOR_RESETPALETTE = 32782,
    ID_FILE_CONTACTSHEET = 32783,
    ID_VIEW_BAND = 32790,
    ID_VIEW_ARRAY = 32791,
    // The image view's zoom commands.
    ID_VIEW_ZOOMIN = 32800,
    ID_VIEW_ZOOMOUT = 32801,
    ID_VIEW_ACTUALSIZE = 32802,
    ID_VIEW_FITWINDOW = 32803,
    // The tools: the Label window and the stretches of Color > Stretch.
    ID_VIEW_LABEL = 32810,
    ID_STRETCH_LINE = 32811,
    ID_STRETCH_MINMAX = 32812,
    ID_STRETCH_PERCENT = 32813,
    ID_STRETCH_EQUALIZE = 32814,
    ID_STRETCH_LOG = 32815,
    ID_STRETCH_SQRT = 32816,
    // The measuring tools: the Spectrum, Profile and Statistics windows.
    ID_TOOLS_SPECTRUM = 32830,
    ID_TOOLS_PROFILE = 32831,
    ID_TOOLS_STATISTICS = 32832,

    // Framework commands.
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57608,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE4 = 57619,
    ID_EDIT_COPY = 57634,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57666,
    ID_HELP_USING = 57667,
    ID_CONTEXT_HELP = 57668,
    ID_HELP = 57669,
    ID_DEFAULT_HELP = 57670,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_INDICATOR_ZOOM_PANE = 59142,

    // Window messages between the application's own windows.
    WM_USER = 0x400,
    WMU_REALIZE = WM_USER + 0,
    WMU_APPLYTRANSFER = WM_USER + 1,
    WMU_ZOOM = WM_USER + 4,
    WMU_DRAWN = WM_USER + 5,

    // Notification codes of the two custom controls.
    BCN_CHANGED = 0x402,
    BCN_RELEASED = 0x403,

    // Dialog resources.
    IDD_ABOUTBOX = 100,
    IDD_IMAGEINFO = 108,
    IDD_BCDIALOG = 109,
    IDD_OPTIONS = 131,
    IDD_SCANPAUSE = 133,
    IDD_NEXTFILE = 134,
};
