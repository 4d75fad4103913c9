// Scan mode's state machine against a recording main frame.
#include "resources/CommandIds.h"
#include "shell/ScanMode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

class FakeScanHost : public IScanHost {
public:
    void PostCommand(unsigned nID) override { log.push_back("post " + std::to_string(nID)); }
    bool StartPauseTimer(unsigned ms) override {
        log.push_back("timer " + std::to_string(ms));
        return timerAvailable;
    }
    void StopPauseTimer() override { log.push_back("stop timer"); }
    void PostPauseTimer() override { log.push_back("post timer"); }
    void RefreshCommandStates() override { log.push_back("refresh"); }
    bool AskContinueWithoutPauses() override {
        log.push_back("ask");
        return answerYes;
    }

    std::vector<std::string> log;
    bool timerAvailable = true;
    bool answerYes = true;
};

const std::string kNext = "post " + std::to_string(ID_FILE_NEXT);
const std::string kPrevious = "post " + std::to_string(ID_FILE_PREVIOUS);

class ScanModeTest : public ::testing::Test {
protected:
    // The idle-time update of both scan buttons, as the toolbar runs it.
    void Idle(bool bActive = true) {
        bool bChecked = false;
        scan.UpdateScanForward(bActive, bChecked);
        scan.UpdateScanBack(bActive, bChecked);
    }
    // The frame carrying out a posted step: the request, then the view of the active window drawing it.
    void StepDrawn() {
        scan.OnStepRequested();
        scan.OnDrawn(&childA, &childA);
    }

    FakeScanHost host;
    CScanMode scan{host};
    int childA = 0, childB = 0; // two MDI child windows
};

} // namespace

TEST_F(ScanModeTest, ToggleAndReverse) {
    struct Case {
        std::vector<char> presses; // 'F' Scan Forward, 'B' Scan Back
        int16_t state;
    } cases[] = {
        {{'F'}, 1},      {{'B'}, -1}, {{'F', 'F'}, 0}, // pressed again: stopped
        {{'F', 'B'}, 0},                               // Scan Back during a forward scan stops it
        {{'B', 'F'}, 1},                               // Scan Forward during a backward scan turns it forward
        {{'B', 'B'}, 0},
    };
    for (const Case& c : cases) {
        FakeScanHost h;
        CScanMode s(h);
        for (char p : c.presses)
            p == 'F' ? s.OnScanForward() : s.OnScanBack();
        EXPECT_EQ(s.GetScanState(), c.state) << std::string(c.presses.begin(), c.presses.end());
    }
}

TEST_F(ScanModeTest, StartRefreshesThenPostsTheFirstStep) {
    scan.OnScanForward();
    EXPECT_THAT(host.log, ElementsAre("refresh", kNext));
    EXPECT_FALSE(scan.IsFileShown());
    host.log.clear();
    scan.OnScanForward(); // off again: nothing posted
    EXPECT_TRUE(host.log.empty());

    scan.OnScanBack();
    EXPECT_THAT(host.log, ElementsAre("refresh", kPrevious));
}

TEST_F(ScanModeTest, CheckMarksAndEnabling) {
    bool bForward = true, bBack = true;
    EXPECT_FALSE(scan.UpdateScanForward(false, bForward));
    EXPECT_TRUE(scan.UpdateScanBack(true, bBack));
    EXPECT_FALSE(bForward);
    EXPECT_FALSE(bBack);
    EXPECT_FALSE(scan.UpdateStopScan(true));
    EXPECT_TRUE(scan.UpdateStep(true));

    scan.OnScanBack();
    scan.UpdateScanForward(true, bForward);
    scan.UpdateScanBack(true, bBack);
    EXPECT_FALSE(bForward);
    EXPECT_TRUE(bBack);
    EXPECT_TRUE(scan.UpdateStopScan(true));
    EXPECT_FALSE(scan.UpdateStep(true)); // Next and Previous wait while a scan runs

    // The last document window closed: the scan ends at the next idle time.
    EXPECT_FALSE(scan.UpdateStopScan(false));
    EXPECT_EQ(scan.GetScanState(), 0);
    EXPECT_TRUE(scan.UpdateStep(true));
}

TEST_F(ScanModeTest, NoPausePostsTheNextStepOnceTheFileIsDrawn) {
    scan.OnScanForward();
    host.log.clear();
    Idle(); // the file asked for is not drawn yet
    EXPECT_TRUE(host.log.empty());

    StepDrawn();
    EXPECT_TRUE(scan.IsFileShown());
    EXPECT_FALSE(scan.IsAwaitingFile());
    Idle();
    EXPECT_THAT(host.log, ElementsAre(kNext));
    EXPECT_FALSE(scan.IsFileShown());
    Idle(); // scheduled once per drawing
    EXPECT_THAT(host.log, ElementsAre(kNext));
}

TEST_F(ScanModeTest, PauseStartsTheOneShotTimerAndItsMessageMakesTheStep) {
    for (uint16_t seconds : {1, 75, 99}) {
        FakeScanHost h;
        CScanMode s(h);
        s.SetScanPause(seconds);
        s.OnScanBack();
        s.OnStepRequested();
        s.OnDrawn(&childA, &childA);
        h.log.clear();
        bool bChecked = false;
        s.UpdateScanBack(true, bChecked);
        EXPECT_THAT(h.log, ElementsAre("timer " + std::to_string(seconds * 1000u)));
        s.OnPauseTimer();
        EXPECT_THAT(h.log, ElementsAre("timer " + std::to_string(seconds * 1000u), "stop timer", kPrevious));
    }
}

TEST_F(ScanModeTest, TimerAfterTheScanStoppedDoesNothing) {
    scan.SetScanPause(5);
    scan.OnScanForward();
    StepDrawn();
    Idle();
    scan.OnStopScan();
    host.log.clear();
    scan.OnPauseTimer();
    EXPECT_THAT(host.log, ElementsAre("stop timer"));
}

TEST_F(ScanModeTest, NoTimerQuestion) {
    struct Case {
        bool yes;
        std::vector<std::string> log;
        int16_t state;
        uint16_t pause;
    } cases[] = {
        {true, {"timer 3000", "ask", "post timer"}, 1, 0}, // Yes: on without pauses, at once
        {false, {"timer 3000", "ask"}, 0, 3},              // No: the scan ends after this file
    };
    for (const Case& c : cases) {
        FakeScanHost h;
        h.timerAvailable = false;
        h.answerYes = c.yes;
        CScanMode s(h);
        s.SetScanPause(3);
        s.OnScanForward();
        s.OnStepRequested();
        s.OnDrawn(&childA, &childA);
        h.log.clear();
        bool bChecked = false;
        s.UpdateScanForward(true, bChecked);
        EXPECT_EQ(h.log, c.log) << c.yes;
        EXPECT_EQ(s.GetScanState(), c.state);
        EXPECT_EQ(s.GetScanPause(), c.pause);
    }
}

TEST_F(ScanModeTest, DrawingOfAnotherWindowSchedulesNothing) {
    scan.OnScanForward();
    host.log.clear();
    scan.OnStepRequested();
    scan.OnDrawn(&childB, &childA); // the scanned window is no longer active
    EXPECT_FALSE(scan.IsFileShown());
    EXPECT_TRUE(scan.IsAwaitingFile());
    Idle();
    EXPECT_TRUE(host.log.empty());

    scan.OnDrawn(&childA, &childA); // active again and drawn
    Idle();
    EXPECT_THAT(host.log, ElementsAre(kNext));
}

TEST_F(ScanModeTest, DrawingCountsOnlyWhileScanningAndAwaitingAFile) {
    scan.OnStepRequested(); // a plain Next, no scan
    scan.OnDrawn(&childA, &childA);
    EXPECT_FALSE(scan.IsFileShown());

    scan.OnScanForward();
    scan.OnDrawn(&childA, &childA); // a repaint, no step asked for since the scan began
    scan.OnStepRequested();
    scan.OnDrawn(&childA, &childA);
    EXPECT_TRUE(scan.IsFileShown());
    scan.OnDrawn(&childA, &childA);
    host.log.clear();
    Idle();
    Idle();
    EXPECT_THAT(host.log, ElementsAre(kNext));
}
