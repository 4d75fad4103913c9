/*
 * Creates the view for a document, connects its signals to the main frame and the frame's helpers,
 * and forwards the framework's view calls to it. The framework handles views as plain QWidgets, so
 * each call casts back to CKeldanView first and does nothing, or answers null, for another widget.
 */
#include "shell/ui/KeldanViewClass.h"

#include "display/ui/KeldanView.h"
#include "shell/ui/FrameMeasure.h"
#include "shell/ui/FrameTools.h"
#include "shell/ui/KeldanDocClass.h"
#include "shell/ui/MainFrame.h"

QWidget* CKeldanViewClass::CreateView(IDocument* pDoc, QWidget* pParent) {
    auto* pView = new CKeldanView(AsKeldanDoc(pDoc), pParent);
    QObject::connect(pView, &CKeldanView::zoomTextPosted, &m_frame, &CMainFrame::OnZoomText,
                     Qt::QueuedConnection);
    QObject::connect(pView, &CKeldanView::drawn, &m_frame, &CMainFrame::OnDrawn, Qt::QueuedConnection);
    // Looked up for each new view: the application constructs this class before CMainFrame::Create
    // makes the helpers, so the constructor could not have stored them.
    if (CFrameTools* pTools = m_frame.GetTools())
        QObject::connect(pView, &CKeldanView::pointerPixel, pTools, &CFrameTools::OnPointerPixel);
    if (CFrameMeasure* pMeasure = m_frame.GetMeasure()) {
        QObject::connect(pView, &CKeldanView::pointerPixel, pMeasure, &CFrameMeasure::OnPointerPixel);
        QObject::connect(pView, &CKeldanView::pixelClicked, pMeasure, &CFrameMeasure::OnPixelClicked);
        QObject::connect(pView, &CKeldanView::dragFinished, pMeasure, &CFrameMeasure::OnDragFinished);
    }
    return pView;
}

CCmdTarget* CKeldanViewClass::GetCmdTarget(QWidget* pView) {
    // The cast goes through CKeldanView because QWidget itself is no CCmdTarget.
    return qobject_cast<CKeldanView*>(pView);
}

void CKeldanViewClass::OnInitialUpdate(QWidget* pView) {
    if (auto* pKeldanView = qobject_cast<CKeldanView*>(pView))
        pKeldanView->OnInitialUpdate();
}

void CKeldanViewClass::OnUpdate(QWidget* pView, long lHint) {
    if (auto* pKeldanView = qobject_cast<CKeldanView*>(pView))
        pKeldanView->OnUpdate(lHint);
}

void CKeldanViewClass::OnActivateView(QWidget* pView, bool bActivate) {
    if (auto* pKeldanView = qobject_cast<CKeldanView*>(pView))
        pKeldanView->OnActivateView(bActivate);
}
