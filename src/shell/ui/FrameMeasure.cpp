/*
 * Supplies three measuring windows with the active document's data and turns pointer reports from
 * the views into readings. Follow is the hub: it compares the document's serials and path with
 * those last followed and, when they differ, rebuilds m_pSource and m_pProbe and hands the source
 * to the windows. Showing a window, idle updates and Stored go through it. The pointer, click and
 * drag handlers convert shown pixels to stored lines and samples through Stored. The windows
 * receive a plain pointer to m_pSource, so they must be given another source, or null, before it
 * is destroyed.
 */
#include "shell/ui/FrameMeasure.h"

#include "display/ui/KeldanView.h"
#include "document/KeldanDoc.h"
#include "info/Measure.h"
#include "info/PixelProbe.h"
#include "info/ui/MeasureWindows.h"
#include "resources/CommandIds.h"

#include <QFileInfo>

#include <algorithm>

CFrameMeasure::CFrameMeasure(QWidget* pFrame, std::function<CKeldanDoc*()> activeDocument)
    : QObject(pFrame), m_activeDocument(std::move(activeDocument)) {
    m_pSpectrum = new CSpectrumWindow(pFrame);
    m_pProfile = new CProfileWindow(pFrame);
    m_pStats = new CStatsWindow(pFrame);
    m_pSpectrum->hide();
    m_pProfile->hide();
    m_pStats->hide();
}

// Defined here, where CMeasureSource and CPixelProbe are complete types, as unique_ptr needs in
// order to delete them.
CFrameMeasure::~CFrameMeasure() = default;

bool CFrameMeasure::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    QWidget* window = nullptr;
    switch (nID) {
    case ID_TOOLS_SPECTRUM:
        window = m_pSpectrum;
        break;
    case ID_TOOLS_PROFILE:
        window = m_pProfile;
        break;
    case ID_TOOLS_STATISTICS:
        window = m_pStats;
        break;
    default:
        return false;
    }
    // With pCmdUI the call reports the check mark and changes nothing; without it the window is
    // toggled.
    if (pCmdUI) {
        pCmdUI->SetCheck(window->isVisible() ? 1 : 0);
        return true;
    }
    if (window->isVisible()) {
        window->hide();
    } else {
        // Spectrum takes no dragged shape, so showing it leaves the choice between line and box as
        // it was.
        if (nID != ID_TOOLS_SPECTRUM)
            m_nLastTool = nID;
        // This also makes bSameImage false in Follow, so windows already shown get a null source
        // first and the mark on the view is cleared.
        m_bFollowedOnce = false; // the window takes the active image now
        Follow(m_activeDocument ? m_activeDocument() : nullptr);
        window->show();
    }
    return true;
}

void CFrameMeasure::OnIdleUpdate() {
    if (!m_pSpectrum->isVisible() && !m_pProfile->isVisible() && !m_pStats->isVisible())
        return;
    Follow(m_activeDocument ? m_activeDocument() : nullptr);
}

void CFrameMeasure::Follow(CKeldanDoc* pDoc) {
    const bool bImage = pDoc && pDoc->GetDIB();
    const uint64_t image = bImage ? pDoc->GetImageSerial() : 0;
    const uint64_t content = bImage ? pDoc->GetContentSerial() : 0;
    const int64_t band = bImage ? pDoc->GetBand() : -1;
    const std::string path = bImage ? pDoc->GetPathName() : std::string();
    if (m_bFollowedOnce && content == m_nContent && path == m_strPath)
        return;
    // Another band of the same image keeps the line and the box; another image starts afresh.
    const bool bSameImage = m_bFollowedOnce && image == m_nImage && path == m_strPath;
    m_bFollowedOnce = true;
    m_nImage = image;
    m_nContent = content;
    m_strPath = path;
    if (!bSameImage || !bImage) {
        // The windows let go of the old source before it goes.
        m_pSpectrum->SetSource(nullptr, QString());
        m_pProfile->SetSource(nullptr, 0, QString());
        m_pStats->SetSource(nullptr, 0, QString());
        if (m_pMarkedView)
            m_pMarkedView->SetMark(CKeldanView::DRAG_NONE);
    }
    // The reset above ran for this case as well, so the windows have let go of the source before
    // it is released.
    if (!bImage) {
        m_pSource.reset();
        m_pProbe.reset();
        return;
    }
    auto source = std::make_unique<CMeasureSource>(*pDoc);
    m_pProbe = std::make_unique<CPixelProbe>(*pDoc);
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    m_pSpectrum->SetSource(source.get(), name);
    m_pProfile->SetSource(source.get(), band, name);
    m_pStats->SetSource(source.get(), band, name);
    // Moved in last: when just the band changed, the windows still pointed at the old source until
    // the three calls above, and this assignment destroys it.
    m_pSource = std::move(source);
}

int CFrameMeasure::DragShape() const {
    const bool bProfile = m_pProfile->isVisible(), bStats = m_pStats->isVisible();
    // With one window shown, that window decides. With both shown, the one opened last does:
    // Profile then Statistics gives the box.
    if (bProfile && (!bStats || m_nLastTool == ID_TOOLS_PROFILE))
        return CKeldanView::DRAG_LINE;
    if (bStats)
        return CKeldanView::DRAG_BOX;
    return CKeldanView::DRAG_NONE;
}

bool CFrameMeasure::Stored(CKeldanView* pView, int row, int column, int64_t& line, int64_t& sample) {
    if (!pView || row < 0 || column < 0)
        return false;
    CKeldanDoc* pDoc = pView->GetDocument();
    // Follow runs first so that m_pProbe and m_nContent are current. The serial check then refuses
    // a view whose content is not the followed one, since the probe would map its pixels wrongly.
    Follow(m_activeDocument ? m_activeDocument() : nullptr);
    if (!pDoc || pDoc->GetContentSerial() != m_nContent || !m_pProbe)
        return false;
    const auto stored = m_pProbe->StoredAt(row, column);
    if (!stored)
        return false;
    line = stored->first;
    sample = stored->second;
    return true;
}

void CFrameMeasure::OnPointerPixel(CKeldanView* pView, int row, int column) {
    // Set before the Spectrum test, because the drag serves the other two windows even while
    // Spectrum is hidden.
    if (pView)
        pView->SetDragShape(static_cast<CKeldanView::EDragShape>(DragShape()));
    if (!m_pSpectrum->isVisible() || !m_pSpectrum->IsFollowing())
        return;
    int64_t line = 0, sample = 0;
    if (Stored(pView, row, column, line, sample))
        m_pSpectrum->ShowPixel(line, sample, false);
}

void CFrameMeasure::OnPixelClicked(CKeldanView* pView, int row, int column) {
    if (!m_pSpectrum->isVisible())
        return;
    int64_t line = 0, sample = 0;
    if (Stored(pView, row, column, line, sample))
        m_pSpectrum->ShowPixel(line, sample, true);
}

void CFrameMeasure::OnDragFinished(CKeldanView* pView, int shape, int row0, int column0, int row1,
                                   int column1) {
    int64_t l0 = 0, s0 = 0, l1 = 0, s1 = 0;
    // Both ends must map to stored pixels; otherwise the previous reading and mark stay.
    if (!Stored(pView, row0, column0, l0, s0) || !Stored(pView, row1, column1, l1, s1))
        return;
    if (m_pMarkedView && m_pMarkedView != pView)
        m_pMarkedView->SetMark(CKeldanView::DRAG_NONE);
    m_pMarkedView = pView;
    if (shape == CKeldanView::DRAG_LINE && m_pProfile->isVisible()) {
        m_pProfile->ShowLine(l0, s0, l1, s1);
    } else if (shape == CKeldanView::DRAG_BOX && m_pStats->isVisible()) {
        const int64_t line = std::min(l0, l1), sample = std::min(s0, s1);
        m_pStats->ShowRegion(line, sample, std::max(l0, l1) - line + 1, std::max(s0, s1) - sample + 1);
    }
}
