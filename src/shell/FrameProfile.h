// The main frame's settings in KELDAN.INI: its placement ("Placement"), its bars and tool windows and
// switches ("Control", "Options"), read at start-up and written when the frame closes.
#pragma once

#include "platform/Types.h"

#include <cstdint>

// Where start-up puts the main frame.
struct CPlacementProfile {
    bool bMaximized = false; // "Maximized" = "TRUE"
    bool bUseRect = false;   // "Minimized" = "FALSE" and a rectangle with positive width and height
    CRect rect;
};

// "Maximized" "TRUE" maximises; otherwise only "Minimized" "FALSE" lets the saved rectangle be used,
// and only when it is not empty. Values compare case-sensitively.
CPlacementProfile ReadPlacementProfile();

// What the frame reads when it is created.
struct CFrameProfile {
    bool bToolBar = true;       // hidden only for "FALSE"
    bool bStatusBar = true;     // hidden only for "FALSE"
    bool bLabelDialog = false;  // shown only for "TRUE"
    bool bBrightDialog = false; // shown only for "TRUE"
    bool bZoomMode = false;     // on only for "TRUE"
    bool bAutoBright = true;    // off only for "FALSE"
    uint16_t nScanPause = 0;    // "Options"/"Scan_Pause", default 0
};

CFrameProfile ReadFrameProfile();

// The frame's state as it closes.
struct CFrameCloseState {
    bool bMaximized = false;
    bool bMinimized = false;
    bool bStatusBar = false;
    bool bToolBar = false;
    bool bBrightDialog = false;
    bool bLabelDialog = false;
    bool bZoomMode = false;
    bool bAutoBright = false;
    CRect rect;
};

// Writes, in this order: Maximized, Minimized, StatusBar, ToolBar, BrightDialog, LabelDialog, ZoomMode,
// AutoBright, then Top, Left, Bottom, Right.
void WriteFrameProfile(const CFrameCloseState& state);

// "Options"/"Scan_Pause", written only when the user confirms the Scan Pause dialog.
void WriteScanPauseProfile(unsigned nSeconds);

// A saved window rectangle moved and, where it is larger, shrunk onto the available screen area (both
// in screen coordinates), so that a placement saved on another screen or at another scale comes back
// wholly visible. frame: the window frame's width around the rectangle (title bar above, borders on the
// other sides), which must fit too.
CRect ClampRectToScreen(const CRect& rect, const CRect& available, const CRect& frame);
