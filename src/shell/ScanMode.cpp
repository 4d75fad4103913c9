#include "shell/ScanMode.h"

// Placeholder bodies; scan mode is written next.
void CScanMode::OnScanForward() {}
void CScanMode::OnScanBack() {}
bool CScanMode::UpdateScanForward(bool bActiveDocument, bool& bChecked) {
    bChecked = m_nScanState == 1;
    return bActiveDocument;
}
bool CScanMode::UpdateScanBack(bool bActiveDocument, bool& bChecked) {
    bChecked = m_nScanState == -1;
    return bActiveDocument;
}
bool CScanMode::UpdateStopScan(bool bActiveDocument) {
    if (!bActiveDocument)
        m_nScanState = 0;
    return m_nScanState != 0;
}
void CScanMode::OnDrawn(const void*, const void*) {}
void CScanMode::OnPauseTimer() {}
void CScanMode::Start(int16_t, unsigned) {}
void CScanMode::ScheduleNext(unsigned) {}
