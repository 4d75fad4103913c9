// Menus 2 (no document) and 3 to 9 (a document window active), accelerator table 2, the toolbar's
// buttons and the status bar's panes, as data the windows are built from and tests read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One menu item: nID 0 is a separator, or, with items of its own, a submenu under the text.
struct CMenuItemDef {
    unsigned nID = 0;
    std::string text; // as in the resource: "&Open...\tCtrl+O"
    bool bGrayed = false;
    std::vector<CMenuItemDef> submenu{};
};

struct CPopupDef {
    std::string text;
    std::vector<CMenuItemDef> items;
};

// Menu resource 2, or one of 3 to 9 (all alike); empty for any other identifier.
const std::vector<CPopupDef>& GetMenuResource(unsigned nIDResource);

// Accelerator flags and the virtual keys the table uses.
enum : uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
// VK_ADD stands for the plus sign, VK_OEM_PLUS for the key that carries = and +, VK_OEM_MINUS for minus.
enum : uint16_t {
    VK_ESCAPE = 0x1B,
    VK_INSERT = 0x2D,
    VK_ADD = 0x6B,
    VK_F1 = 0x70,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_MINUS = 0xBD
};

struct CAccelDef {
    uint8_t fVirt; // FVIRTKEY plus modifiers
    uint16_t key;  // virtual key: 'A'..'Z' are the letters
    unsigned nID;
};

// Accelerator table 2; empty for any other identifier.
const std::vector<CAccelDef>& GetAcceleratorTable(unsigned nIDResource);

// The key of an accelerator written as the menus name keys: "Ctrl+O", "Shift+F1", "Esc", "Ctrl+Insert".
std::string AccelKeyText(const CAccelDef& accel);

// The toolbar's entries in order: command identifiers, 0 for a separator.
const std::vector<unsigned>& GetToolbarButtons();

// The status bar's panes in order: 0 for the message line, else the identifier of a pane string.
const std::vector<unsigned>& GetStatusIndicators();
