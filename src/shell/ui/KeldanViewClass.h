// The view class of every document template: CKeldanView, wired to the main frame.
#pragma once

#include "platform/ui/DocManager.h"

class CMainFrame;

class CKeldanViewClass : public IViewClass {
public:
    explicit CKeldanViewClass(CMainFrame& frame) : m_frame(frame) {}

    // The view posts its zoom text and its drawing reports to the frame (queued, as posted messages).
    QWidget* CreateView(IDocument* pDoc, QWidget* pParent) override;
    CCmdTarget* GetCmdTarget(QWidget* pView) override;
    void OnInitialUpdate(QWidget* pView) override;
    void OnUpdate(QWidget* pView, long lHint) override;
    void OnActivateView(QWidget* pView, bool bActivate) override;

private:
    CMainFrame& m_frame;
};
