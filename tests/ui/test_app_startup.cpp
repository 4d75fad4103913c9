// Start-up of the application: the command line, the profile's switches and placement, the templates,
// the already-open check, the recent-file list, the shell's open requests.
#include "FrameTestSupport.h"

#include "brightness/ui/BCDialog.h"
#include "display/ui/KeldanView.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/ui/SingleInstance.h"
#include "shell/CommandLine.h"
#include "shell/FrameProfile.h"

#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <thread>

namespace fs = std::filesystem;

// --- The command line --------------------------------------------------------------------------

struct CommandLineCase {
    // Just the arguments, with no program name in front; an empty list is a valid line and asks
    // for nothing.
    std::vector<std::string> args;
    CCommandLineRequest::Kind kind;
    // In command-line order and spelled as typed. A refused line or a help request keeps no files:
    // "A.IMQ --bogus" expects an empty list although A.IMQ came first.
    std::vector<std::string> paths;
};

// Each row parses one argument list and compares the kind and the files. The switch alone is None
// rather than ShellOpen, because there is no file to hand over.
TEST(CommandLine, EachArgumentIsAFileAndOptionsAreKnown) {
    using R = CCommandLineRequest;
    // The switch counts only as a whole argument, with "-" or "/" and in either case: "-edit" is a
    // bad option and "/etc/e.img" a path. After "--" even "-x.img" is a file. "-platform" takes
    // the next word with it, so "offscreen" is not opened as a file. A zoom of 0.125 passes while
    // 0 and 65 are refused; "--at" needs two numbers, and a first one of 0 is refused.
    const CommandLineCase cases[] = {
        {{}, R::None, {}},
        {{"-e"}, R::None, {}},
        {{"-E"}, R::None, {}},
        {{"/e"}, R::None, {}},
        {{"-e", "/data/C1.IMQ"}, R::ShellOpen, {"/data/C1.IMQ"}},
        {{"-e", "A.IMQ", "B.IMQ"}, R::ShellOpen, {"A.IMQ", "B.IMQ"}},
        {{"/E", "a b.img"}, R::ShellOpen, {"a b.img"}},
        {{"e.img"}, R::Open, {"e.img"}},
        {{"/etc/e.img"}, R::Open, {"/etc/e.img"}}, // "/" begins every absolute path
        {{"A.IMQ", "B.IMQ", "C.IMG"}, R::Open, {"A.IMQ", "B.IMQ", "C.IMG"}},
        {{"--", "-x.img"}, R::Open, {"-x.img"}},
        {{"-platform", "offscreen", "A.IMQ"}, R::Open, {"A.IMQ"}},
        {{"--help"}, R::Help, {}},
        {{"A.IMQ", "-h"}, R::Help, {}},
        {{"--version"}, R::Version, {}},
        {{"-x"}, R::BadOption, {}},
        {{"-edit"}, R::BadOption, {}},
        {{"A.IMQ", "--bogus"}, R::BadOption, {}},
        {{"A.IMQ", "--zoom", "0.125", "--at", "7", "9"}, R::Open, {"A.IMQ"}},
        {{"--zoom", "fit", "A.IMQ"}, R::Open, {"A.IMQ"}},
        {{"A.IMQ", "--zoom", "0"}, R::BadOption, {}},
        {{"A.IMQ", "--zoom", "65"}, R::BadOption, {}},
        {{"A.IMQ", "--zoom"}, R::BadOption, {}},
        {{"A.IMQ", "--at", "1"}, R::BadOption, {}},
        {{"A.IMQ", "--at", "0", "4"}, R::BadOption, {}},
    };
    for (const CommandLineCase& c : cases) {
        const CCommandLineRequest request = ParseCommandLine(c.args);
        // The arguments joined again for the failure message, since the loop would otherwise not
        // tell which row failed.
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        EXPECT_EQ(request.nKind, c.kind) << line;
        EXPECT_EQ(request.paths, c.paths) << line;
    }
    // The option reported is the one that was refused, not the file in front of it.
    EXPECT_EQ(ParseCommandLine({"A.IMQ", "--bogus"}).strOption, "--bogus");
    const CViewPlacement p = ParseCommandLine({"A.IMQ", "--zoom", "0.125", "--at", "7", "9"}).placement;
    EXPECT_FALSE(p.bFit);
    // 0.125 is a power of two and so exact in a float, which is why plain equality works here.
    EXPECT_EQ(p.zoom, 0.125f);
    EXPECT_EQ(p.at, (std::pair<int64_t, int64_t>{7, 9}));
    EXPECT_TRUE(ParseCommandLine({"--zoom", "fit", "A.IMQ"}).placement.bFit);
}

// --- Profile rules -----------------------------------------------------------------------------

struct PlacementCase {
    const char* maximized; // nullptr: key missing
    const char* minimized;
    int left, top, right, bottom;
    bool bMaximized;
    // False when the window is maximized, when "Minimized" is anything but exactly "FALSE", or
    // when the rectangle has no area, as with left 10 and right 10.
    bool bUseRect;
};

TEST(PlacementProfile, OnlyExactValuesCount) {
    const PlacementCase cases[] = {
        {"TRUE", "FALSE", 10, 20, 500, 400, true, false},
        {"true", "FALSE", 10, 20, 500, 400, false, true},   // not "TRUE"
        {nullptr, nullptr, 10, 20, 500, 400, false, false}, // "Minimized" missing: rectangle ignored
        {nullptr, "", 10, 20, 500, 400, false, false},
        {nullptr, "false", 10, 20, 500, 400, false, false},
        {nullptr, "TRUE", 10, 20, 500, 400, false, false},
        {nullptr, "FALSE", 10, 20, 10, 400, false, false}, // width 0
        {nullptr, "FALSE", 10, 20, 500, 20, false, false}, // height 0
        {nullptr, "FALSE", 10, 20, 500, 400, false, true},
    };
    for (const PlacementCase& c : cases) {
        // A new profile for each row. The rows with nullptr test a missing key, so nothing written
        // by an earlier row may remain.
        ScopedProfile profile;
        // nullptr writes no key at all, while "" writes a key with an empty value; the table holds
        // both for "Minimized".
        if (c.maximized)
            AfxWriteProfileString("Placement", "Maximized", c.maximized);
        if (c.minimized)
            AfxWriteProfileString("Placement", "Minimized", c.minimized);
        AfxWriteProfileString("Placement", "Left", std::to_string(c.left));
        AfxWriteProfileString("Placement", "Top", std::to_string(c.top));
        AfxWriteProfileString("Placement", "Right", std::to_string(c.right));
        AfxWriteProfileString("Placement", "Bottom", std::to_string(c.bottom));
        const CPlacementProfile placement = ReadPlacementProfile();
        EXPECT_EQ(placement.bMaximized, c.bMaximized)
            << (c.maximized ? c.maximized : "-") << "/" << (c.minimized ? c.minimized : "-");
        EXPECT_EQ(placement.bUseRect, c.bUseRect) << (c.minimized ? c.minimized : "-") << " " << c.right;
        // The rectangle is compared only where it is to be used; for the other rows its content is
        // left open. Right and Bottom are edges, not sizes: 10 to 500 is 490 wide.
        if (c.bUseRect) {
            EXPECT_EQ(placement.rect, (CRect{c.left, c.top, c.right, c.bottom}));
        }
    }
}

// Reads the profile without starting the application. The bars and automatic brightness are on by
// default, the two dialogs and the zoom mode off.
TEST(FrameProfile, MissingKeysGiveTheDefaults) {
    ScopedProfile profile;
    const CFrameProfile p = ReadFrameProfile();
    EXPECT_TRUE(p.bToolBar);
    EXPECT_TRUE(p.bStatusBar);
    EXPECT_FALSE(p.bLabelDialog);
    EXPECT_FALSE(p.bBrightDialog);
    EXPECT_FALSE(p.bZoomMode);
    EXPECT_TRUE(p.bAutoBright);
    EXPECT_EQ(p.nScanPause, 0);
}

// --- Start-up ----------------------------------------------------------------------------------

TEST_F(AppTest, AnEmptyProfileGivesVisibleBarsHiddenToolWindowsAndTheSwitchesDefaults) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame().GetToolBar()->isVisible());
    EXPECT_TRUE(Frame().statusBar()->isVisible());
    EXPECT_FALSE(Frame().GetInfoDialog()->isVisible());
    EXPECT_FALSE(Frame().GetBrightnessDialog()->isVisible());
    EXPECT_EQ(Frame().GetZoomMode(), 0);
    EXPECT_TRUE(Frame().GetAutoBright());
    EXPECT_EQ(Frame().GetNavigation().Scan().GetScanPause(), 0);
    EXPECT_EQ(Frame().windowTitle(), "KELDAN");
    // 2 is the menu shown without a document window; an open image changes it to 3, as the
    // command-line path test below checks.
    EXPECT_EQ(Frame().GetShownMenu(), 2u);
    EXPECT_EQ(Frame().GetMessageText(), "Ready");
    EXPECT_EQ(Frame().GetZoomPaneText(), "");   // no document window: the pane shows nothing
    EXPECT_TRUE(Docs().GetDocuments().empty()); // no command line, no empty document
    EXPECT_EQ(Frame().windowIcon().isNull(), false);
}

// A switch leaves its default only for the exact upper-case word. "false" therefore leaves the
// toolbar visible and "true" leaves the label dialog hidden, while "FALSE" hides the status bar
// and "TRUE" shows the brightness dialog.
TEST_F(AppTest, ProfileValuesCompareCaseSensitively) {
    // The keys are written before Start, because the switches take effect while the application
    // starts.
    Profile("Control", "ToolBar", "false");
    Profile("Control", "StatusBar", "FALSE");
    Profile("Control", "LabelDialog", "true");
    Profile("Control", "BrightDialog", "TRUE");
    Profile("Control", "ZoomMode", "TRUE");
    Profile("Options", "AutoBright", "FALSE");
    Profile("Options", "Scan_Pause", "75");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame().GetToolBar()->isVisible());
    EXPECT_FALSE(Frame().statusBar()->isVisible());
    EXPECT_FALSE(Frame().GetInfoDialog()->isVisible());
    EXPECT_TRUE(Frame().GetBrightnessDialog()->isVisible());
    EXPECT_EQ(Frame().GetZoomMode(), 1);
    EXPECT_FALSE(Frame().GetAutoBright());
    EXPECT_EQ(Frame().GetNavigation().Scan().GetScanPause(), 75);
}

// Side by side at the top right of the workspace, below the toolbar: inside the frame, covering
// neither each other nor the frame's title bar; the same for a frame restored from the profile.
TEST_F(AppTest, ToolWindowsStandSideBySideAtTheWorkspacesTopRight) {
    Profile("Control", "LabelDialog", "TRUE");
    Profile("Control", "BrightDialog", "TRUE");
    // The empty string is the pass without a saved placement, "20" the pass with one. The two
    // Control keys written above serve both passes.
    for (const char* left : {"", "20"}) {
        SCOPED_TRACE(left);
        if (*left) {
            Profile("Placement", "Minimized", "FALSE");
            Profile("Placement", "Left", left);
            Profile("Placement", "Top", "50");
            Profile("Placement", "Right", "780");
            Profile("Placement", "Bottom", "560");
        }
        ASSERT_TRUE(Start());
        QWidget* pInfo = Frame().GetInfoDialog();
        QWidget* pBright = Frame().GetBrightnessDialog();
        EXPECT_TRUE(pInfo->isVisible());
        EXPECT_TRUE(pBright->isVisible());
        QWidget* pArea = Frame().GetMdiArea();
        // The tool windows give their frames in screen coordinates, so the workspace is moved into
        // the same coordinates before they are compared.
        const QRect area(pArea->mapToGlobal(QPoint(0, 0)), pArea->size());
        const QRect info = pInfo->frameGeometry();
        const QRect bright = pBright->frameGeometry();
        // Inside the workspace where it holds both side by side; past its left edge where not.
        if (area.width() >= info.width() + bright.width()) {
            EXPECT_TRUE(area.contains(info));
            EXPECT_TRUE(area.contains(bright));
        }
        EXPECT_EQ(info.top(), bright.top());
        EXPECT_FALSE(info.intersects(bright));
        // Which of the two stands on the right is left open; the outer one must end at the
        // workspace's last column. QRect::right() is left + width - 1 on both sides, so the values
        // compare directly.
        EXPECT_EQ(std::max(info.right(), bright.right()), area.right());
        EXPECT_EQ(std::min(info.top(), bright.top()), area.top());
        EXPECT_GE(area.top(),
                  Frame().GetToolBar()->mapToGlobal(QPoint(0, Frame().GetToolBar()->height())).y());
        // The first application must be gone before the next pass calls Start, so that the
        // placement is read by a new one.
        app.reset();
    }
}

// A placement saved on a larger screen (or at a smaller scale) comes back wholly on this one.
TEST_F(AppTest, TheSavedPlacementIsClampedOntoTheScreen) {
    Profile("Placement", "Maximized", "FALSE");
    Profile("Placement", "Minimized", "FALSE");
    // The saved rectangle is 6500 - 2500 = 4000 wide and 900 + 300 = 1200 high, and starts above
    // the screen's top edge.
    Profile("Placement", "Left", "2500");
    Profile("Placement", "Top", "-300");
    Profile("Placement", "Right", "6500");
    Profile("Placement", "Bottom", "900");
    ASSERT_TRUE(Start());
    const QRect avail = Frame().screen()->availableGeometry();
    EXPECT_TRUE(avail.contains(Frame().geometry()));
    // The window must be cut to fit, not shrunk to a minimum: more than half of the available
    // width has to remain.
    EXPECT_GT(Frame().width(), avail.width() / 2);
    // geometry() leaves out the window's own frame, so a top equal to the screen's would put the
    // title bar outside it; hence greater, not equal.
    EXPECT_GT(Frame().geometry().top(), avail.top()); // room for the title bar
}

TEST_F(AppTest, TheSavedRectangleIsRestoredOnlyWhenNotMinimized) {
    Profile("Placement", "Maximized", "FALSE");
    Profile("Placement", "Minimized", "FALSE");
    Profile("Placement", "Left", "30");
    Profile("Placement", "Top", "40");
    Profile("Placement", "Right", "630");
    Profile("Placement", "Bottom", "520");
    ASSERT_TRUE(Start());
    // The profile holds edges and QRect takes sizes: 630 - 30 = 600 and 520 - 40 = 480.
    EXPECT_EQ(Frame().geometry(), QRect(30, 40, 600, 480));
    EXPECT_FALSE(Frame().isMaximized());
    // Closing writes it back unchanged, so the window comes back where it was.
    Frame().close();
    EXPECT_EQ(ProfileValue("Placement", "Left"), "30");
    EXPECT_EQ(ProfileValue("Placement", "Top"), "40");
    // The edge one past the last pixel, left + width = 630. QRect::right() would give 629, and the
    // window would then lose a pixel with every start and close.
    EXPECT_EQ(ProfileValue("Placement", "Right"), "630");
    EXPECT_EQ(ProfileValue("Placement", "Bottom"), "520");
    EXPECT_EQ(ProfileValue("Placement", "Minimized"), "FALSE");
}

TEST_F(AppTest, MaximizedOnlyForUpperCaseTrue) {
    Profile("Placement", "Maximized", "TRUE");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame().isMaximized());
    // The second half needs a new application, since the changed key is looked at during start-up.
    app.reset();
    Profile("Placement", "Maximized", "true");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame().isMaximized());
}

TEST_F(AppTest, TheSwitchOnTheCommandLineOpensNothing) {
    for (const QStringList& args : {QStringList{"-e"}, QStringList{"-E"}, QStringList{"/e"}}) {
        // A successful start without a document: the switch with no file is neither an error nor a
        // path.
        ASSERT_TRUE(Start(args));
        EXPECT_TRUE(Docs().GetDocuments().empty()) << args.join(' ').toStdString();
        app.reset();
    }
}

TEST_F(AppTest, ACommandLinePathOpensInADocumentWindow) {
    const std::string sample = SamplePath("C2064910.IMQ");
    ASSERT_TRUE(Start({QString::fromStdString(sample)}));
    ASSERT_EQ(Docs().GetDocuments().size(), 1u);
    CKeldanDoc* pDoc = ActiveDoc();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_NE(pDoc->GetDIB(), nullptr);
    // The document keeps its path in canonical form, so the sample's path is brought into that
    // form before the comparison.
    EXPECT_EQ(pDoc->GetPathName(), fs::weakly_canonical(sample).string());
    ASSERT_EQ(Frame().GetMdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(Frame().GetMdiArea()->subWindowList().front()->windowTitle(), "C2064910.IMQ");
    EXPECT_EQ(Frame().windowTitle(), "C2064910.IMQ — samples — KELDAN");
    EXPECT_EQ(Frame().GetShownMenu(), 3u);
    // At 1, or fitted when the frame is smaller than the 800 x 800 frame of Europa.
    auto* pView = qobject_cast<CKeldanView*>(Docs().GetActiveView());
    ASSERT_NE(pView, nullptr);
    // The expected text comes from the view's own zoom, so the test holds whether the image was
    // fitted or shown at 1.
    const QString zoom = CKeldanView::ZoomText(pView->GetZoom());
    // The pane is waited for, as it need not be up to date the moment the start returns.
    EXPECT_TRUE(PumpUntil([&] { return Frame().GetZoomPaneText() == zoom; }));
    EXPECT_EQ(ProfileValue("Recent File List", "File1"), pDoc->GetPathName());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AppTest, EveryFileOnTheCommandLineOpensInItsWindow) {
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ")),
                       QString::fromStdString(SamplePath("F427A03.IMQ"))}));
    ASSERT_EQ(Docs().GetDocuments().size(), 2u);
    EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), 2);
    // The files open in the order given and the last one stays active, so the frame carries its
    // name.
    EXPECT_EQ(Frame().windowTitle(), "F427A03.IMQ — samples — KELDAN");
}

TEST_F(AppTest, TheShellsOpenRequestOpensTheFileWhenNoInstanceRuns) {
    ASSERT_TRUE(Start({"-e", QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    EXPECT_EQ(Docs().GetDocuments().size(), 1u);
    // With no other instance to take the file, this one opens it and still listens, so that later
    // requests reach it.
    EXPECT_TRUE(app->GetSingleInstance()->IsListening());
}

TEST_F(AppTest, TheTemplateFollowsTheExtensionWithoutRegardToCase) {
    TempDir dir;
    CopySample("C2064910.IMQ", dir / "EUROPA.dat"); // no template: the first, compressed
    CopySample("C2064910.IMG", dir / "EUROPA.IMG"); // capitals still mean an image file
    ASSERT_TRUE(Start());
    CKeldanDoc* pDat = AsKeldanDoc(Docs().OpenDocumentFile(dir / "EUROPA.dat"));
    CKeldanDoc* pImg = AsKeldanDoc(Docs().OpenDocumentFile(dir / "EUROPA.IMG"));
    ASSERT_NE(pDat, nullptr);
    ASSERT_NE(pImg, nullptr);
    // The document's class shows which template was chosen, as each cast gives null for an object
    // of another kind.
    EXPECT_NE(dynamic_cast<CPDSCmprsDoc*>(pDat), nullptr);
    EXPECT_NE(dynamic_cast<CPDSImgDoc*>(pImg), nullptr);
    EXPECT_EQ(dynamic_cast<CPDSBrowseDoc*>(pImg), nullptr);
    // Documents are listed in the order they were opened: the front one is EUROPA.dat with
    // resource 4, the back one EUROPA.IMG with resource 3.
    EXPECT_EQ(Docs().GetDocuments().front()->GetTemplate().nIDResource, 4u);
    EXPECT_EQ(Docs().GetDocuments().back()->GetTemplate().nIDResource, 3u);
}

TEST_F(AppTest, AFileAlreadyOpenActivatesItsWindow) {
    TempDir dir;
    CopySample("C2064910.IMQ", dir / "A.IMQ");
    // The same bytes under another name. B.IMQ must get its own document, which shows that files
    // are told apart by path and not by content.
    CopySample("C2064910.IMQ", dir / "B.IMQ");
    fs::create_symlink(dir / "A.IMQ", dir / "link.IMQ");
    ASSERT_TRUE(Start());
    CKeldanDoc* pA = AsKeldanDoc(Docs().OpenDocumentFile(dir / "A.IMQ"));
    CKeldanDoc* pB = AsKeldanDoc(Docs().OpenDocumentFile(dir / "B.IMQ"));
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // B is in front before A is asked for again, so the change of the active document below really
    // comes from that second request.
    EXPECT_EQ(ActiveDoc(), pB);
    EXPECT_EQ(Docs().OpenDocumentFile(dir.Path() + "/./A.IMQ"), pA);
    EXPECT_EQ(ActiveDoc(), pA);
    // Opening returns the existing document for the link, and the counts below stay at two.
    EXPECT_EQ(Docs().OpenDocumentFile(dir / "link.IMQ"), pA); // the same file by its canonical path
    EXPECT_EQ(Docs().GetDocuments().size(), 2u);
    EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), 2);
}

TEST_F(AppTest, TheRecentFileListNamesTheFileOpenedLastFirst) {
    TempDir dir;
    CopySample("C2064910.IMQ", dir / "A.IMQ");
    CopySample("C2064910.IMQ", dir / "B.IMQ");
    ASSERT_TRUE(Start());
    Pump();
    // This pointer is kept through the test: the same action first shows the placeholder and later
    // the newest file.
    QAction* pFirst = ActionOf(ID_FILE_MRU_FILE1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->text(), "Recent File");
    EXPECT_FALSE(pFirst->isEnabled());

    Docs().OpenDocumentFile(dir / "A.IMQ");
    Docs().OpenDocumentFile(dir / "B.IMQ");
    // The profile already holds the new order right after opening, before any idle work has run.
    EXPECT_EQ(ProfileValue("Recent File List", "File1"), dir / "B.IMQ");
    EXPECT_EQ(ProfileValue("Recent File List", "File2"), dir / "A.IMQ");
    // The menu entries are brought up to date by idle work, so it has to finish before they are
    // checked.
    app->GetIdleProcessor().RunUntilDone();
    EXPECT_TRUE(pFirst->isEnabled());
    EXPECT_TRUE(pFirst->text().startsWith("&1 "));
    // Only the start and the end of the text are checked; how the folder in between is shown is
    // left open.
    EXPECT_TRUE(pFirst->text().endsWith("B.IMQ"));
    EXPECT_TRUE(ActionOf(ID_FILE_MRU_FILE1 + 1)->isVisible());
    // Two files fill two entries, and the third is hidden rather than shown empty.
    EXPECT_FALSE(ActionOf(ID_FILE_MRU_FILE1 + 2)->isVisible());

    // The list comes back at the next start.
    app.reset();
    ASSERT_TRUE(Start());
    ASSERT_EQ(app->GetRecentFileList().GetSize(), 2);
    EXPECT_EQ(app->GetRecentFileList()[0], dir / "B.IMQ");
    // A recent file that no longer opens leaves the list.
    fs::remove(dir / "B.IMQ");
    // The first entry names B.IMQ, which has just been deleted. Its open fails, B leaves the list,
    // and A moves up from File2 to File1.
    Execute(ID_FILE_MRU_FILE1);
    EXPECT_EQ(app->GetRecentFileList().GetSize(), 1);
    EXPECT_EQ(ProfileValue("Recent File List", "File1"), dir / "A.IMQ");
}

TEST_F(AppTest, FileOpenPromptsWithEveryTemplatesFilter) {
    ASSERT_TRUE(Start());
    // The answer is queued before the command runs, as the prompt takes it from this list instead
    // of asking a user. An empty path stands for cancel.
    ui.fileChoices.push_back({SamplePath("C2064910.IMQ"), 1});
    Execute(ID_FILE_OPEN);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    // A reference into the recorded prompts, so it is read only before the next prompt adds
    // another record; the later checks index the list anew.
    const CFileDialogSpec& spec = ui.fileDialogs.front();
    EXPECT_EQ(spec.strTitle, "File Open");
    EXPECT_TRUE(spec.bOpen);
    // joined, seven templates, PDS3, VICAR, PDS4 (two), JPEG2000 (two), ISIS3, FITS (four), all files
    ASSERT_EQ(spec.filters.size(), 20u);
    // The joined filter names each extension once, although several of the single filters belong
    // to the same format.
    EXPECT_EQ(spec.filters.front().first,
              "All PDS images (*.imq, *.ibg, *.img, *.red, *.grn, *.sgr, *.vio, *.lbl, "
              "*.vic, *.xml, *.lblx, *.jp2, *.j2k, *.cub, *.fits, *.fit, *.fts, *.fz)");
    EXPECT_EQ(spec.nFilterIndex, 1);
    EXPECT_EQ(spec.filters[1].first, "Compressed Files (*.imq)");
    EXPECT_EQ(spec.filters.back().second, "*.*");
    EXPECT_EQ(Docs().GetDocuments().size(), 1u);

    // With an image active, the next prompt starts in its folder.
    ui.fileChoices.push_back({"", 0});
    Execute(ID_FILE_OPEN);
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[1].strInitialDir, fs::path(ActiveDoc()->GetPathName()).parent_path().string());
    EXPECT_EQ(ui.fileDialogs[1].strFileName, "");

    ui.fileChoices.push_back({"", 0}); // cancelled: nothing happens
    Execute(ID_FILE_OPEN);
    EXPECT_EQ(Docs().GetDocuments().size(), 1u);
}

// A viewer makes no empty documents: New is no command.
TEST_F(AppTest, ThereIsNoNewCommand) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(app->GetRouter().Execute(ID_FILE_NEW));
    // Gives work that was only queued a chance to run, so that a document created late would still
    // be seen below.
    Pump();
    EXPECT_TRUE(Docs().GetDocuments().empty());
}

TEST_F(AppTest, FilesDroppedOnTheFrameOpen) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame().acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(SamplePath("C2064910.IMQ")))});
    // The frame has to accept the drag first: in real use Qt delivers no drop to a widget that
    // refused it. Here both events are sent directly, so the acceptance is checked on its own.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &drop);
    EXPECT_EQ(Docs().GetDocuments().size(), 1u);
}

TEST_F(AppTest, AnOpenRequestFromAnotherInstanceOpensTheFile) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->GetSingleInstance()->IsListening());
    const QString path = QString::fromStdString(SamplePath("C2064910.IMQ"));
    bool bTaken = false;
    // The request waits for an answer that this thread gives from its event loop. Sent from here
    // it would block that loop, so it runs in a thread of its own while PumpUntil keeps the loop
    // going.
    std::thread client([&] { bTaken = CSingleInstance::SendOpenRequest(path, 5000); });
    const bool bOpened = PumpUntil([&] { return !Docs().GetDocuments().empty(); }, 100000);
    // Joined before anything is checked. bTaken may be read only once the thread has ended, and
    // leaving the test with a joinable thread would terminate the whole run.
    client.join();
    EXPECT_TRUE(bOpened);
    EXPECT_TRUE(bTaken);
    // A second listener on the same profile stands back.
    CSingleInstance second;
    // Listen fails while the first application is still listening, so one instance at most takes
    // the requests.
    EXPECT_FALSE(second.Listen());
}

// A name with a line feed reaches the running instance whole: it opens
// that file, not the one named by the text before the line feed.
TEST_F(AppTest, AnOpenRequestCarriesAnyNameWhole) {
    TempDir dir;
    // A real image under the name a cut request would give. It would open without an error, and
    // only the path check at the end would tell the difference.
    CopySample("C2064910.IMQ", dir / "nl");
    const std::string whole = dir / "nl\nname.IMQ";
    CopySample("C2064910.IMQ", whole);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->GetSingleInstance()->IsListening());
    bool bTaken = false;
    std::thread client(
        [&] { bTaken = CSingleInstance::SendOpenRequest(QFile::decodeName(whole.c_str()), 5000); });
    const bool bOpened = PumpUntil([&] { return !Docs().GetDocuments().empty(); }, 100000);
    client.join();
    ASSERT_TRUE(bOpened);
    EXPECT_TRUE(bTaken);
    ASSERT_EQ(Docs().GetDocuments().size(), 1u);
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetPathName(), whole);
}

TEST_F(AppTest, TheGreyPalettesAreBuilt) {
    ASSERT_TRUE(Start());
    const CPalette* p2 = app->GetGreyPalette(2);
    ASSERT_NE(p2, nullptr);
    // Grey i of n is i * 256 / n: entry 1 of 2 is 128 and entry 15 of 16 is 240, so the brightest
    // entry stays below 255.
    EXPECT_EQ(p2->GetEntry(1), (PaletteEntry{128, 128, 128, 0}));
    EXPECT_EQ(app->GetGreyPalette(16)->GetEntry(15).peRed, 240);
    EXPECT_EQ(app->GetGreyPalette(256)->GetEntryCount(), 256);
    // There is no palette of 4 greys, and asking for one gives null, not the nearest size.
    EXPECT_EQ(app->GetGreyPalette(4), nullptr);
}

TEST_F(AppTest, EveryDialogIsLightGreyWithBlackText) {
    // The test run set the colours already: dialogs are plain until the application sets them.
    QApplication::setPalette(QApplication::palette(), "QDialog");
    ASSERT_TRUE(Start());
    QDialog dialog;
    dialog.ensurePolished(); // as showing it does
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(Qt::black));
    // The brightness window was created during the start, and it must have the same colours as a
    // dialog made afterwards.
    Frame().GetBrightnessDialog()->ensurePolished();
    EXPECT_EQ(Frame().GetBrightnessDialog()->palette().color(QPalette::Window), QColor(192, 192, 192));
}

TEST_F(AppTest, TheAboutBoxNamesTheVersion) {
    ASSERT_TRUE(Start());
    QString title, text;
    // The function runs while the box is open and has to close it, or the command would not
    // return. Title and text are copied out because the box is not available afterwards.
    ExecuteWithDialog(ID_APP_ABOUT, [&](QDialog* pDialog) {
        title = pDialog->windowTitle();
        // Labels without text are passed over, and of the others the last one found counts.
        for (QLabel* pLabel : pDialog->findChildren<QLabel*>())
            if (!pLabel->text().isEmpty())
                text = pLabel->text();
        QPushButton* pOk = pDialog->findChild<QPushButton*>();
        ASSERT_NE(pOk, nullptr);
        EXPECT_EQ(pOk->text(), "OK");
        pOk->click();
    });
    EXPECT_EQ(title, "About KELDAN");
    EXPECT_EQ(text, "KELDAN Application Version 2.0");
}

TEST_F(AppTest, ExitClosesTheFrameAndWritesItsSettings) {
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    bool bClosed = false;
    // Connected before the command, since the signal comes while Exit is being carried out.
    QObject::connect(&Frame(), &CMainFrame::closed, [&] { bClosed = true; });
    Execute(ID_APP_EXIT);
    EXPECT_TRUE(bClosed);
    EXPECT_TRUE(Docs().GetDocuments().empty());
    EXPECT_EQ(ProfileValue("Control", "ToolBar"), "TRUE");
    // The exit code passed in comes back unchanged.
    EXPECT_EQ(app->ExitInstance(3), 3);
}

TEST_F(AppTest, TheShellsOpenRequestGoesToTheRunningInstance) {
    ASSERT_TRUE(Start());
    const QString path = QString::fromStdString(SamplePath("C2064910.IMQ"));
    // Starts as true, so that false at the end can only have come from InitInstance.
    bool bStarted = true;
    std::thread second([&] {
        // A second start with the switch hands the file over and ends at once.
        CKeldanApp other;
        bStarted = other.InitInstance({"-e", path});
    });
    PumpUntil([&] { return !Docs().GetDocuments().empty(); }, 100000);
    second.join();
    EXPECT_FALSE(bStarted);
    ASSERT_EQ(Docs().GetDocuments().size(), 1u);
    EXPECT_EQ(ActiveDoc()->GetPathName(), SamplePath("C2064910.IMQ"));
    // The second application has ended by now, and the main frame registered for the process must
    // still be the first one's.
    EXPECT_EQ(AfxGetMainFrame(), &Frame()); // the second start left the services alone
}
