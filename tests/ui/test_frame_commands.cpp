// The main frame: menus, accelerators, toolbar and status bar, its commands and their update rules,
// the tool windows, and the settings it writes when it closes.
#include "FrameTestSupport.h"

#include "brightness/ui/BCDialog.h"
#include "display/ui/KeldanView.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/ui/HelpWindow.h"
#include "resources/Menus.h"
#include "shell/RecentFileList.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QToolBar>
#include <fstream>
#include <map>

namespace {

// The items of a built menu as (identifier, text); separators as (0, "").
std::vector<std::pair<unsigned, std::string>> ItemsOf(QMenu* pMenu) {
    // An action without data converts to 0, so a submenu is listed as (0, its title), for example
    // (0, "&Stretch"), and differs from a separator only by its text. Hidden commands are left
    // out, but separators are recorded without asking whether they are visible.
    std::vector<std::pair<unsigned, std::string>> items;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator())
            items.emplace_back(0, "");
        else if (pAction->isVisible())
            items.emplace_back(pAction->data().toUInt(), pAction->text().toStdString());
    }
    return items;
}

} // namespace

// Reads the menu tables directly, without starting the application: 2 is the menu shown with no
// document, 3 the one shown with a document. Identifiers are compared in order, with 0 for a
// separator, so moving an item fails the test just as removing one does.
TEST(MenuResources, MainMenuAndDocumentMenuHoldTheirItems) {
    const auto& main = GetMenuResource(2);
    // Asserted rather than expected, because the lines below index into the table and a short one
    // must end the test first.
    ASSERT_EQ(main.size(), 4u);
    EXPECT_EQ(main[0].text, "&File");
    EXPECT_EQ(main[3].text, "&Help");
    const auto& doc = GetMenuResource(3);
    ASSERT_EQ(doc.size(), 8u);
    std::vector<std::string> titles;
    for (const CPopupDef& popup : doc)
        titles.push_back(popup.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "&Window", "&Color", "&Tools",
                                                "&Options", "&Help"}));
    std::vector<unsigned> file;
    for (const CMenuItemDef& item : doc[0].items)
        file.push_back(item.nID);
    EXPECT_EQ(file, (std::vector<unsigned>{57601, 32783, 32773, 32774, 32775, 32776, 32777, 57602, 57604, 0,
                                           57607, 57608, 57606, 0, 57616, 0, 57665}));
    // Compares addresses, not contents: 4 to 9 must hand back the very table of 3, so an edit to
    // that table holds for all of them.
    for (unsigned res = 4; res <= 9; ++res)
        EXPECT_EQ(&GetMenuResource(res), &doc);
    // A number that has no menu gives an empty table rather than an error.
    EXPECT_TRUE(GetMenuResource(10).empty());
}

// Checks the built menus through ItemsOf, so hidden items do not count. The expected texts carry
// no key names; the keys are checked at the end on the actions themselves. With no file opened in
// this run, the recent file place holds the single entry "Recent File".
TEST_F(AppTest, MenusShowTheResourceTextsWithTheirAccelerators) {
    ASSERT_TRUE(Start());
    const QList<QMenu*> main = Frame().GetMenus(2);
    ASSERT_EQ(main.size(), 4);
    using Items = std::vector<std::pair<unsigned, std::string>>;
    EXPECT_EQ(ItemsOf(main[0]), (Items{{57601, "&Open..."},
                                       {32783, "Contact S&heet of Folder..."},
                                       {0, ""},
                                       {57606, "P&rint Setup..."},
                                       {0, ""},
                                       {57616, "Recent File"},
                                       {0, ""},
                                       {57665, "E&xit"}}));
    EXPECT_EQ(ItemsOf(main[1]), (Items{{59392, "&Toolbar"},
                                       {59393, "&Status Bar"},
                                       {32768, "&Zoom"},
                                       {32800, "Zoom I&n"},
                                       {32801, "Zoom O&ut"},
                                       {32802, "&Actual Size"},
                                       {32803, "&Fit to Window"},
                                       {32769, "&Image Info"},
                                       {32770, "&Brightness"},
                                       {32810, "&Label"}}));
    EXPECT_EQ(ItemsOf(main[2]), (Items{{32778, "&Auto-Bright"},
                                       {32780, "&Fit Large Images on Open"},
                                       {32779, "&Scan pause..."},
                                       {32784, "&Walk Top..."}}));
    EXPECT_EQ(ItemsOf(main[3]),
              (Items{{57666, "&Index"}, {57667, "&Using Help"}, {0, ""}, {57664, "&About KELDAN..."}}));

    const QList<QMenu*> doc = Frame().GetMenus(3);
    ASSERT_EQ(doc.size(), 8);
    EXPECT_EQ(doc[1]->title(), "&Edit");
    EXPECT_EQ(doc[5]->title(), "&Tools");
    EXPECT_EQ(ItemsOf(doc[5]), (Items{{32830, "&Spectrum"}, {32831, "&Profile"}, {32832, "S&tatistics"}}));
    // ItemsOf keeps separators whatever stands around them, which is why this list begins with
    // one.
    EXPECT_EQ(ItemsOf(doc[1]), (Items{{0, ""}, {57634, "&Copy"}}));
    EXPECT_EQ(
        ItemsOf(doc[3]),
        (Items{{57648, "&New Window"}, {57650, "&Cascade"}, {57651, "&Tile"}, {57649, "&Arrange Icons"}}));
    EXPECT_EQ(ItemsOf(doc[4]),
              (Items{{32781, "&Load Palette..."}, {32782, "&Reset Palette"}, {0, ""}, {0, "&Stretch"}}));
    // The submenu is found as the last action of the Color menu. An item added after "&Stretch"
    // would make menu() null here, and the assertion below stops the test before ItemsOf uses it.
    QMenu* stretch = doc[4]->actions().back()->menu();
    ASSERT_TRUE(stretch);
    EXPECT_EQ(ItemsOf(stretch), (Items{{32811, "&Line"},
                                       {32812, "&Min/Max"},
                                       {32813, "&Percent Clip"},
                                       {32814, "&Equalize"},
                                       {32815, "L&og"},
                                       {32816, "S&quare Root"}}));
    // Position 6 counts the visible entries from the top: 57601, 32783, then 32773 to 32776, and
    // 32777 as the seventh.
    EXPECT_EQ(ItemsOf(doc[0])[6], (std::pair<unsigned, std::string>{32777, "S&top Scan"}));

    // The shortcut shown beside an item is its accelerator.
    EXPECT_EQ(ActionOf(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(ActionOf(ID_FILE_STOPSCAN)->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(ActionOf(ID_VIEW_ZOOM)->shortcut(), QKeySequence("Alt+Z"));
    EXPECT_EQ(ActionOf(ID_FILE_PRINT)->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(ActionOf(ID_VIEW_BRIGHTNESS)->shortcut(), QKeySequence("Alt+B"));
    // The order matters: shortcut() returns the first key of this list, so Ctrl+C has to come
    // before Ctrl+Ins to be the one shown beside the item.
    EXPECT_EQ(ActionOf(ID_EDIT_COPY)->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}));
    // The same actions serve both menus.
    EXPECT_TRUE(main[0]->actions().contains(ActionOf(ID_FILE_OPEN)));
    EXPECT_TRUE(doc[0]->actions().contains(ActionOf(ID_FILE_OPEN)));
}

// Every key a menu names works; there is no Ctrl+N, since a viewer makes no empty documents.
TEST_F(AppTest, TheAcceleratorTableHoldsEveryKeyTheMenusName) {
    ASSERT_TRUE(Start());
    // Maps each key, in Qt's portable spelling, to its command. If two actions claimed one key,
    // the later one would overwrite the earlier, so a clash shows up as a wrong identifier or not
    // at all when both carry the same one.
    std::map<std::string, unsigned> keys;
    for (QAction* pAction : Frame().actions())
        for (const QKeySequence& key : pAction->shortcuts())
            keys[key.toString().toStdString()] = pAction->data().toUInt();
    const std::map<std::string, unsigned> expected = {
        {"Ctrl+O", 57601}, {"Ctrl+P", 57607}, {"Ctrl+S", 57603},   {"Ctrl+C", 57634}, {"Ctrl+Ins", 57634},
        {"Alt+N", 32773},  {"Alt+P", 32774},  {"Esc", 32777},      {"Alt+L", 32769},  {"Alt+B", 32770},
        {"Alt+Z", 32768},  {"F1", 57669},     {"Shift+F1", 57668}, {"Ctrl++", 32800}, {"Ctrl+=", 32800},
        {"Ctrl+-", 32801}, {"Ctrl+0", 32802}, {"Ctrl+9", 32803},   {"Ctrl+L", 32810}, {"Ctrl+F4", 57602},
        {"Ctrl+Q", 57665},
    };
    // Whole maps are compared, so an extra key fails as well as a missing or redirected one. A new
    // accelerator has to be added to the expected table too.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(keys.count("Ctrl+N"), 0u);
    for (QAction* pAction : Frame().actions()) {
        // Actions without a key are passed over, since their context has no effect.
        // Qt::WindowShortcut makes a key work whenever its window is the active one, wherever the
        // focus is inside it.
        if (!pAction->shortcuts().isEmpty()) {
            EXPECT_EQ(pAction->shortcutContext(), Qt::WindowShortcut);
        }
    }
    // And each key a menu item names after its tab reaches that item's command.
    for (QMenu* pMenu : Frame().GetMenus(3) + Frame().GetMenus(2))
        for (QAction* pAction : pMenu->actions()) {
            // Takes what follows the first tab in the text, or an empty string when there is no
            // tab; in that case the action's own first shortcut is used.
            const QString named = pAction->text().section(QLatin1Char('\t'), 1);
            const QString key = named.isEmpty() ? pAction->shortcut().toString() : named;
            if (!key.isEmpty()) {
                // Going through QKeySequence gives the key the same spelling as the map's, however
                // the menu writes it. Looking up an unknown key with [] inserts it with 0, which
                // is harmless only because the map was compared with the expected table before
                // this loop.
                EXPECT_EQ(keys[QKeySequence(key).toString().toStdString()], pAction->data().toUInt())
                    << pAction->text().toStdString();
            }
        }
}

// A 0 stands for a separator, and each gap is two of them: fourteen buttons and five gaps make 24
// entries. The last group puts Stop Scan (32777) in the middle, with the Alt+P command on its left
// and the Alt+N command on its right.
TEST_F(AppTest, TheToolbarHasFourteenButtonsInPairsOfGaps) {
    ASSERT_TRUE(Start());
    std::vector<unsigned> ids;
    for (QAction* pAction : Frame().GetToolBar()->actions()) {
        ids.push_back(pAction->isSeparator() ? 0 : pAction->data().toUInt());
        if (!pAction->isSeparator()) {
            // QIcon::pixmap may return something smaller than the size asked for, so the exact
            // comparison shows that the button's picture really fills 16 by 15.
            EXPECT_EQ(pAction->icon().pixmap(16, 15).size(), QSize(16, 15));
            EXPECT_FALSE(pAction->icon().isNull());
        }
    }
    EXPECT_EQ(
        ids, (std::vector<unsigned>{57601, 0, 0,     57604, 57634, 0, 0, 57607, 0,     0,     57664, 57668,
                                    0,     0, 32768, 32769, 32770, 0, 0, 32776, 32774, 32777, 32773, 32775}));
    EXPECT_EQ(ActionOf(ID_FILE_SCANFORWARD)->statusTip(), "Scan forward through files");
    EXPECT_EQ(ActionOf(ID_EDIT_COPY)->statusTip(), "Copy the image to the Clipboard");
}

TEST_F(AppTest, PromptsShowInTheMessageLineAndReadyComesBack) {
    ASSERT_TRUE(Start());
    // The event is sent straight to the frame, as Qt does when the pointer is over a menu item.
    // sendEvent delivers before it returns, so the text can be read on the next line without
    // pumping.
    QStatusTipEvent tip(QStringLiteral("Open an image file"));
    QCoreApplication::sendEvent(&Frame(), &tip);
    EXPECT_EQ(Frame().GetMessageText(), "Open an image file");
    // Braces are needed here: with parentheses around QString() this line would declare a function
    // instead of an event. The empty tip is what brings "Ready" back.
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(&Frame(), &none);
    EXPECT_EQ(Frame().GetMessageText(), "Ready");
    // Text set directly stays as given; it needs no event.
    Frame().SetStatusText("Reading /data/x.imq");
    EXPECT_EQ(Frame().GetMessageText(), "Reading /data/x.imq");
}

TEST_F(AppTest, WithoutADocumentTheDocumentCommandsAreOffAndThePaneBlank) {
    ASSERT_TRUE(Start());
    Pump();
    // The identifier is streamed into each failure, because the loop would otherwise report the
    // same line for whichever command is wrong.
    for (unsigned nID : {ID_FILE_NEXT, ID_FILE_PREVIOUS, ID_FILE_SCANFORWARD, ID_FILE_SCANBACK,
                         ID_FILE_STOPSCAN, ID_FILE_SAVE_AS, ID_EDIT_COPY, ID_FILE_PRINT, ID_WINDOW_NEW})
        EXPECT_FALSE(ActionOf(nID)->isEnabled()) << nID;
    // Zoom and the options belong to the frame and not to a document, so they stay usable with no
    // image open.
    for (unsigned nID :
         {ID_FILE_OPEN, ID_VIEW_ZOOM, ID_VIEW_IMAGEINFO, ID_VIEW_BRIGHTNESS, ID_OPTIONS_AUTOBRIGHT,
          ID_OPTIONS_SCANPAUSE, ID_APP_ABOUT, ID_HELP_INDEX, ID_HELP_USING})
        EXPECT_TRUE(ActionOf(nID)->isEnabled()) << nID;
    EXPECT_EQ(Frame().GetZoomPaneText(), "");
    EXPECT_FALSE(Frame().HasActiveDocument());
    EXPECT_FALSE(Frame().OnQueryNewPalette()); // no palette to realise
}

TEST_F(AppTest, ZoomAndAutoBrightToggleAndAreSavedWhenTheFrameCloses) {
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    // State gives the enabled flag first and the check mark second. Zoom starts off and
    // Auto-Bright on, so the two commands below are tested in opposite directions: 0 to 1 and 1 to
    // 0.
    EXPECT_EQ(State(ID_VIEW_ZOOM).second, 0);
    EXPECT_EQ(State(ID_OPTIONS_AUTOBRIGHT).second, 1);
    Execute(ID_VIEW_ZOOM);
    Execute(ID_OPTIONS_AUTOBRIGHT);
    EXPECT_EQ(Frame().GetZoomMode(), 1);
    EXPECT_FALSE(Frame().GetAutoBright());
    EXPECT_EQ(State(ID_VIEW_ZOOM).second, 1);
    EXPECT_EQ(State(ID_OPTIONS_AUTOBRIGHT).second, 0);
    EXPECT_TRUE(ActionOf(ID_VIEW_ZOOM)->isChecked());
    // Every view heard of the new mode.
    auto* pView = qobject_cast<CKeldanView*>(Docs().GetActiveView());
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->IsZoomOn());
    // The settings are read from the profile after this close, which is what writes them; reading
    // earlier would show the old values.
    Frame().close();
    EXPECT_EQ(ProfileValue("Control", "ZoomMode"), "TRUE");
    EXPECT_EQ(ProfileValue("Options", "AutoBright"), "FALSE");
}

// Reads the profile as raw text, because looking values up by name would not show the order in
// which they were written.
TEST_F(AppTest, CloseWritesTheSettingsInItsOrder) {
    ASSERT_TRUE(Start());
    Frame().close();
    std::ifstream in(profile.Path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline leaves the carriage return of a CR LF line end in place, and with it neither a
        // section heading nor an empty line would compare equal.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Keeps just the name: "ToolBar=TRUE" becomes "ToolBar", while "[Control]" has no equals
        // sign and is kept whole. Lines beginning with "File" are the recent file entries and are
        // skipped.
        if (!line.empty() && line.find("File") != 0)
            lines.push_back(line.substr(0, line.find('=')));
    }
    const std::vector<std::string> expected = {"[Placement]", "Maximized", "Minimized",    "Top",
                                               "Left",        "Bottom",    "Right",        "[Control]",
                                               "StatusBar",   "ToolBar",   "BrightDialog", "LabelDialog",
                                               "ZoomMode",    "[Options]", "AutoBright"};
    // Lines that others write to the profile are dropped, so they may come and go. What remains
    // must match in order and number: an expected name that occurred a second time, even in
    // another section, would fail the comparison.
    std::vector<std::string> frameLines;
    for (const std::string& line : lines)
        if (std::find(expected.begin(), expected.end(), line) != expected.end())
            frameLines.push_back(line);
    EXPECT_EQ(frameLines, expected);
    EXPECT_EQ(ProfileValue("Placement", "Maximized"), "FALSE");
    EXPECT_EQ(ProfileValue("Control", "StatusBar"), "TRUE");
    EXPECT_EQ(ProfileValue("Control", "LabelDialog"), "FALSE");
    EXPECT_EQ(ProfileValue("Options", "Scan_Pause"), "<missing>"); // written only by the Scan pause dialog
}

TEST_F(AppTest, ToolWindowsShowAndHideAndTheirStateIsSaved) {
    ASSERT_TRUE(Start());
    CImageInfoDlg* pInfo = Frame().GetInfoDialog();
    CBCDialog* pBright = Frame().GetBrightnessDialog();
    // The command is a toggle, so these steps rely on the window being hidden at the start: the
    // first call shows it and the second hides it again. The check mark has to follow each time.
    Execute(ID_VIEW_IMAGEINFO);
    EXPECT_TRUE(pInfo->isVisible());
    EXPECT_EQ(State(ID_VIEW_IMAGEINFO).second, 1);
    Execute(ID_VIEW_IMAGEINFO);
    EXPECT_FALSE(pInfo->isVisible());
    EXPECT_EQ(State(ID_VIEW_IMAGEINFO).second, 0);
    Execute(ID_VIEW_BRIGHTNESS);
    EXPECT_TRUE(pBright->isVisible());
    EXPECT_EQ(State(ID_VIEW_BRIGHTNESS).second, 1);
    // The bars the same way.
    Execute(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Frame().GetToolBar()->isVisible());
    EXPECT_EQ(State(ID_VIEW_TOOLBAR).second, 0);
    // The keys record what is visible at this moment: the brightness window was left open and the
    // toolbar hidden, hence TRUE and FALSE below.
    Frame().close();
    EXPECT_EQ(ProfileValue("Control", "BrightDialog"), "TRUE");
    EXPECT_EQ(ProfileValue("Control", "LabelDialog"), "FALSE");
    EXPECT_EQ(ProfileValue("Control", "ToolBar"), "FALSE");
    EXPECT_EQ(ProfileValue("Control", "StatusBar"), "TRUE");
}

TEST_F(AppTest, ADocumentWindowSwitchesMenuTitleAndZoomPane) {
    // Set before Start so that the image opens at its natural size. If it were fitted to the
    // window, the zoom pane could show another factor than 1.00.
    Profile("Options", "FitLargeImages", "FALSE");
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    EXPECT_EQ(Frame().GetShownMenu(), 3u);
    // The pane is filled in some time after the window opens, so the test pumps until the text
    // appears. The trailing space is part of the text.
    EXPECT_TRUE(PumpUntil([&] { return Frame().GetZoomPaneText() == "Zoom=1.00 "; }));
    for (unsigned nID :
         {ID_FILE_NEXT, ID_FILE_SCANFORWARD, ID_FILE_SAVE_AS, ID_EDIT_COPY, ID_COLOR_LOADPALETTE})
        EXPECT_TRUE(ActionOf(nID)->isEnabled()) << nID;
    // Having a document is not enough for this command; no scan is running, so there is nothing to
    // stop.
    EXPECT_FALSE(ActionOf(ID_FILE_STOPSCAN)->isEnabled());
    EXPECT_FALSE(ActionOf(ID_COLOR_RESETPALETTE)->isEnabled()); // no palette file loaded

    Execute(ID_FILE_CLOSE);
    EXPECT_TRUE(Docs().GetDocuments().empty());
    EXPECT_EQ(Frame().GetShownMenu(), 2u);
    EXPECT_EQ(Frame().windowTitle(), "KELDAN");
    EXPECT_EQ(Frame().GetZoomPaneText(), "");
}

TEST_F(AppTest, AfterTheLastImageClosesTheToolWindowsShowNothingOfIt) {
    // Both windows are asked for in the profile before Start, so they are already up when the
    // image opens.
    Profile("Control", "LabelDialog", "TRUE");
    Profile("Control", "BrightDialog", "TRUE");
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    CImageInfoDlg* pInfo = Frame().GetInfoDialog();
    CBCDialog* pBright = Frame().GetBrightnessDialog();
    // Waits for the text first; without it, the empty field checked after the close would prove
    // nothing.
    ASSERT_TRUE(PumpUntil([&] { return !pInfo->GetInfoField()->toPlainText().isEmpty(); }));
    auto* pField = pBright->findChild<QLineEdit*>();
    ASSERT_NE(pField, nullptr);
    EXPECT_TRUE(pField->isEnabled());
    // Taken before the close, to show further down that emptying the field does not resize the
    // window.
    const QSize infoSize = pInfo->size();

    Execute(ID_FILE_CLOSE);
    ASSERT_TRUE(Docs().GetDocuments().empty());
    Pump();
    EXPECT_EQ(pInfo->GetInfoField()->toPlainText(), "");
    EXPECT_FALSE(pInfo->GetInfoField()->isEnabled());
    EXPECT_EQ(pInfo->size(), infoSize);
    EXPECT_FALSE(pField->isEnabled());
    // A new image brings them back.
    ASSERT_NE(Docs().OpenDocumentFile(SamplePath("C2064910.IMQ")), nullptr);
    Pump();
    EXPECT_TRUE(pField->isEnabled());
    EXPECT_TRUE(pInfo->GetInfoField()->isEnabled());
}

TEST_F(AppTest, ANewWindowOnTheDocumentNumbersTheTitles) {
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    Execute(ID_WINDOW_NEW);
    ASSERT_EQ(Docs().GetDocuments().size(), 1u);
    // This list is a copy made while both windows are open. Once one has closed, the count and
    // title are taken from a fresh list, and the old one serves only for the window still open.
    QList<QMdiSubWindow*> windows = Frame().GetMdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    // The first window gets its number only when a second one exists, and loses it again below
    // when it is alone.
    EXPECT_EQ(windows[0]->windowTitle(), "C2064910.IMQ:1");
    EXPECT_EQ(windows[1]->windowTitle(), "C2064910.IMQ:2");
    EXPECT_EQ(Docs().GetActiveFrame(), windows[1]);
    // Closing one window keeps the document in the other; closing that one closes it.
    windows[1]->close();
    Pump();
    ASSERT_EQ(Frame().GetMdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(Frame().GetMdiArea()->subWindowList().front()->windowTitle(), "C2064910.IMQ");
    EXPECT_EQ(Docs().GetActiveFrame(), windows[0]);
    windows[0]->close();
    Pump();
    EXPECT_TRUE(Docs().GetDocuments().empty());
    EXPECT_FALSE(Frame().HasActiveDocument());
}

TEST_F(AppTest, ClosingAWindowActivatesTheOneBeforeIt) {
    TempDir dir;
    CopySample("C2064910.IMQ", dir / "A.IMQ");
    CopySample("C2064910.IMQ", dir / "B.IMQ");
    ASSERT_TRUE(Start());
    // Kept to compare by identity: after B, the later and therefore active window, is closed, the
    // active document must be this same object.
    CKeldanDoc* pA = AsKeldanDoc(Docs().OpenDocumentFile(dir / "A.IMQ"));
    Docs().OpenDocumentFile(dir / "B.IMQ");
    Docs().CloseFrame(Docs().GetActiveFrame());
    EXPECT_EQ(ActiveDoc(), pA);
    // The name, its folder's name, the program's.
    const QString folder = QString::fromStdString(std::filesystem::path(dir.Path()).filename().string());
    EXPECT_EQ(Frame().windowTitle(), "A.IMQ — " + folder + " — KELDAN");
    // A maximized window's name stands in square brackets in the frame's title, and showNormal
    // must take them away again.
    Docs().GetActiveFrame()->showMaximized();
    Pump();
    EXPECT_EQ(Frame().windowTitle(), "[A.IMQ] — " + folder + " — KELDAN");
    Docs().GetActiveFrame()->showNormal();
    Pump();
    EXPECT_EQ(Frame().windowTitle(), "A.IMQ — " + folder + " — KELDAN");
    // Two files of one name in two folders: the titles tell them apart.
    std::filesystem::create_directory(dir / "other");
    CopySample("C2064910.IMQ", dir / "other/A.IMQ");
    Docs().OpenDocumentFile(dir / "other/A.IMQ");
    Pump();
    EXPECT_EQ(Frame().windowTitle(), "A.IMQ — other — KELDAN");
}

TEST_F(AppTest, TheBrightnessDialogsChangeReachesTheActiveDocument) {
    // Without this the image could be stretched on opening, and the table found below might not
    // come from the dialog's signal.
    Profile("Options", "AutoBright", "FALSE");
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    CKeldanDoc* pDoc = ActiveDoc();
    ASSERT_NE(pDoc, nullptr);
    CBCDialog* pDialog = Frame().GetBrightnessDialog();
    pDialog->AutoStretch();
    const TransferTable table = pDialog->GetTransferTable();
    // The signal is raised by hand, so the test covers the path from the dialog through the frame
    // to the document, not the controls that normally trigger it.
    emit pDialog->applyTransfer();
    // The colour table follows the 40-byte BITMAPINFOHEADER directly, one four-byte RGBQUAD for
    // each of the 256 grey values.
    const auto* colors =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(pDoc->GetDIB()) + 40);
    int nDiffering = 0;
    for (int j = 0; j < 256; ++j) {
        EXPECT_EQ(colors[j].rgbRed, table[static_cast<size_t>(j)]) << j;
        // Counts the entries that differ from the identity mapping. If AutoStretch had left the
        // table unchanged, the comparison above could pass without anything having been applied.
        nDiffering += table[static_cast<size_t>(j)] != j;
    }
    EXPECT_GT(nDiffering, 0); // the stretch did change the picture
}

TEST_F(AppTest, HelpOpensTheApplicationsOwnPages) {
    ASSERT_TRUE(Start());
    Execute(ID_HELP_INDEX);
    CHelpWindow* pHelp = AfxGetHelpWindow();
    ASSERT_NE(pHelp, nullptr);
    EXPECT_TRUE(pHelp->isVisible());
    EXPECT_EQ(pHelp->CurrentTopic(), "index");
    EXPECT_TRUE(pHelp->Browser()->toPlainText().contains("KELDAN Help"));
    // The same window is reused: the pointer taken after the first command must show the new
    // topic.
    Execute(ID_HELP_USING);
    EXPECT_EQ(pHelp->CurrentTopic(), "using");
    // Every page the contents name is there.
    for (const char* topic : {"open", "view", "brightness", "info", "palettes", "navigate", "scanpause",
                              "nextfile", "printing", "keyboard", "using"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/%1.html").arg(topic))) << topic;
    // An unknown topic leads to the index page, so a mistyped name still shows help.
    EXPECT_EQ(CHelpWindow::PageOf("no-such-topic"), ":/help/index.html");
}

TEST_F(AppTest, HelpNamesEveryKeyAndMenuCommandAndOpensBesideTheMainWindow) {
    ASSERT_TRUE(Start());
    // The frame has to be on screen first, since the position of the help window is compared with
    // the frame's.
    Frame().show();
    Pump();
    Execute(ID_HELP_INDEX);
    CHelpWindow* pHelp = AfxGetHelpWindow();
    ASSERT_NE(pHelp, nullptr);
    // Beside the main window, not over its top left corner nor at the screen's.
    EXPECT_FALSE(pHelp->geometry().topLeft() == QPoint(0, 0));
    EXPECT_NE(pHelp->frameGeometry().topLeft(), Frame().frameGeometry().topLeft());
    // Every page together names every accelerator and every menu command of both menus.
    QString all;
    for (const QString& page : QDir(QStringLiteral(":/help")).entryList()) {
        QFile f(QStringLiteral(":/help/") + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        all += QString::fromUtf8(f.readAll());
    }
    // The pages are HTML, so these entities must become plain characters before key and menu names
    // can be found. The ampersand is replaced last: "&amp;gt;" then becomes the literal "&gt;" and
    // is not decoded twice.
    all.replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    for (const CAccelDef& accel : GetAcceleratorTable(2)) {
        QString key = QString::fromStdString(AccelKeyText(accel));
        key.replace(QStringLiteral("Insert"), QStringLiteral("Insert"));
        EXPECT_TRUE(all.contains(key)) << key.toStdString();
    }
    for (unsigned nMenu : {2u, 3u})
        for (QMenu* pMenu : Frame().GetMenus(nMenu))
            for (QAction* pAction : pMenu->actions()) {
                // Submenu titles are not commands, and the recent file entries carry file names
                // that no help page could list.
                if (pAction->isSeparator() || pAction->menu() ||
                    (pAction->data().toUInt() >= ID_FILE_MRU_FILE1 &&
                     pAction->data().toUInt() <= ID_FILE_MRU_FILE4))
                    continue;
                // Cuts off the key after a tab and the mnemonic mark, and the next line cuts the
                // dots: "Contact S&heet of Folder..." is looked up as "Contact Sheet of Folder".
                QString name = pAction->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
                name.remove(QStringLiteral("..."));
                EXPECT_TRUE(all.contains(name, Qt::CaseInsensitive)) << name.toStdString();
            }
}

TEST_F(AppTest, IdleProcessingMakesNoWorkForItself) {
    Profile("Control", "LabelDialog", "TRUE"); // its update rule refreshes it at every idle time
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    Docs().CloseAllDocuments();
    // Lets the work left over from closing the documents finish, so that it is not counted below.
    Pump(30);
    CIdleProcessor& idle = app->GetIdleProcessor();
    const long nRuns = idle.RunCount();
    // Exactly one run may be added from here on. If an update rule posted new idle work each time
    // it ran, the twenty rounds of events would raise the count further and the program would
    // never come to rest.
    idle.RunUntilDone();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(idle.IsPending());
    EXPECT_EQ(idle.RunCount(), nRuns + 1);
    // Something the user does is work again.
    Execute(ID_OPTIONS_AUTOBRIGHT);
    EXPECT_GT(idle.RunCount(), nRuns + 1);
}

TEST_F(AppTest, TheWindowMenuListsTheDocumentWindows) {
    TempDir dir;
    CopySample("C2064910.IMQ", dir / "A.IMQ");
    CopySample("C2064910.IMQ", dir / "B.IMQ");
    ASSERT_TRUE(Start());
    Docs().OpenDocumentFile(dir / "A.IMQ");
    Docs().OpenDocumentFile(dir / "B.IMQ");
    QMenu* pWindowMenu = Frame().GetMenus(3)[3];
    // The window entries are made when the menu is about to open, so the signal is sent here in
    // place of a click on the menu.
    emit Frame().GetRegistry().menuAboutToShow(pWindowMenu);
    QStringList listed;
    QAction* pFirst = nullptr;
    for (QAction* pAction : pWindowMenu->actions())
        if (!pAction->isSeparator() && pAction->data().isNull()) {
            listed << pAction->text();
            if (!pFirst)
                pFirst = pAction;
        }
    // Window entries are told from the menu's commands by having no identifier in their data. They
    // are numbered from 1 in opening order, and the digit is the mnemonic.
    EXPECT_EQ(listed, (QStringList{"&1 A.IMQ", "&2 B.IMQ"}));
    ASSERT_NE(pFirst, nullptr);
    // B was opened last and is active, so A's entry has no check mark, and triggering it must
    // switch windows.
    EXPECT_FALSE(pFirst->isChecked());
    pFirst->trigger();
    EXPECT_EQ(ActiveDoc()->GetPathName(), dir / "A.IMQ");
    // Opening the menu again lists them anew, not twice.
    emit Frame().GetRegistry().menuAboutToShow(pWindowMenu);
    int nListed = 0;
    for (QAction* pAction : pWindowMenu->actions())
        nListed += !pAction->isSeparator() && pAction->data().isNull();
    // Adding without removing the earlier entries would give 4 here.
    EXPECT_EQ(nListed, 2);
}

// After the fourth path the list is 1, 3, 2, since adding a known path moves it to the front.
// Adding 4 gives 4, 1, 3, 2, and the last path pushes out 2, the oldest.
TEST(RecentFileList, KeepsFourNewestFirstWithoutDoubles) {
    ScopedProfile profile;
    CRecentFileList list;
    for (const char* path : {"/a/1.imq", "/a/2.imq", "/a/3.imq", "/a/1.imq", "/a/4.imq", "/a/5 & 6.imq"})
        list.Add(path);
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list[0], "/a/5 & 6.imq");
    EXPECT_EQ(list[1], "/a/4.imq");
    EXPECT_EQ(list[2], "/a/1.imq");
    EXPECT_EQ(list[3], "/a/3.imq");
    EXPECT_EQ(list.GetMenuText(0), "&1 /a/5 && 6.imq"); // an ampersand in a name is no mnemonic
    // Nothing was saved explicitly: Add itself writes the list to the profile, with the newest as
    // File1.
    EXPECT_EQ(AfxGetProfileString("Recent File List", "File1", "", 260), "/a/5 & 6.imq");
    list.Remove(0);
    CRecentFileList again;
    again.ReadList();
    ASSERT_EQ(again.GetSize(), 3);
    EXPECT_EQ(again[0], "/a/4.imq");
    // The default "x" would come back if the key were absent. The empty string shows that Remove
    // blanks the freed last place, so no old path is left there to be read again.
    EXPECT_EQ(AfxGetProfileString("Recent File List", "File4", "x", 260), "");
}

TEST(RecentFileList, ANameWithALineBreakIsKeptOut) {
    // Written into the profile it would become lines of its own: here a section the next start obeys.
    ScopedProfile profile;
    CRecentFileList list;
    list.Add("/a/1.imq");
    list.Add("/a/q\n[Control]\nToolBar=FALSE\nx.IMG");
    // A lone carriage return is refused as well as a line feed, and refused paths leave the
    // existing entry in place.
    list.Add("/a/r\rs.IMG");
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0], "/a/1.imq");
    // The default TRUE comes back, so the ToolBar=FALSE inside the second path did not reach the
    // profile as a setting.
    EXPECT_EQ(AfxGetProfileString("Control", "ToolBar", "TRUE", 19), "TRUE");
}

// A frame made smaller than its image window lets the workspace scroll to the rest of it.
TEST_F(AppTest, TheWorkspaceScrollsWhenAWindowReachesPastIt) {
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    QMdiArea* pArea = Frame().GetMdiArea();
    QMdiSubWindow* pChild = pArea->subWindowList().front();
    pChild->resize(500, 400);
    Frame().resize(320, 260);
    Pump();
    // Makes sure the window's right edge really lies outside the visible area; otherwise the
    // scroll bar checks would say nothing about this case.
    ASSERT_LT(pArea->viewport()->width(), pChild->frameGeometry().right());
    EXPECT_TRUE(pArea->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(pArea->verticalScrollBar()->isVisible());
    EXPECT_GT(pArea->horizontalScrollBar()->maximum(), 0);
    // Now there is room for the 500 pixel wide window again, so the bar must go away by itself.
    Frame().resize(900, 700);
    Pump();
    EXPECT_FALSE(pArea->horizontalScrollBar()->isVisible());
}
