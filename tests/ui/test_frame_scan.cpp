// Next, Previous and scanning driven through the main frame's commands, the Scan Pause dialog with its
// validated field, dialog 134, and the message boxes of the Qt user interface.
#include "FrameTestSupport.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameworkDialogs.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtUserInterface.h"
#include "shell/ui/ShellDialogs.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

namespace {

// Sets an environment variable for the life of the object.
class ScopedWalkTop {
public:
    // The last argument makes setenv replace a value that is already there, so the test's
    // directory counts whatever the environment held.
    explicit ScopedWalkTop(const std::string& top) { setenv("KELDAN_WALK_TOP", top.c_str(), 1); }
    ~ScopedWalkTop() { unsetenv("KELDAN_WALK_TOP"); }
};

// Three copies of the sample in a directory that the walk does not leave.
class FrameScanTest : public AppTest {
protected:
    // The files are in place before a test starts the viewer, so a test can still overwrite one of
    // them first.
    void SetUp() override {
        AppTest::SetUp();
        for (const char* name : {"A.IMQ", "B.IMQ", "C.IMQ"})
            CopySample("C2064910.IMQ", dir / name);
    }
    std::string Path(const char* name) { return dir / name; }
    // The tests below read 0 as no scan and -1 as a scan going backwards.
    int16_t ScanState() { return Frame().GetNavigation().Scan().GetScanState(); }

    // The order of these two members matters: the second is built from the path of the first. They
    // are destroyed in reverse, so the variable is unset before the directory goes.
    TempDir dir;
    ScopedWalkTop top{dir.Path()};
};

} // namespace

TEST_F(FrameScanTest, NextAndPreviousReadTheNeighboursIntoTheSameWindow) {
    ASSERT_TRUE(Start({QString::fromStdString(Path("A.IMQ"))}));
    // The pointer is kept to show that a step reads the next file into the same document object; a
    // newly made document would fail the comparison below.
    CKeldanDoc* pDoc = ActiveDoc();
    ASSERT_NE(pDoc, nullptr);
    Execute(ID_FILE_NEXT);
    EXPECT_EQ(pDoc->GetPathName(), Path("B.IMQ"));
    EXPECT_EQ(ActiveDoc(), pDoc);
    EXPECT_EQ(Frame().GetMdiArea()->subWindowList().front()->windowTitle(), "B.IMQ");
    // A step counts as opening a file: the file reached goes to the top of the recent list.
    EXPECT_EQ(ProfileValue("Recent File List", "File1"), Path("B.IMQ"));
    Execute(ID_FILE_PREVIOUS);
    EXPECT_EQ(pDoc->GetPathName(), Path("A.IMQ"));
    EXPECT_TRUE(ui.messages.empty());

    // Before the first file there is none: the image stays and the user is told.
    Execute(ID_FILE_PREVIOUS);
    EXPECT_EQ(pDoc->GetPathName(), Path("A.IMQ"));
    // The message list was empty after the first two steps, so this single message belongs to the
    // step that found no file.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No more files.");
    EXPECT_EQ(ui.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(Docs().GetDocuments().size(), 1u);
}

TEST_F(FrameScanTest, AStepThatLeavesTheDocumentEmptyClosesItsWindow) {
    // Replaces the good copy with text that cannot be read as an image. The temporary stream
    // closes at the end of the statement, so the file is complete before the viewer starts.
    std::ofstream(Path("B.IMQ"), std::ios::trunc) << "not a PDS file";
    ASSERT_TRUE(Start({QString::fromStdString(Path("A.IMQ"))}));
    // The answer is queued before the command, because the question about the failed file is asked
    // while the command is still running.
    ui.nextFileChoices.push_back(IDCANCEL);
    Execute(ID_FILE_NEXT);
    EXPECT_EQ(ui.nextFileDialogs, 1);
    // The failed read has already emptied the document, so after Cancel there is no image to go
    // back to; the window closes and the frame returns to its menu without a document.
    EXPECT_TRUE(Docs().GetDocuments().empty());
    EXPECT_FALSE(Frame().HasActiveDocument());
    EXPECT_EQ(Frame().GetShownMenu(), 2u);
}

TEST_F(FrameScanTest, SkippingTheFileThatFailsGoesOnToTheNext) {
    std::ofstream(Path("B.IMQ"), std::ios::trunc) << "not a PDS file";
    ASSERT_TRUE(Start({QString::fromStdString(Path("A.IMQ"))}));
    // Skipping leaves the walk where it is, just past B, so the same command goes on to C without
    // a second Next.
    ui.nextFileChoices.push_back(IDC_SKIP_FILE);
    Execute(ID_FILE_NEXT);
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetPathName(), Path("C.IMQ"));
}

TEST_F(FrameScanTest, ScanForwardStepsThroughTheFilesAndStopsAtTheEnd) {
    ASSERT_TRUE(Start({QString::fromStdString(Path("A.IMQ"))}));
    CKeldanDoc* pDoc = ActiveDoc();
    ASSERT_NE(pDoc, nullptr);
    Execute(ID_FILE_SCANFORWARD);
    // The scan moves on through events, not within the command, so the test pumps until the state
    // is back to 0. From A it reads B and C and ends when no file follows.
    ASSERT_TRUE(PumpUntil([&] { return ScanState() == 0; }));
    EXPECT_EQ(pDoc->GetPathName(), Path("C.IMQ"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No more files.");
    // The scan has ended, but the commands' states follow only at the next idle time.
    Pump();
    EXPECT_TRUE(ActionOf(ID_FILE_NEXT)->isEnabled());
    EXPECT_FALSE(ActionOf(ID_FILE_SCANFORWARD)->isChecked());
}

TEST_F(FrameScanTest, TheScanWaitsForThePauseAfterEachDrawing) {
    // A pause of 75 seconds is far longer than the test takes, so the timer can be examined while
    // it runs and does not go off by itself.
    Profile("Options", "Scan_Pause", "75");
    ASSERT_TRUE(Start({QString::fromStdString(Path("B.IMQ"))}));
    Execute(ID_FILE_SCANBACK);
    const QTimer& timer = Frame().GetNavigation().PauseTimer();
    ASSERT_TRUE(PumpUntil([&] { return timer.isActive(); }));
    EXPECT_EQ(ActiveDoc()->GetPathName(), Path("A.IMQ"));
    // The setting is in seconds and the timer in milliseconds: 75 * 1000 = 75000.
    EXPECT_EQ(timer.interval(), 75000);
    EXPECT_EQ(ScanState(), -1);
    EXPECT_FALSE(ActionOf(ID_FILE_PREVIOUS)->isEnabled()); // no stepping by hand during a scan
    EXPECT_TRUE(ActionOf(ID_FILE_STOPSCAN)->isEnabled());
    EXPECT_TRUE(ActionOf(ID_FILE_SCANBACK)->isChecked());
    EXPECT_FALSE(ActionOf(ID_FILE_SCANFORWARD)->isChecked());
    // Stop Scan ends it; the timer's message then does nothing but stop the timer.
    Execute(ID_FILE_STOPSCAN);
    EXPECT_EQ(ScanState(), 0);
    // Calls the handler directly instead of waiting for the pause to pass. With the state at 0 it
    // must not read another file, so the path is still A afterwards.
    Frame().GetNavigation().OnPauseTimer();
    Pump();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(ActiveDoc()->GetPathName(), Path("A.IMQ"));
}

TEST_F(FrameScanTest, ClosingTheLastWindowEndsTheScan) {
    // The long pause holds the scan between two files, so the window is closed while the scan is
    // still on.
    Profile("Options", "Scan_Pause", "50");
    ASSERT_TRUE(Start({QString::fromStdString(Path("A.IMQ"))}));
    Execute(ID_FILE_SCANFORWARD);
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetNavigation().PauseTimer().isActive(); }));
    Execute(ID_FILE_CLOSE);
    EXPECT_EQ(ScanState(), 0);
    EXPECT_FALSE(ActionOf(ID_FILE_STOPSCAN)->isEnabled());
}

// --- Scan Pause ----------------------------------------------------------------------------------

TEST(ScanPauseDialog, RefusesWhatIsNotAPauseFrom0To99) {
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services(&ui, &frame);
    struct Case {
        const char* text;
        const char* message; // nullptr: accepted
        unsigned value;
    };
    // The cases fall into three groups: text that is no integer, integers outside 0 to 99, and
    // accepted values including both limits. The eleven-digit number belongs to the second group:
    // it must be refused for its range, not wrap round to a small value.
    const Case cases[] = {
        {"abc", "Please enter an integer.", 0},
        {"", "Please enter an integer.", 0},
        {"12x", "Please enter an integer.", 0},
        {"100", "Please enter an integer between 0 and 99.", 0},
        {"-1", "Please enter an integer between 0 and 99.", 0},
        {"99999999999", "Please enter an integer between 0 and 99.", 0},
        {" 42 ", nullptr, 42},
        {"0", nullptr, 0},
        {"99", nullptr, 99},
    };
    for (const Case& c : cases) {
        CScanPauseDlg dialog(nullptr);
        // No case enters 7, so finding it afterwards shows that a refused text has not touched the
        // value.
        dialog.m_nSeconds = 7;
        // open() returns at once, unlike exec(), so the test can fill in the field and press the
        // button itself.
        dialog.open();
        dialog.SecondsField()->setText(c.text);
        ui.messages.clear();
        dialog.Button(IDOK)->click();
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.text;
            EXPECT_EQ(ui.messages[0].text, c.message);
            // The type also holds the button flags, so the mask picks out the icon before
            // comparing.
            EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_TRUE(dialog.isVisible()) << c.text; // the dialog stays open
            EXPECT_EQ(dialog.m_nSeconds, 7);
        } else {
            EXPECT_TRUE(ui.messages.empty()) << c.text;
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.m_nSeconds, c.value);
        }
    }
}

TEST(ScanPauseDialog, ShowsItsTexts) {
    CScanPauseDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Scan Pause");
    EXPECT_EQ(dialog.SecondsField()->property("controlId").toInt(), 115);
    EXPECT_EQ(dialog.Button(IDOK)->text(), "OK");
    EXPECT_TRUE(dialog.Button(IDOK)->isDefault());
    EXPECT_EQ(dialog.Button(IDCANCEL)->text(), "Cancel");
    EXPECT_EQ(dialog.Button(ID_HELP)->text(), "Help");
}

TEST_F(AppTest, ScanPauseIsWrittenOnlyWhenTheUserConfirms) {
    Profile("Options", "Scan_Pause", "3");
    ASSERT_TRUE(Start());
    // The command runs the dialog modally, so the function passed here acts while the dialog is up
    // and must end it by pressing a button.
    ExecuteWithDialog(ID_OPTIONS_SCANPAUSE, [](QDialog* pDialog) {
        auto* pPause = static_cast<CScanPauseDlg*>(pDialog);
        EXPECT_EQ(pPause->SecondsField()->text(), "3");
        pPause->SecondsField()->setText("9");
        pPause->Button(IDCANCEL)->click();
    });
    // Cancel has to leave both places alone, the pause in use and the one in the profile; OK below
    // has to change both.
    EXPECT_EQ(Frame().GetNavigation().Scan().GetScanPause(), 3);
    EXPECT_EQ(ProfileValue("Options", "Scan_Pause"), "3");
    ExecuteWithDialog(ID_OPTIONS_SCANPAUSE, [](QDialog* pDialog) {
        auto* pPause = static_cast<CScanPauseDlg*>(pDialog);
        pPause->SecondsField()->setText("12");
        pPause->Button(IDOK)->click();
    });
    EXPECT_EQ(Frame().GetNavigation().Scan().GetScanPause(), 12);
    EXPECT_EQ(ProfileValue("Options", "Scan_Pause"), "12");
}

TEST(IntegerField, ParsesSignedDecimalTextWithBlanksAround) {
    EXPECT_EQ(ParseIntegerField("17"), 17);
    EXPECT_EQ(ParseIntegerField("  +5\t"), 5);
    EXPECT_EQ(ParseIntegerField("-3"), -3);
    // Thirty digits do not fit in 64 bits. The result must still be a value, and one above the
    // 32-bit range, so that a caller's range check can refuse it.
    EXPECT_GT(*ParseIntegerField("123456789012345678901234567890"), 0xFFFFFFFFLL);
    // These fail for different reasons: no digits at all, a sign alone, a blank between digits, a
    // hexadecimal prefix and a decimal point.
    for (const char* bad : {"", " ", "+", "1 2", "0x10", "1.5"})
        EXPECT_FALSE(ParseIntegerField(bad).has_value()) << bad;
}

// --- Dialog 134 and the message boxes ------------------------------------------------------------

TEST(NextFileDialog, EachButtonEndsItWithItsChoice) {
    struct Case {
        int nButton;
        const char* text;
        int nResult;
    };
    const Case cases[] = {
        {217, "Skip to next file", IDC_SKIP_FILE},
        {218, "Skip to next directory", IDC_SKIP_DIRECTORY},
        {203, "Return to last file", IDC_RETURN_LAST},
        {2, "Cancel", IDCANCEL},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that the result of the button pressed before cannot carry
        // over.
        CNextFileDlg dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), "KELDAN");
        dialog.open();
        QPushButton* pButton = dialog.Button(c.nButton);
        ASSERT_NE(pButton, nullptr) << c.nButton;
        EXPECT_EQ(pButton->text(), c.text);
        // Only the button that skips the file is the default, so that is what Enter chooses.
        EXPECT_EQ(pButton->isDefault(), c.nButton == 217);
        pButton->click();
        EXPECT_EQ(dialog.result(), c.nResult) << c.text;
        EXPECT_FALSE(dialog.isVisible());
    }
    CNextFileDlg dialog(nullptr);
    dialog.open();
    dialog.reject(); // Esc or the window's close button
    // Plain QDialog::reject would leave 0 as the result. The dialog must answer IDCANCEL, which is
    // 2, just as its Cancel button does.
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(dialog.Button(ID_HELP)->text(), "Help");
}

TEST(QtUserInterface, MessageBoxesCarryIconButtonsAndTheApplicationsCaption) {
    CQtUserInterface ui;
    struct Case {
        unsigned type;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::Ok, IDOK},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::No, IDNO},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes, IDYES},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Cancel, IDCANCEL},
    };
    for (const Case& c : cases) {
        QString title, text;
        // No case expects NoIcon, so the check fails if the box was never examined.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // MessageBox does not return until it is answered, so the press is queued beforehand. The
        // timer goes off inside the box's own event loop, notes what is shown and then clicks.
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            title = pBox->windowTitle();
            text = pBox->text();
            icon = pBox->icon();
            pBox->button(c.press)->click();
        });
        EXPECT_EQ(ui.MessageBox("No more files.", c.type, ""), c.answer);
        EXPECT_EQ(title, "KELDAN");
        EXPECT_EQ(text, "No more files.");
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(QtUserInterface, FileDialogsShowTheFiltersAndStartWhereTheyAreTold) {
    TempDir dir;
    CFileDialogSpec spec;
    spec.bOpen = true;
    spec.strTitle = "File Open";
    spec.filters = {
        {"Compressed Files (*.imq)", "*.imq"}, {"Image Files (*.img)", "*.img"}, {"All Files (*.*)", "*.*"}};
    // The filter index counts from 1, so 2 means the image files. The Qt list counts from 0, and
    // that is why choosing its entry 2 further down gives index 3.
    spec.nFilterIndex = 2;
    spec.strInitialDir = dir.Path();
    QFileDialog dialog;
    CQtUserInterface::PrepareFileDialog(dialog, spec);
    EXPECT_EQ(dialog.windowTitle(), "File Open");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    // Qt takes the pattern from the last pair of brackets, so each pattern is added after its
    // label, even if the label already shows it. "*.*" becomes "*", which also matches names
    // without a dot.
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Compressed Files (*.imq) (*.imq)",
                                                 "Image Files (*.img) (*.img)", "All Files (*.*) (*)"}));
    EXPECT_EQ(CQtUserInterface::SelectedFilterIndex(dialog, spec), 2);
    dialog.selectNameFilter(dialog.nameFilters()[2]);
    EXPECT_EQ(CQtUserInterface::SelectedFilterIndex(dialog, spec), 3);
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), dir.Path());

    CFileDialogSpec save;
    save.bOpen = false;
    save.nFlags = OFN_OVERWRITEPROMPT;
    save.filters = {{"Windows Bitmap (BMP)", "*.BMP"}};
    save.strDefExt = "BMP";
    QFileDialog saveDialog;
    CQtUserInterface::PrepareFileDialog(saveDialog, save);
    EXPECT_EQ(saveDialog.acceptMode(), QFileDialog::AcceptSave);
    // Qt asks before overwriting unless this option is set, so the overwrite flag in the
    // specification must leave it off.
    EXPECT_FALSE(saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(saveDialog.defaultSuffix(), "BMP");
}

TEST_F(AppTest, ADialogsHelpButtonOpensItsPageWhileTheDialogRuns) {
    ASSERT_TRUE(Start());
    // These are filled while the dialog is running and checked after the command has returned.
    QString topic;
    bool bUsable = false;
    ExecuteWithDialog(ID_OPTIONS_SCANPAUSE, [&](QDialog* pDialog) {
        static_cast<CScanPauseDlg*>(pDialog)->Button(ID_HELP)->click();
        EXPECT_TRUE(pDialog->isVisible()); // Help leaves the dialog open
        CHelpWindow* pHelp = AfxGetHelpWindow();
        ASSERT_NE(pHelp, nullptr);
        topic = pHelp->CurrentTopic();
        bUsable = pHelp->parentWidget() == pDialog; // a modal dialog does not block its own windows
        // Ends the dialog without changing the pause, so that the command can return.
        pDialog->reject();
    });
    EXPECT_EQ(topic, "scanpause");
    EXPECT_TRUE(bUsable);
}
