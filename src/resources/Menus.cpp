/*
 * Holds the menus, keyboard shortcuts, toolbar and status bar layout as constant tables. Each
 * public table function returns a reference to a static built at its first call, so callers can
 * keep the reference and must not expect it to change. The two menu sets share the popups made by
 * small helper functions, and a resource number selects between them. Commands are tied together
 * by identifier alone: the same number in a menu, a shortcut and the toolbar means the same
 * command.
 */
#include "resources/Menus.h"

#include "resources/CommandIds.h"

namespace {

// All defaults: identifier 0 and no submenu, which is what tells a separator from a submenu
// heading, whose identifier is 0 too.
const CMenuItemDef kSeparator{};

// "&View", "&Options" and "&Help" are the same in both menus.
CPopupDef ViewPopup() {
    // In these texts & marks the letter that picks the item, and what follows the tab is only the
    // shortcut's display text. The key itself works through GetAcceleratorTable, so a changed
    // shortcut must be changed in both places.
    return {"&View",
            {{ID_VIEW_TOOLBAR, "&Toolbar"},
             {ID_VIEW_STATUS_BAR, "&Status Bar"},
             {ID_VIEW_ZOOM, "&Zoom\tAlt+Z"},
             {ID_VIEW_ZOOMIN, "Zoom I&n\tCtrl++"},
             {ID_VIEW_ZOOMOUT, "Zoom O&ut\tCtrl+-"},
             {ID_VIEW_ACTUALSIZE, "&Actual Size\tCtrl+0"},
             {ID_VIEW_FITWINDOW, "&Fit to Window\tCtrl+9"},
             {ID_VIEW_IMAGEINFO, "&Image Info\tAlt+L"},
             {ID_VIEW_BRIGHTNESS, "&Brightness\tAlt+B"},
             {ID_VIEW_LABEL, "&Label\tCtrl+L"}}};
}

// An image window's View menu adds the Band choice of multi-band images and the Array choice of
// products that hold several images.
CPopupDef ViewWithBand() {
    // ViewPopup returns a new value each time, so the two items added here do not reach the main
    // menu. They go at the end, which leaves the positions of the shared items alike in both
    // menus.
    CPopupDef popup = ViewPopup();
    popup.items.push_back({ID_VIEW_BAND, "B&and..."});
    popup.items.push_back({ID_VIEW_ARRAY, "A&rray..."});
    return popup;
}

CPopupDef OptionsPopup() {
    return {"&Options",
            {{ID_OPTIONS_AUTOBRIGHT, "&Auto-Bright"},
             {ID_OPTIONS_FITLARGE, "&Fit Large Images on Open"},
             {ID_OPTIONS_SCANPAUSE, "&Scan pause..."},
             {ID_OPTIONS_WALKTOP, "&Walk Top..."}}};
}

// The third value is bGrayed: both help topics start out disabled, and only the About item is
// enabled.
CPopupDef HelpPopup() {
    return {"&Help",
            {{ID_HELP_INDEX, "&Index", true},
             {ID_HELP_USING, "&Using Help", true},
             kSeparator,
             {ID_APP_ABOUT, "&About KELDAN..."}}};
}

// The menu without a document: no Edit, Window, Color or Tools popup, and a File popup without the
// commands that need an open image.
const std::vector<CPopupDef>& MainMenu() {
    static const std::vector<CPopupDef> menu = {
        {"&File",
         {{ID_FILE_OPEN, "&Open...\tCtrl+O"},
          {ID_FILE_CONTACTSHEET, "Contact S&heet of Folder..."},
          kSeparator,
          {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
          kSeparator,
          {ID_FILE_MRU_FILE1, "Recent File", true},
          kSeparator,
          {ID_APP_EXIT, "E&xit\tCtrl+Q"}}},
        ViewPopup(),
        OptionsPopup(),
        HelpPopup(),
    };
    return menu;
}

// Positions count separators: Edit begins with one, so Copy is at position 1, not 0. The Stretch
// entry under Color has identifier 0 and false for bGrayed before its list of items, which makes
// it an enabled submenu. The letters marked with & differ within the File popup, so a new item
// there needs one still free.
const std::vector<CPopupDef>& DocumentMenu() {
    static const std::vector<CPopupDef> menu = {
        {"&File",
         {{ID_FILE_OPEN, "&Open...\tCtrl+O"},
          {ID_FILE_CONTACTSHEET, "Contact S&heet of Folder..."},
          {ID_FILE_NEXT, "&Next\tAlt+N"},
          {ID_FILE_PREVIOUS, "Pr&evious\tAlt+P"},
          {ID_FILE_SCANFORWARD, "Scan &Forward"},
          {ID_FILE_SCANBACK, "Scan &Back"},
          {ID_FILE_STOPSCAN, "S&top Scan\tEsc"},
          {ID_FILE_CLOSE, "&Close\tCtrl+F4"},
          {ID_FILE_SAVE_AS, "Save &As..."},
          kSeparator,
          {ID_FILE_PRINT, "&Print...\tCtrl+P"},
          {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
          {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
          kSeparator,
          {ID_FILE_MRU_FILE1, "Recent File", true},
          kSeparator,
          {ID_APP_EXIT, "E&xit\tCtrl+Q"}}},
        {"&Edit", {kSeparator, {ID_EDIT_COPY, "&Copy\tCtrl+C"}}},
        ViewWithBand(),
        {"&Window",
         {{ID_WINDOW_NEW, "&New Window"},
          {ID_WINDOW_CASCADE, "&Cascade"},
          {ID_WINDOW_TILE_HORZ, "&Tile"},
          {ID_WINDOW_ARRANGE, "&Arrange Icons"}}},
        {"&Color",
         {{ID_COLOR_LOADPALETTE, "&Load Palette..."},
          {ID_COLOR_RESETPALETTE, "&Reset Palette"},
          kSeparator,
          {0,
           "&Stretch",
           false,
           {{ID_STRETCH_LINE, "&Line"},
            {ID_STRETCH_MINMAX, "&Min/Max"},
            {ID_STRETCH_PERCENT, "&Percent Clip"},
            {ID_STRETCH_EQUALIZE, "&Equalize"},
            {ID_STRETCH_LOG, "L&og"},
            {ID_STRETCH_SQRT, "S&quare Root"}}}}},
        {"&Tools",
         {{ID_TOOLS_SPECTRUM, "&Spectrum"},
          {ID_TOOLS_PROFILE, "&Profile"},
          {ID_TOOLS_STATISTICS, "S&tatistics"}}},
        OptionsPopup(),
        HelpPopup(),
    };
    return menu;
}

} // namespace

const std::vector<CPopupDef>& GetMenuResource(unsigned nIDResource) {
    // An empty list with static lifetime lets unknown numbers return a valid reference.
    static const std::vector<CPopupDef> none;
    if (nIDResource == 2)
        return MainMenu();
    // Numbers 3 to 9 share one object, so 3 and 9 return the same address, while 10 falls through
    // to the empty list.
    if (nIDResource >= 3 && nIDResource <= 9)
        return DocumentMenu();
    return none;
}

// The modifier flags are part of each entry: L with Alt opens the image information and L with
// Ctrl the label. Several keys may lead to one command, as the two copy keys do. F4 is written as
// VK_F1 + 3, since the function keys are numbered consecutively.
const std::vector<CAccelDef>& GetAcceleratorTable(unsigned nIDResource) {
    // Every key a menu text names is here: Ctrl+C copies as Ctrl+Insert does, Alt+B shows or hides
    // the brightness/contrast dialog. A viewer makes no empty documents: no Ctrl+N.
    static const std::vector<CAccelDef> table = {
        {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
        {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
        {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
        {FVIRTKEY | FALT, 'N', ID_FILE_NEXT},
        {FVIRTKEY | FALT, 'P', ID_FILE_PREVIOUS},
        {FVIRTKEY, VK_ESCAPE, ID_FILE_STOPSCAN},
        {FVIRTKEY | FALT, 'L', ID_VIEW_IMAGEINFO},
        {FVIRTKEY | FALT, 'B', ID_VIEW_BRIGHTNESS},
        {FVIRTKEY | FALT, 'Z', ID_VIEW_ZOOM},
        {FVIRTKEY, VK_F1, ID_HELP},
        {FVIRTKEY | FCONTROL, 'L', ID_VIEW_LABEL},
        {FVIRTKEY | FSHIFT, VK_F1, ID_CONTEXT_HELP},
        // The image view's zoom: Ctrl++ and Ctrl+= (the same key without Shift) zoom in.
        {FVIRTKEY | FCONTROL, VK_ADD, ID_VIEW_ZOOMIN},
        {FVIRTKEY | FCONTROL, VK_OEM_PLUS, ID_VIEW_ZOOMIN},
        {FVIRTKEY | FCONTROL, VK_OEM_MINUS, ID_VIEW_ZOOMOUT},
        {FVIRTKEY | FCONTROL, '0', ID_VIEW_ACTUALSIZE},
        {FVIRTKEY | FCONTROL, '9', ID_VIEW_FITWINDOW},
        // The desktop's own: Ctrl+F4 closes the image window (as the window's Ctrl+W does), Ctrl+Q quits.
        {FVIRTKEY | FCONTROL, VK_F1 + 3, ID_FILE_CLOSE},
        {FVIRTKEY | FCONTROL, 'Q', ID_APP_EXIT},
    };
    static const std::vector<CAccelDef> none;
    // Only table 2 exists, although menus 3 to 9 do: their shortcuts are in this table as well.
    return nIDResource == 2 ? table : none;
}

// Modifiers come out in the fixed order Ctrl, Alt, Shift, whatever the key. The result can be
// compared with the text after a menu item's tab: VK_ADD with FCONTROL gives "Ctrl++", as Zoom In
// shows it.
std::string AccelKeyText(const CAccelDef& accel) {
    std::string text;
    if (accel.fVirt & FCONTROL)
        text += "Ctrl+";
    if (accel.fVirt & FALT)
        text += "Alt+";
    if (accel.fVirt & FSHIFT)
        text += "Shift+";
    // These keys need names because their codes are not their characters: VK_INSERT is 0x2D, which
    // as a character would print as a minus sign.
    switch (accel.key) {
    case VK_ESCAPE:
        return text + "Esc";
    case VK_INSERT:
        return text + "Insert";
    case VK_ADD:
        return text + "+";
    case VK_OEM_PLUS:
        return text + "=";
    case VK_OEM_MINUS:
        return text + "-";
    default:
        // Covers F1 to F24: VK_F1 + 3 gives 3 + 1, so "F4". This must come before the character
        // conversion below, where 0x70 would print as a lowercase p.
        if (accel.key >= VK_F1 && accel.key < VK_F1 + 24)
            return text + "F" + std::to_string(accel.key - VK_F1 + 1);
        // Letters and digits have their own character codes as key codes, so '0' with Ctrl gives
        // "Ctrl+0".
        return text + static_cast<char>(accel.key);
    }
}

// Each 0 is an entry of its own, so the pairs make two separators between groups and count towards
// a button's position: Save As is at index 3. The last group runs from scanning back through Stop
// to scanning forward.
const std::vector<unsigned>& GetToolbarButtons() {
    static const std::vector<unsigned> buttons = {
        ID_FILE_OPEN,
        0,
        0,
        ID_FILE_SAVE_AS,
        ID_EDIT_COPY,
        0,
        0,
        ID_FILE_PRINT,
        0,
        0,
        ID_APP_ABOUT,
        ID_CONTEXT_HELP,
        0,
        0,
        ID_VIEW_ZOOM,
        ID_VIEW_IMAGEINFO,
        ID_VIEW_BRIGHTNESS,
        0,
        0,
        ID_FILE_SCANBACK,
        ID_FILE_PREVIOUS,
        ID_FILE_STOPSCAN,
        ID_FILE_NEXT,
        ID_FILE_SCANFORWARD,
    };
    return buttons;
}

// Here 0 means the message line, not a separator as in the toolbar list; the zoom pane follows it
// at index 1.
const std::vector<unsigned>& GetStatusIndicators() {
    static const std::vector<unsigned> panes = {0, ID_INDICATOR_ZOOM_PANE};
    return panes;
}
