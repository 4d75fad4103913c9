/*
 * Drives the status bar readout and the Label window from the documents, and passes stretch
 * commands to the brightness dialog's state. A pointer report goes through ProbeFor to a line of
 * text, and OnIdleUpdate repeats the last report. The probe and the label entries are cached
 * against the document's serials, so repeated idle calls rebuild nothing while the document stays
 * the same. RestoreLabelWindow and SaveLabelWindow share their profile keys and space-separated
 * formats, so a change to one needs the same change in the other.
 */
#include "shell/ui/FrameTools.h"

#include "brightness/ui/BCDialog.h"
#include "display/ui/KeldanView.h"
#include "document/KeldanDoc.h"
#include "info/PixelProbe.h"
#include "info/ui/LabelWindow.h"
#include "platform/Profile.h"
#include "resources/CommandIds.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// ID_STRETCH_LINE has no case of its own and is served by the default. A new stretch command needs
// a case here as well as in OnCmdMsg, or it would act as the line stretch.
EStretchKind StretchOf(unsigned nID) {
    switch (nID) {
    case ID_STRETCH_MINMAX:
        return STRETCH_MINMAX;
    case ID_STRETCH_PERCENT:
        return STRETCH_PERCENT;
    case ID_STRETCH_EQUALIZE:
        return STRETCH_EQUALIZE;
    case ID_STRETCH_LOG:
        return STRETCH_LOG;
    case ID_STRETCH_SQRT:
        return STRETCH_SQRT;
    default:
        return STRETCH_LINE;
    }
}

} // namespace

CFrameTools::CFrameTools(QWidget* pFrame, QStatusBar* pStatusBar, CBCDialog* pBCDialog,
                         std::function<CKeldanDoc*()> activeDocument)
    : QObject(pFrame), m_pBCDialog(pBCDialog), m_activeDocument(std::move(activeDocument)) {
    // Without a status bar m_pReadout stays null, and OnPointerPixel then returns at once.
    if (pStatusBar) {
        m_pReadout = new QLabel(pStatusBar);
        m_pReadout->setObjectName(QStringLiteral("ReadoutPane"));
        m_pReadout->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_pReadout->setTextFormat(Qt::PlainText);
        // Room for a typical readout, so the panes do not jump as the pointer moves.
        m_pReadout->setMinimumWidth(m_pReadout->fontMetrics().horizontalAdvance(
            QStringLiteral("L 1024 S 1024  raw 65535  level 255  ")));
        // Beside the zoom pane, left of it: the zoom pane goes after it again.
        QLabel* pZoom = pStatusBar->findChild<QLabel*>(QStringLiteral("ZoomPane"));
        if (pZoom)
            pStatusBar->removeWidget(pZoom);
        pStatusBar->addPermanentWidget(m_pReadout);
        if (pZoom) {
            pStatusBar->addPermanentWidget(pZoom);
            // removeWidget hid the pane, and adding it again does not undo that.
            pZoom->show();
        }
    }
    m_pLabelWindow = new CLabelWindow(pFrame);
    m_pLabelWindow->hide();
}

// Defined here because deleting m_pProbe needs the complete CPixelProbe.
CFrameTools::~CFrameTools() = default;

void CFrameTools::RestoreLabelWindow() {
    const QStringList rect =
        QString::fromStdString(AfxGetProfileString("LabelWindow", "Rect", "", 64)).split(QLatin1Char(' '));
    // A missing key yields an empty string, which splits into a single part, so the window keeps
    // its default place.
    if (rect.size() == 4) {
        const QRect r(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
        // toInt gives 0 for text that is not a number, so an unreadable width or height is
        // rejected here too. "100 80 400 300" passes and puts a 400 by 300 window at 100, 80.
        if (r.width() > 50 && r.height() > 50)
            m_pLabelWindow->setGeometry(r);
    }
    const QStringList widths =
        QString::fromStdString(AfxGetProfileString("LabelWindow", "Columns", "", 64)).split(QLatin1Char(' '));
    if (widths.size() == 2 && widths[0].toInt() > 0 && widths[1].toInt() > 0)
        m_pLabelWindow->SetColumnWidths({widths[0].toInt(), widths[1].toInt()});
    if (AfxGetProfileString("LabelWindow", "Open", "FALSE", 8) == "TRUE") {
        // Filled before it is shown, so the window does not appear with old or no entries.
        ShowLabelOf(m_activeDocument ? m_activeDocument() : nullptr);
        m_pLabelWindow->show();
    }
}

void CFrameTools::SaveLabelWindow() const {
    // Visibility is read at the moment of the call, so this must run before the window is hidden
    // on closing.
    AfxWriteProfileString("LabelWindow", "Open", m_pLabelWindow->isVisible() ? "TRUE" : "FALSE");
    // geometry() leaves out the window frame, as setGeometry does, so the place does not drift
    // from one session to the next.
    const QRect r = m_pLabelWindow->geometry();
    AfxWriteProfileString(
        "LabelWindow", "Rect",
        QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString());
    // value() gives 0 for a missing column, and RestoreLabelWindow ignores a pair that holds a 0.
    const QList<int> widths = m_pLabelWindow->ColumnWidths();
    AfxWriteProfileString("LabelWindow", "Columns",
                          QStringLiteral("%1 %2").arg(widths.value(0)).arg(widths.value(1)).toStdString());
}

bool CFrameTools::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    switch (nID) {
    case ID_VIEW_LABEL:
        if (pCmdUI) {
            pCmdUI->SetCheck(m_pLabelWindow->isVisible() ? 1 : 0);
        } else if (m_pLabelWindow->isVisible()) {
            m_pLabelWindow->hide();
        } else {
            ShowLabelOf(m_activeDocument ? m_activeDocument() : nullptr);
            m_pLabelWindow->show();
        }
        return true;
    case ID_STRETCH_LINE:
    case ID_STRETCH_MINMAX:
    case ID_STRETCH_PERCENT:
    case ID_STRETCH_EQUALIZE:
    case ID_STRETCH_LOG:
    case ID_STRETCH_SQRT: {
        const CKeldanDoc* pDoc = m_activeDocument ? m_activeDocument() : nullptr;
        // Tests the dialog pointer as well, so the uses of m_pBCDialog below need no check of
        // their own.
        const bool bImage = pDoc && pDoc->GetDIB() && m_pBCDialog;
        if (pCmdUI) {
            pCmdUI->Enable(bImage);
            // The shapes are checked; the two clips only move the ends.
            const EStretchKind kind = StretchOf(nID);
            // Without an image the item is unchecked, and the && keeps GetState from being
            // reached. For a kind that is neither the line nor a curve the check mark is left
            // alone.
            if (kind == STRETCH_LINE || IsCurve(kind))
                pCmdUI->SetCheck(bImage && m_pBCDialog->GetState().GetCurve() == kind ? 1 : 0);
        } else if (bImage) {
            // The dialog works on the document it shows, which is the active one.
            m_pBCDialog->GetState().OnStretch(StretchOf(nID));
        }
        // Claimed even when there is no image and nothing was done.
        return true;
    }
    default:
        return false;
    }
}

void CFrameTools::OnIdleUpdate() {
    // The QPointer turns null when the view is destroyed, so a closed view is not asked again.
    if (m_pPointerView && m_nPointerRow >= 0)
        OnPointerPixel(m_pPointerView, m_nPointerRow, m_nPointerColumn);
    // A hidden window is not kept current; the code that shows it calls ShowLabelOf first to catch
    // up.
    if (m_pLabelWindow->isVisible())
        ShowLabelOf(m_activeDocument ? m_activeDocument() : nullptr);
}

void CFrameTools::ShowLabelOf(const CKeldanDoc* pDoc) {
    // The label is the image's, and the title the path's (Save As changes only that).
    const uint64_t serial = pDoc ? pDoc->GetImageSerial() : 0;
    const std::string path = pDoc ? pDoc->GetPathName() : std::string();
    // The flag matters on the first call without a document: serial 0 and an empty path equal the
    // initial values, and the entries and title would otherwise not be set.
    if (m_bShownOnce && serial == m_nShownImage && path == m_strShownPath)
        return;
    m_bShownOnce = true;
    m_nShownImage = serial;
    m_strShownPath = path;
    m_pLabelWindow->SetEntries(pDoc ? DocumentLabelEntries(*pDoc) : std::vector<CLabelEntry>{});
    m_pLabelWindow->setWindowTitle(
        pDoc && !pDoc->GetPathName().empty()
            ? QStringLiteral("Label - %1").arg(QString::fromStdString(pDoc->GetPathName()))
            : QStringLiteral("Label"));
}

const CPixelProbe* CFrameTools::ProbeFor(const CKeldanDoc* pDoc) {
    if (!pDoc)
        return nullptr;
    // The cache is keyed by the content serial alone, so it relies on different documents having
    // different serials. The returned pointer stays owned here and holds until a later call
    // replaces the probe.
    if (!m_pProbe || pDoc->GetContentSerial() != m_nProbeContent) {
        m_pProbe = std::make_unique<CPixelProbe>(*pDoc);
        m_nProbeContent = pDoc->GetContentSerial();
    }
    return m_pProbe.get();
}

void CFrameTools::OnPointerPixel(CKeldanView* pView, int row, int column) {
    if (!m_pReadout)
        return;
    // Remembered before the lookup, even for -1, so that a pointer that has left the picture also
    // stops the idle repeats.
    m_pPointerView = pView;
    m_nPointerRow = row;
    m_nPointerColumn = column;
    QString text;
    const CPixelProbe* probe = row >= 0 && column >= 0 && pView ? ProbeFor(pView->GetDocument()) : nullptr;
    // StoredAt maps the shown position to a stored line and sample, and At reads the pixel there.
    // If either has no result, text stays empty and the pane is cleared.
    if (probe)
        if (const auto stored = probe->StoredAt(row, column))
            if (const auto r = probe->At(stored->first, stored->second))
                text = QString::fromStdString(ProbeText(*r));
    // Only the pane repaints; the image is not drawn again.
    if (m_pReadout->text() != text)
        m_pReadout->setText(text);
}
