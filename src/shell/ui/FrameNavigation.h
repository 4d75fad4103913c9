// The main frame's stepping and scanning commands: Next and Previous (32773, 32774), Scan Forward,
// Scan Back, Stop Scan (32775 to 32777) and Scan pause (32779), the pause timer (identifier 1) and
// the drawing reports that scan mode waits for.
#pragma once

#include "platform/ui/CmdTarget.h"
#include "shell/ScanMode.h"

#include <QObject>
#include <QTimer>

class CDocManager;
class CIdleProcessor;
class QWidget;

class CFrameNavigation : public QObject, public CCmdTarget, public IScanHost {
    Q_OBJECT
public:
    // pFrame receives the posted commands and timer messages and owns the dialogs.
    CFrameNavigation(CDocManager& docs, CIdleProcessor& idle, QWidget* pFrame);

    // The toolbar that is repainted at once when a scan starts.
    void SetToolBar(QWidget* pToolBar) { m_pToolBar = pToolBar; }

    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;
    // WMU_DRAWN: a view's frame window finished drawing.
    void OnDrawn(QWidget* pChildFrame);
    // The timer message with identifier 1.
    void OnPauseTimer() { m_scan.OnPauseTimer(); }

    CScanMode& Scan() { return m_scan; }
    const QTimer& PauseTimer() const { return m_pauseTimer; }

    // IScanHost
    void PostCommand(unsigned nID) override;
    bool StartPauseTimer(unsigned milliseconds) override;
    void StopPauseTimer() override;
    void PostPauseTimer() override;
    void RefreshCommandStates() override;
    bool AskContinueWithoutPauses() override;

private:
    void OnFileStep(int nDirection);
    void OnScanPause();

    CDocManager& m_docs;
    CIdleProcessor& m_idle;
    QWidget* m_pFrame;
    QWidget* m_pToolBar = nullptr;
    CScanMode m_scan{*this};
    QTimer m_pauseTimer;
};
