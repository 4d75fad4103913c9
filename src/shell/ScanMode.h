// Scan mode: stepping the active document window through the files on disk by itself, each step
// waiting for the new image to be drawn and then for the pause. The main frame owns one and drives it.
#pragma once

#include <cstdint>

// What scan mode needs from the main frame.
class IScanHost {
public:
    virtual ~IScanHost() = default;
    // Queue a command (Next 32773 or Previous 32774) to the main frame.
    virtual void PostCommand(unsigned nID) = 0;
    // Start the one-shot pause timer (identifier 1); FALSE when no timer can be had.
    virtual bool StartPauseTimer(unsigned milliseconds) = 0;
    virtual void StopPauseTimer() = 0;
    // Queue a timer message with identifier 1, which makes the next step at once.
    virtual void PostPauseTimer() = 0;
    // Run idle processing until it reports no more work, then repaint the toolbar at once.
    virtual void RefreshCommandStates() = 0;
    // "No timer available for breaks.\nContinue without pauses?": TRUE for Yes.
    virtual bool AskContinueWithoutPauses() = 0;
};

class CScanMode {
public:
    explicit CScanMode(IScanHost& host) : m_host(host) {}

    void OnScanForward();
    void OnScanBack();
    // Stop Scan (Esc).
    void OnStopScan() { m_nScanState = 0; }
    void StopScan() { m_nScanState = 0; }

    // Update rules. Each returns whether the command is enabled; the scan commands also schedule the
    // next step when the file asked for has been drawn.
    bool UpdateScanForward(bool bActiveDocument, bool& bChecked);
    bool UpdateScanBack(bool bActiveDocument, bool& bChecked);
    bool UpdateStopScan(bool bActiveDocument);
    // Next and Previous: enabled only with an active document and no scan.
    bool UpdateStep(bool bActiveDocument) const { return bActiveDocument && m_nScanState == 0; }

    // A Next or Previous request was made.
    void OnStepRequested() { m_bAwaitingFile = 1; }
    // A view drew: pDrawnFrame is its document frame, pActiveFrame the active MDI child.
    void OnDrawn(const void* pDrawnFrame, const void* pActiveFrame);
    // The pause timer (identifier 1) fired.
    void OnPauseTimer();

    int16_t GetScanState() const { return m_nScanState; }
    uint16_t GetScanPause() const { return m_nScanPause; }
    void SetScanPause(uint16_t nSeconds) { m_nScanPause = nSeconds; }
    bool IsFileShown() const { return m_bFileShown != 0; }
    bool IsAwaitingFile() const { return m_bAwaitingFile != 0; }

private:
    void Start(int16_t nState, unsigned nStepCommand);
    void ScheduleNext(unsigned nStepCommand);

    IScanHost& m_host;
    int16_t m_nScanState = 0;
    int16_t m_bFileShown = 0;
    int16_t m_bAwaitingFile = 0;
    uint16_t m_nScanPause = 0;
};
