#include "shell/ScanMode.h"

#include "resources/CommandIds.h"

void CScanMode::OnScanForward() {
    if (m_nScanState == 1) {
        m_nScanState = 0; // pressed again: the scan ends
        return;
    }
    Start(1, ID_FILE_NEXT); // also turns a backward scan forward
}

void CScanMode::OnScanBack() {
    if (m_nScanState != 0) {
        m_nScanState = 0; // during a scan in either direction it only stops
        return;
    }
    Start(-1, ID_FILE_PREVIOUS);
}

void CScanMode::Start(int16_t nState, unsigned nStepCommand) {
    m_nScanState = nState;
    m_bFileShown = 0;
    // A drawing still due from before the scan must not count as the first step's file: only the step
    // posted below may set it again.
    m_bAwaitingFile = 0;
    // Every button shows the new state before the first step keeps the event loop busy.
    m_host.RefreshCommandStates();
    m_bFileShown = 0;
    m_host.PostCommand(nStepCommand);
}

bool CScanMode::UpdateScanForward(bool bActiveDocument, bool& bChecked) {
    bChecked = m_nScanState == 1;
    if (m_nScanState == 1 && m_bFileShown)
        ScheduleNext(ID_FILE_NEXT);
    return bActiveDocument;
}

bool CScanMode::UpdateScanBack(bool bActiveDocument, bool& bChecked) {
    bChecked = m_nScanState == -1;
    if (m_nScanState == -1 && m_bFileShown)
        ScheduleNext(ID_FILE_PREVIOUS);
    return bActiveDocument;
}

bool CScanMode::UpdateStopScan(bool bActiveDocument) {
    if (!bActiveDocument)
        m_nScanState = 0; // the last document window has gone
    return m_nScanState != 0;
}

void CScanMode::OnDrawn(const void* pDrawnFrame, const void* pActiveFrame) {
    // Only the active window's drawing counts: a step always acts on the active window's document.
    if (m_nScanState != 0 && m_bAwaitingFile && pDrawnFrame && pDrawnFrame == pActiveFrame) {
        m_bFileShown = 1;
        m_bAwaitingFile = 0;
    }
}

void CScanMode::OnPauseTimer() {
    m_host.StopPauseTimer();
    if (m_nScanState == 1)
        m_host.PostCommand(ID_FILE_NEXT);
    else if (m_nScanState == -1)
        m_host.PostCommand(ID_FILE_PREVIOUS);
}

void CScanMode::ScheduleNext(unsigned nStepCommand) {
    m_bFileShown = 0;
    if (m_nScanPause == 0) {
        m_host.PostCommand(nStepCommand);
        return;
    }
    // The pause counts from the end of the drawing, so the one-shot timer starts here.
    if (m_host.StartPauseTimer(static_cast<unsigned>(m_nScanPause) * 1000u))
        return;
    if (m_host.AskContinueWithoutPauses()) {
        m_nScanPause = 0; // for this session only; the profile keeps the user's pause
        m_host.PostPauseTimer();
    } else {
        m_nScanState = 0;
    }
}
