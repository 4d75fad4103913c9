#include "display/ui/KeldanView.h"

#include "display/ViewOptions.h"
#include "display/Zoom.h"
#include "display/ui/Clipboard.h"
#include "display/ui/Print.h"
#include "document/KeldanDoc.h"
#include "platform/Services.h"
#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

static void InitResources() {
    Q_INIT_RESOURCE(keldan);
}

CKeldanView::CKeldanView(CKeldanDoc* pDoc, QWidget* pParent)
    : CScrollView(pParent), m_pDocument(pDoc), m_hcurClient(Qt::ArrowCursor), m_hcurArrow(Qt::ArrowCursor) {
    viewport()->setCursor(m_hcurClient);
    viewport()->setMouseTracking(true); // the readout follows the pointer without a button held
    // Around an image smaller than its window: the workspace's dark grey.
    viewport()->setBackgroundRole(QPalette::Dark);
}

CKeldanView::~CKeldanView() = default;

// ---------------------------------------------------------------------------------------------------
// Sizes

int CKeldanView::MinimumImageWidth() {
    // A document frame window cannot be made narrower than its title bar allows; the image must fill
    // at least the client width such a window keeps. That depends on the style and the font, so it is
    // measured on a probe window again whenever either has changed.
    static const QStyle* s_pStyle = nullptr;
    static QString s_strFont;
    static int s_nWidth = 0;
    if (!qApp)
        return 112;
    QString strFont = QApplication::font().toString();
    if (s_nWidth == 0 || s_pStyle != QApplication::style() || s_strFont != strFont) {
        QMdiArea area;
        auto* probe = new QMdiSubWindow;
        area.addSubWindow(probe);
        int frameWidth = probe->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, probe);
        s_nWidth = std::max(probe->minimumSizeHint().width() - 2 * frameWidth, 1);
        s_pStyle = QApplication::style();
        s_strFont = strFont;
    }
    return s_nWidth;
}

QString CKeldanView::ZoomText(float fZoom) {
    return QString::fromStdString(::ZoomText(fZoom));
}

int CKeldanView::ImageWidth() const {
    return m_pDocument ? m_pDocument->GetImageSize().cx : 0;
}

QSize CKeldanView::ScaledImageSize() const {
    CSize size = m_pDocument ? m_pDocument->GetImageSize() : CSize{0, 0};
    return QSize(ZoomedExtent(m_fZoom, size.cx), ZoomedExtent(m_fZoom, size.cy));
}

QSize CKeldanView::sizeHint() const {
    QSize total = GetTotalSize();
    if (total.isEmpty() && m_pDocument) {
        // Before the first update: the size it will choose.
        CSize size = m_pDocument->GetImageSize();
        float f = WideningFactor(size.cx, MinimumImageWidth());
        total = QSize(ZoomedExtent(f, size.cx), ZoomedExtent(f, size.cy));
    }
    if (total.isEmpty())
        return QAbstractScrollArea::sizeHint();
    int frame = 2 * frameWidth();
    return total + QSize(frame, frame);
}

// ---------------------------------------------------------------------------------------------------
// Zooming

bool CKeldanView::IsChildMaximized() const {
    QMdiSubWindow* child = GetMdiChild();
    QMdiArea* area = child ? child->mdiArea() : nullptr;
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    return active && active->isMaximized();
}

bool CKeldanView::SetZoomScroll(QPoint position) {
    QSize client = viewport()->size();
    QSize sizeNew = ScaledImageSize();
    QSize sizeOld = GetTotalSize();
    position.setX(std::max(position.x(), 0));
    position.setY(std::max(position.y(), 0));
    // May go negative when the image is smaller than the client area; scrolling clamps it.
    position.setX(std::min(position.x(), sizeNew.width() - client.width()));
    position.setY(std::min(position.y(), sizeNew.height() - client.height()));
    if (sizeNew != sizeOld)
        SetScrollSizes(sizeNew, client, QSize(client.width() / 10, client.height() / 10));
    if (position != GetDeviceScrollPosition())
        ScrollToDevicePosition(position);
    if ((sizeOld.width() < sizeNew.width() || sizeOld.height() < sizeNew.height()) && IsChildMaximized()) {
        QMdiSubWindow* child = GetMdiChild();
        QMdiArea* area = child ? child->mdiArea() : nullptr;
        QSize mainClient = area ? area->viewport()->size() : QSize();
        if (child && (mainClient.width() > sizeOld.width() || mainClient.height() > sizeOld.height())) {
            // Restored and maximised again so that it lays out its scroll bars anew.
            child->showNormal();
            child->showMaximized();
            ResizeParentToFit();
        }
        return true;
    }
    if (sizeNew != sizeOld)
        ResizeParentToFit();
    return true;
}

void CKeldanView::RememberFrameSize(float fZoom) {
    QMdiSubWindow* child = GetMdiChild();
    if (child && !(child->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        m_frameSizes[fZoom] = child->size();
}

void CKeldanView::RestoreFrameSize() {
    QMdiSubWindow* child = GetMdiChild();
    auto it = m_frameSizes.find(m_fZoom);
    if (child && it != m_frameSizes.end() &&
        !(child->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        child->resize(it->second);
}

void CKeldanView::ZoomBy(float factor, QPoint point) {
    m_bButtonDown = false;
    float fOld = m_fZoom;
    m_fZoom = factor * m_fZoom;
    RememberFrameSize(fOld);
    RestoreFrameSize();
    QSize client = viewport()->size();
    QPoint scroll = GetDeviceScrollPosition();
    point = QPoint(CentredScrollPosition(point.x(), scroll.x(), factor, client.width()),
                   CentredScrollPosition(point.y(), scroll.y(), factor, client.height()));
    if (!SetZoomScroll(point)) {
        m_fZoom = fOld;
        return;
    }
    emit zoomTextPosted(ZoomText(m_fZoom));
    viewport()->update();
}

bool CKeldanView::ZoomTo(float fZoom, QPoint point) {
    const int nWidth = ImageWidth();
    if (!m_pDocument || !m_pDocument->GetDIB() || fZoom == m_fZoom || nWidth <= 0)
        return false;
    // Up to the top of the range, or to the doubling a narrow image opened at; any factor below it
    // (a fit may go below the commands' range; an image narrower than its window stands centred).
    if (!(fZoom > 0.0f) || fZoom > std::max(kZoomMax, WideningFactor(nWidth, MinimumImageWidth())))
        return false;
    const float factor = fZoom / m_fZoom;
    const QPoint offset = GetContentOffset();
    const QPoint scroll = GetDeviceScrollPosition();
    m_bButtonDown = false;
    RememberFrameSize(m_fZoom);
    m_fZoom = fZoom;
    RestoreFrameSize();
    SetZoomScroll(QPoint(AnchoredScrollPosition(point.x(), scroll.x(), offset.x(), factor),
                         AnchoredScrollPosition(point.y(), scroll.y(), offset.y(), factor)));
    emit zoomTextPosted(ZoomText(m_fZoom));
    viewport()->update();
    return true;
}

void CKeldanView::ApplyPlacement(const CViewPlacement& placement) {
    if (!m_pDocument || !m_pDocument->GetDIB())
        return;
    const QSize client = viewport()->size();
    if (placement.bFit)
        OnFitToWindow();
    else if (placement.zoom)
        ZoomTo(*placement.zoom, QPoint(client.width() / 2, client.height() / 2));
    if (!placement.at)
        return;
    // The new zoom's scroll bars and window size settle first: the middle is that of the window as shown.
    QCoreApplication::processEvents();
    // The stored line and sample as a pixel of the picture: the window the document holds, then the
    // label's display direction.
    int64_t k = placement.at->first - 1, s = placement.at->second - 1;
    if (m_pDocument->IsWindowed()) {
        const RasterRect& w = m_pDocument->GetWindow();
        const int64_t step = m_pDocument->GetWindowStep();
        k = std::clamp<int64_t>((k - w.m_nLine) / step, 0, ReducedCount(w.m_nLines, step) - 1);
        s = std::clamp<int64_t>((s - w.m_nSample) / step, 0, ReducedCount(w.m_nSamples, step) - 1);
    }
    const CSize size = m_pDocument->GetImageSize();
    int64_t row = k, column = s;
    if (const CRaster* raster = m_pDocument->GetRaster()) {
        const RasterLayout& layout = raster->GetLayout();
        const int64_t h = raster->GetLines(), wd = raster->GetSamples();
        if (layout.m_bTransposed) {
            column = layout.m_bRightToLeft ? h - 1 - k : k;
            row = layout.m_bBottomToTop ? wd - 1 - s : s;
        } else {
            row = layout.m_bBottomToTop ? h - 1 - k : k;
            column = layout.m_bRightToLeft ? wd - 1 - s : s;
        }
    }
    row = std::clamp<int64_t>(row, 0, std::max<int64_t>(0, size.cy - 1));
    column = std::clamp<int64_t>(column, 0, std::max<int64_t>(0, size.cx - 1));
    const QSize now = viewport()->size();
    SetZoomScroll(QPoint(int((double(column) + 0.5) * m_fZoom - now.width() / 2.0),
                         int((double(row) + 0.5) * m_fZoom - now.height() / 2.0)));
    viewport()->update();
}

QSize CKeldanView::WorkspaceClientSize() const {
    QMdiSubWindow* child = GetMdiChild();
    QMdiArea* area = child ? child->mdiArea() : nullptr;
    if (!area || child->isMaximized())
        return maximumViewportSize();
    // The window filling the workspace, less its title bar and borders.
    return area->viewport()->size() - (child->size() - maximumViewportSize());
}

void CKeldanView::OnFitToWindow() {
    CSize size = m_pDocument ? m_pDocument->GetImageSize() : CSize{0, 0};
    const QSize room = WorkspaceClientSize();
    const float fZoom = FitZoom(size.cx, size.cy, room.width(), room.height());
    const QSize client = viewport()->size();
    ZoomTo(fZoom, QPoint(client.width() / 2, client.height() / 2));
    ResizeParentToShow(true);
}

// ---------------------------------------------------------------------------------------------------
// Document and frame notifications

void CKeldanView::OnInitialUpdate() {
    if (m_pDocument) {
        const CMemBlock* block = m_pDocument->GetHDIB();
        m_image.Rebuild(m_pDocument->GetDIB(), block ? block->Size() : 0);
    }
    CSize size = m_pDocument ? m_pDocument->GetImageSize() : CSize{0, 0};
    m_fZoom = m_fZoom * WideningFactor(size.cx, MinimumImageWidth());
    // A picture larger than the workspace opens whole when the option says so.
    const QSize room = WorkspaceClientSize();
    if (GetFitLargeOnOpen() && size.cx > 0 && size.cy > 0 &&
        (size.cx > room.width() || size.cy > room.height()))
        m_fZoom = FitZoom(size.cx, size.cy, room.width(), room.height());
    const int cx = ZoomedExtent(m_fZoom, size.cx), cy = ZoomedExtent(m_fZoom, size.cy);
    SetScrollSizes(QSize(cx, cy), QSize(cx / 10, cy / 10), QSize(cx / 100, cy / 100));
    // A new window shows the whole image where the workspace has room, else as much as it holds.
    ResizeParentToShow();
    IMainFrame* frame = AfxGetMainFrame();
    SetZoomMode(frame && frame->GetZoomMode() != 0);
}

void CKeldanView::OnUpdate(long lHint) {
    if (!m_pDocument)
        return;
    BITMAPINFOHEADER* lpbi = m_pDocument->GetDIB();
    const CMemBlock* block = m_pDocument->GetHDIB();
    size_t blockSize = block ? block->Size() : 0;
    if (lHint == 0) {
        // The picture is the buffer itself: a re-mapped 16-bit image shows its new pixels already, and
        // every image takes its new colour table.
        m_image.UpdateColors(lpbi, blockSize);
        viewport()->update();
        return;
    }
    m_image.Rebuild(lpbi, blockSize);
    m_frameSizes.clear(); // the sizes were the last image's
    if (lpbi) {
        float f = WideningFactor(ScaledImageSize().width(), MinimumImageWidth());
        if (f > 1.0f)
            ZoomBy(f, GetDeviceScrollPosition());
        else
            SetZoomScroll(GetDeviceScrollPosition());
    }
    viewport()->update();
}

void CKeldanView::OnActivateView(bool bActivate) {
    if (!m_pDocument || !bActivate)
        return;
    OnRealize(this);
    if (IBCDialog* dialog = AfxGetBCDialog())
        dialog->SetDocument(m_pDocument, false);
    if (IInfoWindow* info = AfxGetInfoWindow())
        info->UpdateInfo(m_pDocument->GetLabel());
    emit zoomTextPosted(ZoomText(m_fZoom));
}

void CKeldanView::SetZoomMode(bool bZoomOn) {
    m_bZoomOn = bZoomOn;
    m_hcurClient = bZoomOn ? ZoomCursor() : m_hcurArrow;
    viewport()->setCursor(m_hcurClient);
}

void CKeldanView::OnRealize(QWidget* pForegroundView) {
    (void)pForegroundView;
    if (!m_pDocument || !m_pDocument->GetDIB() || !m_pDocument->GetPalette())
        return;
    // A true-colour screen has no system palette: realising changes no entries, so nothing is redrawn.
    // The colour table already holds exact copies of the palette's entries.
}

// ---------------------------------------------------------------------------------------------------
// Mouse

void CKeldanView::mousePressEvent(QMouseEvent* event) {
    if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && m_bZoomOn)
        m_bButtonDown = true;
    if (event->button() == Qt::LeftButton && !m_bZoomOn) {
        const QPoint pixel = PixelAt(event->position().toPoint());
        m_bDragging = pixel.x() >= 0;
        m_ptDragFrom = m_ptDragTo = pixel;
    }
    // The middle button always, and the left one outside zoom mode where no measuring tool waits for a
    // line or a box, drag the picture along. The pointer's report first: the tools set the shape then.
    if (event->button() == Qt::LeftButton && !m_bZoomOn) {
        const QPoint pixel = PixelAt(event->position().toPoint());
        emit pointerPixel(this, pixel.y(), pixel.x());
    }
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && !m_bZoomOn && m_eDragShape == DRAG_NONE)) {
        m_bPanning = true;
        m_bPanMoved = false;
        m_panButton = event->button();
        m_panStart = event->position().toPoint();
        m_panScroll = GetDeviceScrollPosition();
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CKeldanView::keyPressEvent(QKeyEvent* event) {
    // Home and End: to the start (top left) and the end (bottom right) of the picture.
    const bool bPlain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ControlModifier;
    if (bPlain && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        const QSize total = GetTotalSize();
        ScrollToDevicePosition(event->key() == Qt::Key_Home ? QPoint(0, 0)
                                                            : QPoint(total.width(), total.height()));
        event->accept();
        return;
    }
    CScrollView::keyPressEvent(event);
}

QPoint CKeldanView::PixelAt(QPoint client) const {
    if (!m_pDocument || !m_pDocument->GetDIB() || m_fZoom <= 0.0f)
        return {-1, -1};
    // The picture may stand centred in a larger window.
    const QPoint doc = client - GetContentOffset() + GetDeviceScrollPosition();
    const CSize size = m_pDocument->GetImageSize();
    const int column = static_cast<int>(std::floor(doc.x() / static_cast<double>(m_fZoom)));
    const int row = static_cast<int>(std::floor(doc.y() / static_cast<double>(m_fZoom)));
    if (doc.x() < 0 || doc.y() < 0 || column >= size.cx || row >= size.cy)
        return {-1, -1};
    return {column, row};
}

void CKeldanView::mouseMoveEvent(QMouseEvent* event) {
    if (m_bPanning) {
        const QPoint moved = event->position().toPoint() - m_panStart;
        if (!m_bPanMoved && moved.manhattanLength() >= QApplication::startDragDistance()) {
            m_bPanMoved = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        if (m_bPanMoved)
            ScrollToDevicePosition(m_panScroll - moved);
    }
    const QPoint pixel = PixelAt(event->position().toPoint());
    if (m_bDragging && pixel.x() >= 0 && pixel != m_ptDragTo) {
        m_ptDragTo = pixel;
        if (m_eDragShape != DRAG_NONE)
            viewport()->update();
    }
    emit pointerPixel(this, pixel.y(), pixel.x());
    CScrollView::mouseMoveEvent(event);
}

bool CKeldanView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        emit pointerPixel(this, -1, -1);
    return CScrollView::viewportEvent(event);
}

void CKeldanView::mouseReleaseEvent(QMouseEvent* event) {
    const bool bPanned = m_bPanning && m_bPanMoved && event->button() == m_panButton;
    if (m_bPanning && event->button() == m_panButton) {
        m_bPanning = false;
        viewport()->setCursor(m_hcurClient);
    }
    if (event->button() == Qt::LeftButton && m_bDragging && bPanned) {
        m_bDragging = false; // a pan is no click
    } else if (event->button() == Qt::LeftButton && m_bDragging) {
        m_bDragging = false;
        const QPoint pixel = PixelAt(event->position().toPoint());
        if (pixel.x() >= 0)
            m_ptDragTo = pixel;
        if (m_ptDragTo == m_ptDragFrom) {
            emit pixelClicked(this, m_ptDragFrom.y(), m_ptDragFrom.x());
        } else if (m_eDragShape != DRAG_NONE) {
            SetMark(m_eDragShape, m_ptDragFrom, m_ptDragTo);
            emit dragFinished(this, m_eDragShape, m_ptDragFrom.y(), m_ptDragFrom.x(), m_ptDragTo.y(),
                              m_ptDragTo.x());
        }
    }
    // The spot clicked, as if the image began at the client area's corner (it is centred when smaller).
    QPoint pos = event->position().toPoint() - GetContentOffset();
    if (event->button() == Qt::LeftButton) {
        if (m_bZoomOn && m_bButtonDown && m_fZoom <= 4.0f)
            ZoomBy(2.0f, pos);
    } else if (event->button() == Qt::RightButton) {
        if (m_bZoomOn && m_bButtonDown)
            ZoomBy(0.5f, pos);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CKeldanView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        m_nWheelDelta = 0;
        CScrollView::wheelEvent(event);
        return;
    }
    // Ctrl+wheel: one step (a doubling or a halving) per notch; fine-grained wheels add up to one.
    event->accept();
    m_nWheelDelta += event->angleDelta().y();
    const QPoint pos = event->position().toPoint();
    while (m_nWheelDelta >= 120 || m_nWheelDelta <= -120) {
        const bool bIn = m_nWheelDelta > 0;
        m_nWheelDelta += bIn ? -120 : 120;
        if (!CanZoomStep(m_fZoom, bIn, ImageWidth()) || !ZoomTo(ZoomStep(m_fZoom, bIn), pos)) {
            m_nWheelDelta = 0;
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void CKeldanView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    OnDraw(painter, nullptr, event->rect());
    if (m_bDragging && m_eDragShape != DRAG_NONE && m_ptDragTo != m_ptDragFrom)
        DrawMark(painter, m_eDragShape, m_ptDragFrom, m_ptDragTo);
    else if (m_eMark != DRAG_NONE)
        DrawMark(painter, m_eMark, m_ptMarkFrom, m_ptMarkTo);
}

void CKeldanView::SetDragShape(EDragShape shape) {
    m_eDragShape = shape;
}

void CKeldanView::SetMark(EDragShape shape, QPoint from, QPoint to) {
    if (shape == m_eMark && from == m_ptMarkFrom && to == m_ptMarkTo)
        return;
    m_eMark = shape;
    m_ptMarkFrom = from;
    m_ptMarkTo = to;
    viewport()->update();
}

QPointF CKeldanView::PixelCentre(QPoint pixel) const {
    const QPointF offset = QPointF(GetContentOffset() - GetDeviceScrollPosition());
    return QPointF((pixel.x() + 0.5) * m_fZoom, (pixel.y() + 0.5) * m_fZoom) + offset;
}

void CKeldanView::DrawMark(QPainter& painter, EDragShape shape, QPoint from, QPoint to) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Yellow over a dark dashed line: seen on bright and dark images alike.
    QPen under(Qt::black, 1, Qt::SolidLine);
    QPen over(QColor(255, 220, 0), 1, Qt::DashLine);
    const QPointF a = PixelCentre(from), b = PixelCentre(to);
    for (const QPen& pen : {under, over}) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (shape == DRAG_LINE) {
            painter.drawLine(a, b);
        } else {
            // The box covers the pixels at both corners.
            const double h = m_fZoom / 2.0;
            painter.drawRect(QRectF(QPointF(std::min(a.x(), b.x()) - h, std::min(a.y(), b.y()) - h),
                                    QPointF(std::max(a.x(), b.x()) + h, std::max(a.y(), b.y()) + h)));
        }
    }
    painter.restore();
}

void CKeldanView::OnDraw(QPainter& painter, QPrinter* pPrinter, const QRect& exposed) {
    CWaitCursor wait;
    const BITMAPINFOHEADER* lpbi = m_pDocument ? m_pDocument->GetDIB() : nullptr;
    if (!lpbi)
        return;
    AfxSetStatusText("Drawing");
    std::string strReady = AfxLoadString(AFX_IDS_IDLEMESSAGE);

    if (pPrinter) {
        DrawPrintedPage(painter, *pPrinter, *m_pDocument);
    } else {
        const CMemBlock* block = m_pDocument->GetHDIB();
        const size_t blockSize = block ? block->Size() : 0;
        if (!m_image.IsFrom(lpbi, blockSize))
            m_image.Rebuild(lpbi, blockSize);
        CSize size = m_pDocument->GetImageSize();
        QRect rcImage(0, 0, size.cx, size.cy);
        QSize client = viewport()->size();
        QPoint pos = GetDeviceScrollPosition();
        QRect rcVisible(pos, client); // the client area in document coordinates
        QRect rcTotal(QPoint(0, 0), GetTotalSize());
        QRect rcDst = m_fZoom == 1.0f ? rcImage : rcVisible & rcTotal;

        // The client area reaches beyond the image: fit the frame first and draw on the next pass. A
        // frame that cannot shrink (maximised, or at its smallest) is drawn in now, the image centred.
        if ((client.width() > rcDst.width() || client.height() > rcDst.height()) && !m_bResized &&
            ResizeParentToFit()) {
            m_bResized = true;
            AfxSetStatusText(strReady);
            viewport()->update();
            return;
        }
        m_bResized = false;

        // Document position (0, 0) in the client area: scrolled, and centred where the image is the
        // smaller. The room around it keeps the background, the workspace's dark grey.
        const QPoint origin = GetContentOffset() - pos;
        const QRect rcShown = m_fZoom == 1.0f ? rcImage : rcTotal;
        QRect rcPaint =
            (exposed.isEmpty() ? QRect(QPoint(0, 0), client) : exposed).translated(-origin) & rcShown;
        if (!rcPaint.isEmpty()) {
            // Whole image pixels covering the part to paint, one more on each side: at a fractional
            // device-pixel ratio a device pixel on the edge of the part is covered too. Each is drawn
            // on its exact square, nearest neighbour, so every device pixel shows one image pixel.
            const double z = m_fZoom;
            int left = static_cast<int>(std::floor(rcPaint.left() / z)) - 1;
            int top = static_cast<int>(std::floor(rcPaint.top() / z)) - 1;
            int right = static_cast<int>(std::ceil((rcPaint.right() + 1) / z)) + 1;
            int bottom = static_cast<int>(std::ceil((rcPaint.bottom() + 1) / z)) + 1;
            QRect rcSrc = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & rcImage;
            if (!rcSrc.isEmpty()) {
                painter.save();
                painter.setClipRect(rcShown.translated(origin), Qt::IntersectClip);
                QRectF rcTarget(origin.x() + rcSrc.left() * z, origin.y() + rcSrc.top() * z,
                                rcSrc.width() * z, rcSrc.height() * z);
                m_image.Draw(painter, rcTarget, rcSrc);
                painter.restore();
            }
        }
    }

    AfxSetStatusText(strReady);
    emit drawn(GetParentFrame());
}

// ---------------------------------------------------------------------------------------------------
// Commands

bool CKeldanView::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    switch (nID) {
    case ID_EDIT_COPY:
        if (pCmdUI)
            pCmdUI->Enable(m_pDocument && m_pDocument->GetDIB() != nullptr);
        else
            OnCopyImage();
        return true;
    case ID_FILE_PRINT:
        if (!pCmdUI)
            OnFilePrint();
        return true;
    case ID_FILE_PRINT_PREVIEW:
        if (!pCmdUI)
            OnFilePrintPreview();
        return true;
    case ID_VIEW_ZOOMIN:
    case ID_VIEW_ZOOMOUT:
    case ID_VIEW_ACTUALSIZE:
    case ID_VIEW_FITWINDOW: {
        const bool bImage = m_pDocument && m_pDocument->GetDIB() != nullptr;
        float fTarget = m_fZoom;
        if (nID == ID_VIEW_ZOOMIN || nID == ID_VIEW_ZOOMOUT) {
            const bool bIn = nID == ID_VIEW_ZOOMIN;
            if (CanZoomStep(m_fZoom, bIn, ImageWidth()))
                fTarget = ZoomStep(m_fZoom, bIn);
        } else if (nID == ID_VIEW_ACTUALSIZE) {
            fTarget = 1.0f; // one image pixel per screen pixel, whatever the image's width
        }
        if (pCmdUI) {
            pCmdUI->Enable(bImage && (nID == ID_VIEW_FITWINDOW || fTarget != m_fZoom));
        } else if (bImage) {
            const QSize client = viewport()->size();
            if (nID == ID_VIEW_FITWINDOW)
                OnFitToWindow();
            else
                ZoomTo(fTarget, QPoint(client.width() / 2, client.height() / 2));
        }
        return true;
    }
    default:
        return false;
    }
}

void CKeldanView::OnCopyImage() {
    if (m_pDocument)
        CopyImageToClipboard(*m_pDocument);
}

bool CKeldanView::OnPreparePrinting(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, 1); // the document has exactly one page
    return dialog.exec() == QDialog::Accepted;
}

void CKeldanView::PrintTo(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    OnDraw(painter, &printer);
    painter.end();
}

void CKeldanView::OnFilePrint() {
    QPrinter& printer = AfxGetPrinter();
    if (!OnPreparePrinting(printer))
        return;
    PrintTo(printer);
}

QPrintPreviewDialog* CKeldanView::CreatePrintPreview() {
    auto* preview = new QPrintPreviewDialog(&AfxGetPrinter(), this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter;
        if (!painter.begin(printer))
            return;
        OnDraw(painter, printer);
    });
    return preview;
}

void CKeldanView::OnFilePrintPreview() {
    CreatePrintPreview()->exec();
}

// ---------------------------------------------------------------------------------------------------
// The zoom cursor: a 32 x 32 magnifying glass among the resources

QPixmap CKeldanView::ZoomCursorPixmap() {
    InitResources();
    return QPixmap(QStringLiteral(":/cursors/zoom.png"));
}

QCursor CKeldanView::ZoomCursor() {
    return QCursor(ZoomCursorPixmap(), 12, 12);
}
