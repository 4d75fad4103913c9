/*
 * Answers the file stepping and scanning commands and acts as the host through which m_scan posts
 * commands, runs its pause timer and asks the user. Requests enter at OnCmdMsg; a step is carried
 * out here on the active document, while decisions about the scan are left to m_scan. Posted
 * commands and timer ticks travel as messages through m_pFrame. When a frame has been drawn,
 * OnDrawn informs m_scan and marks idle work pending, which keeps a scan moving from one drawing
 * to the next.
 */
#include "shell/ui/FrameNavigation.h"

#include "document/KeldanDoc.h"
#include "files/Navigation.h"
#include "platform/Services.h"
#include "platform/Strings.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/IdleProcessor.h"
#include "platform/ui/Messages.h"
#include "resources/CommandIds.h"
#include "shell/FrameProfile.h"
#include "shell/ui/KeldanDocClass.h"
#include "shell/ui/ShellDialogs.h"

#include <QWidget>

namespace {
// Shared by the timer's ticks and PostPauseTimer, so the frame receives the same message from
// both.
constexpr unsigned kPauseTimerID = 1;
}

CFrameNavigation::CFrameNavigation(CDocManager& docs, CIdleProcessor& idle, QWidget* pFrame)
    : QObject(pFrame), m_docs(docs), m_idle(idle), m_pFrame(pFrame) {
    // The timer arrives as a timer message at the main frame, like any other of its messages.
    connect(&m_pauseTimer, &QTimer::timeout, this,
            [this] { AfxSendMessage(m_pFrame, WM_TIMER, kPauseTimerID); });
}

bool CFrameNavigation::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    const bool bActive = m_docs.GetActiveFrame() != nullptr;
    bool bChecked = false;
    switch (nID) {
    case ID_FILE_NEXT:
    case ID_FILE_PREVIOUS:
        if (pCmdUI)
            pCmdUI->Enable(m_scan.UpdateStep(bActive));
        else
            OnFileStep(nID == ID_FILE_NEXT ? 0 : 1);
        return true;
    case ID_FILE_SCANFORWARD:
        if (pCmdUI) {
            // The call fills bChecked besides returning the enabled state, so it must come before
            // SetCheck.
            pCmdUI->Enable(m_scan.UpdateScanForward(bActive, bChecked));
            pCmdUI->SetCheck(bChecked ? 1 : 0);
        } else {
            m_scan.OnScanForward();
        }
        return true;
    case ID_FILE_SCANBACK:
        if (pCmdUI) {
            pCmdUI->Enable(m_scan.UpdateScanBack(bActive, bChecked));
            pCmdUI->SetCheck(bChecked ? 1 : 0);
        } else {
            m_scan.OnScanBack();
        }
        return true;
    case ID_FILE_STOPSCAN:
        if (pCmdUI)
            pCmdUI->Enable(m_scan.UpdateStopScan(bActive));
        else
            m_scan.OnStopScan();
        return true;
    case ID_OPTIONS_SCANPAUSE:
        // An update request is claimed here without touching the item's state.
        if (!pCmdUI)
            OnScanPause();
        return true;
    case ID_OPTIONS_WALKTOP:
        if (!pCmdUI) {
            CWalkTopDlg dialog(m_pFrame);
            dialog.SetValue(GetWalkTopSetting());
            if (dialog.exec() == QDialog::Accepted)
                SetWalkTopSetting(dialog.Value());
        }
        return true;
    default:
        return false;
    }
}

void CFrameNavigation::OnFileStep(int nDirection) {
    CKeldanDoc* pDoc = AsKeldanDoc(m_docs.GetActiveDocument());
    if (!pDoc)
        return;
    // m_scan hears of the step before the file is opened, and so before that file's drawing is
    // reported.
    m_scan.OnStepRequested();
    if (!pDoc->OpenNeighbourFile(nDirection).empty())
        return;
    // An empty result means no neighbour was opened. The scan ends before either branch below, so
    // it does not run on after the last file or into a closed frame.
    m_scan.StopScan();
    if (pDoc->GetDIB())
        AfxMessageBox(IDS_NO_MORE_FILES, MB_OK | MB_ICONEXCLAMATION);
    else
        m_docs.CloseFrame(m_docs.GetActiveFrame()); // the failed step left the document empty
}

void CFrameNavigation::OnScanPause() {
    CScanPauseDlg dialog(m_pFrame);
    dialog.m_nSeconds = m_scan.GetScanPause();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An accepted value goes to both the running scan mode and the profile, which keeps the two in
    // step; a cancelled dialog changes neither.
    m_scan.SetScanPause(dialog.m_nSeconds);
    WriteScanPauseProfile(dialog.m_nSeconds);
}

void CFrameNavigation::OnDrawn(QWidget* pChildFrame) {
    // Compare widgets with widgets: the child frame's QWidget part, whatever its base order.
    const QWidget* pActive = m_docs.GetActiveFrame();
    m_scan.OnDrawn(pChildFrame, pActive);
    m_idle.MarkPending(); // the scan command's update rule schedules the next step
}

void CFrameNavigation::PostCommand(unsigned nID) {
    // Posted, not sent: the caller returns before the command runs.
    AfxPostMessage(m_pFrame, WM_COMMAND, nID);
}

bool CFrameNavigation::StartPauseTimer(unsigned milliseconds) {
    // The timer repeats until StopPauseTimer, and starting it while it runs begins a new interval.
    // The result tells the caller whether it is running.
    m_pauseTimer.start(static_cast<int>(milliseconds));
    return m_pauseTimer.isActive();
}

void CFrameNavigation::StopPauseTimer() {
    m_pauseTimer.stop();
}

void CFrameNavigation::PostPauseTimer() {
    AfxPostMessage(m_pFrame, WM_TIMER, kPauseTimerID);
}

void CFrameNavigation::RefreshCommandStates() {
    // The idle pass comes first so that the toolbar paints the new states. repaint() draws at
    // once, where update() would wait for the event loop.
    m_idle.RunUntilDone();
    if (m_pToolBar)
        m_pToolBar->repaint();
}

bool CFrameNavigation::AskContinueWithoutPauses() {
    return AfxMessageBox("No timer available for breaks.\nContinue without pauses?",
                         MB_YESNO | MB_ICONEXCLAMATION, "KELDAN") == IDYES;
}
