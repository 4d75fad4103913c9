/*
 * Translates the main frame's settings between structures and text entries in the profile.
 * Switches are stored as TRUE or FALSE, and each reader tests for the one word that departs from
 * its default, so a missing or misspelt entry leaves the default in force. ReadPlacementProfile,
 * ReadFrameProfile and WriteFrameProfile must agree on section and key names, as nothing else ties
 * them together. The scan pause has a writer of its own and is not saved with the frame's other
 * settings. ClampRectToScreen is pure arithmetic and does not touch the profile.
 */
#include "shell/FrameProfile.h"

#include "platform/Profile.h"

#include <algorithm>
#include <string>

namespace {

// Boolean values are read into a buffer of 19 characters and compared case-sensitively.
std::string ReadFlag(const char* section, const char* key) {
    // A missing key reads as empty text, which equals neither TRUE nor FALSE.
    return AfxGetProfileString(section, key, "", 19);
}

const char* FlagText(bool b) {
    return b ? "TRUE" : "FALSE";
}

} // namespace

CPlacementProfile ReadPlacementProfile() {
    CPlacementProfile placement;
    // A maximised frame returns here, so its saved rectangle is not read.
    if (ReadFlag("Placement", "Maximized") == "TRUE") {
        placement.bMaximized = true;
        return placement;
    }
    // The entry must be present and say FALSE: a first start, with no entry, leaves bUseRect
    // false.
    if (ReadFlag("Placement", "Minimized") != "FALSE")
        return placement;
    CRect& r = placement.rect;
    r.top = AfxGetProfileInt("Placement", "Top", 0);
    r.right = AfxGetProfileInt("Placement", "Right", 0);
    r.bottom = AfxGetProfileInt("Placement", "Bottom", 0);
    r.left = AfxGetProfileInt("Placement", "Left", 0);
    // Missing sides read as 0, which gives an empty rectangle that is not used.
    placement.bUseRect = r.right - r.left > 0 && r.bottom - r.top > 0;
    return placement;
}

CFrameProfile ReadFrameProfile() {
    CFrameProfile profile;
    profile.bToolBar = ReadFlag("Control", "ToolBar") != "FALSE";
    profile.bStatusBar = ReadFlag("Control", "StatusBar") != "FALSE";
    profile.bLabelDialog = ReadFlag("Control", "LabelDialog") == "TRUE";
    profile.bBrightDialog = ReadFlag("Control", "BrightDialog") == "TRUE";
    profile.bZoomMode = ReadFlag("Control", "ZoomMode") == "TRUE";
    profile.bAutoBright = ReadFlag("Options", "AutoBright") != "FALSE";
    // Like the platform's profile integers, a negative value reads as 0; the count keeps 16 bits.
    const int nPause = AfxGetProfileInt("Options", "Scan_Pause", 0);
    // Only the low 16 bits are kept, so 65537 becomes 1.
    profile.nScanPause = static_cast<uint16_t>(nPause < 0 ? 0 : nPause);
    return profile;
}

void WriteFrameProfile(const CFrameCloseState& s) {
    AfxWriteProfileString("Placement", "Maximized", FlagText(s.bMaximized));
    AfxWriteProfileString("Placement", "Minimized", FlagText(s.bMinimized));
    AfxWriteProfileString("Control", "StatusBar", FlagText(s.bStatusBar));
    AfxWriteProfileString("Control", "ToolBar", FlagText(s.bToolBar));
    AfxWriteProfileString("Control", "BrightDialog", FlagText(s.bBrightDialog));
    AfxWriteProfileString("Control", "LabelDialog", FlagText(s.bLabelDialog));
    AfxWriteProfileString("Control", "ZoomMode", FlagText(s.bZoomMode));
    AfxWriteProfileString("Options", "AutoBright", FlagText(s.bAutoBright));
    AfxWriteProfileString("Placement", "Top", std::to_string(s.rect.top));
    AfxWriteProfileString("Placement", "Left", std::to_string(s.rect.left));
    AfxWriteProfileString("Placement", "Bottom", std::to_string(s.rect.bottom));
    AfxWriteProfileString("Placement", "Right", std::to_string(s.rect.right));
}

void WriteScanPauseProfile(unsigned nSeconds) {
    AfxWriteProfileString("Options", "Scan_Pause", std::to_string(nSeconds));
}

CRect ClampRectToScreen(const CRect& rect, const CRect& available, const CRect& frame) {
    // The room for the window's own rectangle once its frame is counted.
    const int nLeft = available.left + frame.left;
    const int nTop = available.top + frame.top;
    // A room of at least one pixel keeps the limits below in order even when the frame is larger
    // than the screen.
    const int nRoomW = std::max(1, available.right - available.left - frame.left - frame.right);
    const int nRoomH = std::max(1, available.bottom - available.top - frame.top - frame.bottom);
    const int nWidth = std::min(rect.right - rect.left, nRoomW);
    const int nHeight = std::min(rect.bottom - rect.top, nRoomH);
    // The width is already cut to the room, so the upper limit is never below nLeft, as clamp
    // requires. With a screen 0 to 1920 wide and borders of 8, a window 800 wide saved at 3000
    // moves to 1112 and ends at 1912.
    const int x = std::clamp(rect.left, nLeft, nLeft + nRoomW - nWidth);
    const int y = std::clamp(rect.top, nTop, nTop + nRoomH - nHeight);
    return CRect{x, y, x + nWidth, y + nHeight};
}
