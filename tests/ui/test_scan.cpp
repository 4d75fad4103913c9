// Scanning through a directory tree in the running viewer: every file once, the end of the walk, Esc,
// a damaged file on the way, with the event loop (idle processing, posted commands, the pause timer)
// running as it does for the user.
#include "document/KeldanDoc.h"
#include "platform/ui/CommandRegistry.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Messages.h"
#include "resources/CommandIds.h"
#include "shell/ui/FrameNavigation.h"
#include "shell/ui/KeldanApp.h"
#include "shell/ui/KeldanDocClass.h"
#include "shell/ui/MainFrame.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeySequence>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Runs the event loop until pred holds or the time is up; answers pred. The loop waits between events,
// so idle processing runs as it does for the user.
bool RunUntil(const std::function<bool()>& pred, int nTimeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > nTimeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The event loop running for a while, whatever happens.
void RunFor(int nMs) {
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Real images: the Magellan framelet with its detached label, under other names.
        const fs::path samples = fs::path(KELDAN_SOURCE_DIR) / "samples";
        for (const char* name : {"a/A1", "a/A3", "a/sub/S1", "b/B1"}) {
            fs::path base = fs::path(tmp.Path()) / name;
            fs::create_directories(base.parent_path());
            fs::copy_file(samples / "FF17.IMG", base.string() + ".IMG");
            fs::copy_file(samples / "FF17.LBL", base.string() + ".LBL");
        }
        fs::create_directories(tmp / "empty");
        // Steps never leave the temporary tree, so the walk ends where the tree does.
        setenv("KELDAN_WALK_TOP", tmp.Path().c_str(), 1);

        ASSERT_TRUE(app.InitInstance({}));
        AfxServices().pUI = &ui; // message boxes and dialog 134 answered by the test
        frame = app.GetMainFrame();
        ASSERT_TRUE(frame);
        QObject::connect(app.GetDocManager(), &CDocManager::titleChanged, [this] {
            CKeldanDoc* pDoc = AsKeldanDoc(app.GetDocManager()->GetActiveDocument());
            if (pDoc && !pDoc->GetPathName().empty() &&
                (shown.empty() || shown.back() != pDoc->GetPathName()))
                shown.push_back(pDoc->GetPathName());
        });
    }
    void TearDown() override { unsetenv("KELDAN_WALK_TOP"); }

    // Opens the first file and waits for it to be drawn.
    void OpenFirst(const std::string& rel) {
        ASSERT_TRUE(app.GetDocManager()->OpenDocumentFile(tmp / rel));
        ASSERT_TRUE(RunUntil([&] { return app.GetDocManager()->GetActiveDocument() != nullptr; }, 10000));
        RunFor(100);
        shown.clear();
    }
    CScanMode& Scan() { return frame->GetNavigation().Scan(); }
    // A toolbar button or menu item chosen: the command goes to the frame like any other.
    void Command(unsigned nID) { AfxPostMessage(frame, WM_COMMAND, nID); }
    bool NoMoreFilesShown() const {
        for (const RecordedMessage& m : ui.messages)
            if (m.text == "No more files.")
                return true;
        return false;
    }

    TempDir tmp;
    ScopedProfile profile;
    FakeUI ui;
    CKeldanApp app;
    CMainFrame* frame = nullptr;
    std::vector<std::string> shown; // every file the active window came to show, in order
};

} // namespace

TEST_F(ScanTest, WithoutPauseVisitsEveryFileOnceAndStopsAtTheEnd) {
    OpenFirst("a/A1.IMG");
    Command(ID_FILE_SCANFORWARD);
    ASSERT_TRUE(RunUntil([&] { return NoMoreFilesShown(); })) << shown.size();
    EXPECT_THAT(shown, ElementsAre(tmp / "a/A3.IMG", tmp / "a/sub/S1.IMG", tmp / "b/B1.IMG"));
    EXPECT_EQ(Scan().GetScanState(), 0);
    CKeldanDoc* pDoc = AsKeldanDoc(app.GetDocManager()->GetActiveDocument());
    ASSERT_TRUE(pDoc);
    EXPECT_EQ(pDoc->GetPathName(), tmp / "b/B1.IMG"); // the last image stays
    EXPECT_TRUE(pDoc->GetDIB());
    RunFor(200);
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(ScanTest, BackwardScanIsTheReverse) {
    OpenFirst("b/B1.IMG");
    Command(ID_FILE_SCANBACK);
    ASSERT_TRUE(RunUntil([&] { return NoMoreFilesShown(); })) << shown.size();
    EXPECT_THAT(shown, ElementsAre(tmp / "a/sub/S1.IMG", tmp / "a/A3.IMG", tmp / "a/A1.IMG"));
    EXPECT_EQ(Scan().GetScanState(), 0);
}

TEST_F(ScanTest, OneSecondPauseWaitsOnTheTimerBetweenFiles) {
    Scan().SetScanPause(1);
    OpenFirst("a/sub/S1.IMG");
    bool bTimerSeen = false;
    Command(ID_FILE_SCANFORWARD);
    ASSERT_TRUE(RunUntil([&] {
        bTimerSeen = bTimerSeen || frame->GetNavigation().PauseTimer().isActive();
        return NoMoreFilesShown();
    }));
    EXPECT_THAT(shown, ElementsAre(tmp / "b/B1.IMG"));
    EXPECT_TRUE(bTimerSeen);
    EXPECT_EQ(Scan().GetScanState(), 0);
}

TEST_F(ScanTest, EscStopsTheScan) {
    QAction* pStop = frame->GetRegistry().Find(ID_FILE_STOPSCAN);
    ASSERT_TRUE(pStop);
    EXPECT_TRUE(pStop->shortcuts().contains(QKeySequence(Qt::Key_Escape)));

    Scan().SetScanPause(1);
    OpenFirst("a/A1.IMG");
    Command(ID_FILE_SCANFORWARD);
    ASSERT_TRUE(
        RunUntil([&] { return shown.size() == 1 && frame->GetNavigation().PauseTimer().isActive(); }));
    RunUntil([&] { return pStop->isEnabled(); }, 5000); // the idle update shows Stop Scan enabled
    pStop->trigger();                                   // what the Esc accelerator does
    ASSERT_TRUE(RunUntil([&] { return Scan().GetScanState() == 0; }));
    RunFor(1500); // the pending pause timer fires and finds the scan stopped
    EXPECT_THAT(shown, ElementsAre(tmp / "a/A3.IMG"));
    EXPECT_FALSE(NoMoreFilesShown());
    EXPECT_FALSE(frame->GetNavigation().PauseTimer().isActive());
    // Next and Previous are offered again.
    ASSERT_TRUE(RunUntil([&] { return frame->GetRegistry().Find(ID_FILE_NEXT)->isEnabled(); }, 5000));
}

TEST_F(ScanTest, DamagedFileOnTheWayIsSkippedByTheUsersChoice) {
    std::ofstream(tmp / "a/A2.IMG") << "not a PDS file\n";
    ui.nextFileChoices = {IDC_SKIP_FILE};
    OpenFirst("a/A1.IMG");
    Command(ID_FILE_SCANFORWARD);
    ASSERT_TRUE(RunUntil([&] { return NoMoreFilesShown(); })) << shown.size();
    EXPECT_THAT(shown, ElementsAre(tmp / "a/A3.IMG", tmp / "a/sub/S1.IMG", tmp / "b/B1.IMG"));
    EXPECT_EQ(ui.nextFileDialogs, 1);
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[0].text.find("Unsupported file format"), std::string::npos);
}

TEST_F(ScanTest, ReturnToLastFileEndsTheScan) {
    std::ofstream(tmp / "a/A2.IMG") << "not a PDS file\n";
    ui.nextFileChoices = {IDC_RETURN_LAST};
    OpenFirst("a/A1.IMG");
    Command(ID_FILE_SCANFORWARD);
    ASSERT_TRUE(RunUntil([&] { return ui.nextFileDialogs == 1 && Scan().GetScanState() == 0; }));
    RunFor(300);
    CKeldanDoc* pDoc = AsKeldanDoc(app.GetDocManager()->GetActiveDocument());
    ASSERT_TRUE(pDoc);
    EXPECT_EQ(pDoc->GetPathName(), tmp / "a/A1.IMG");
    EXPECT_TRUE(pDoc->GetDIB());
    EXPECT_FALSE(NoMoreFilesShown());
}
