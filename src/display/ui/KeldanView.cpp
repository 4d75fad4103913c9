#include "display/ui/KeldanView.h"

#include "display/ui/Clipboard.h"
#include "display/ui/Print.h"
#include "document/KeldanDoc.h"
#include "platform/Services.h"
#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdio>

CKeldanView::CKeldanView(CKeldanDoc* pDoc, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pDocument(pDoc), m_hcurClient(Qt::ArrowCursor),
      m_hcurArrow(Qt::ArrowCursor) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(m_hcurClient);
    viewport()->setMouseTracking(true); // the readout follows the pointer without a button held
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
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Zoom=%-5.2f", static_cast<double>(fZoom));
    buffer[10] = '\0';
    return QString::fromLatin1(buffer);
}

QSize CKeldanView::ScaledImageSize() const {
    CSize size = m_pDocument ? m_pDocument->GetImageSize() : CSize{0, 0};
    return QSize(static_cast<int>(m_fZoom * static_cast<float>(size.cx)),
                 static_cast<int>(m_fZoom * static_cast<float>(size.cy)));
}

QSize CKeldanView::sizeHint() const {
    QSize total = m_sizeTotal;
    if (total.isEmpty() && m_pDocument) {
        // Before the first update: the size it will choose.
        CSize size = m_pDocument->GetImageSize();
        int minWidth = MinimumImageWidth();
        int cx = size.cx, cy = size.cy;
        while (cx > 0 && minWidth > cx)
            cx *= 2, cy *= 2;
        total = QSize(cx, cy);
    }
    if (total.isEmpty())
        return QAbstractScrollArea::sizeHint();
    int frame = 2 * frameWidth();
    return total + QSize(frame, frame);
}

// ---------------------------------------------------------------------------------------------------
// Scrolling

void CKeldanView::SetScrollSizes(QSize sizeTotal, QSize sizePage, QSize sizeLine) {
    m_sizeTotal = sizeTotal;
    m_sizePage = sizePage;
    m_sizeLine = sizeLine;
    UpdateScrollBars();
}

void CKeldanView::UpdateScrollBars() {
    if (m_bInScrollBarUpdate)
        return;
    m_bInScrollBarUpdate = true;
    QSize view = viewport()->size();
    QSize whole = maximumViewportSize();
    // No scroll bar is needed when the whole image fits the area without them.
    if (m_sizeTotal.width() <= whole.width() && m_sizeTotal.height() <= whole.height())
        view = whole;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setPageStep(std::max(m_sizePage.width(), 1));
    h->setSingleStep(std::max(m_sizeLine.width(), 1));
    v->setPageStep(std::max(m_sizePage.height(), 1));
    v->setSingleStep(std::max(m_sizeLine.height(), 1));
    h->setRange(0, std::max(0, m_sizeTotal.width() - view.width()));
    v->setRange(0, std::max(0, m_sizeTotal.height() - view.height()));
    m_bInScrollBarUpdate = false;
}

QPoint CKeldanView::GetDeviceScrollPosition() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CKeldanView::ScrollToDevicePosition(QPoint position) {
    // The scroll bars clamp to their range.
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void CKeldanView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CKeldanView::scrollContentsBy(int, int) {
    viewport()->update();
}

QMdiSubWindow* CKeldanView::GetMdiChild() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            return child;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QWidget* CKeldanView::GetParentFrame() const {
    if (QMdiSubWindow* child = GetMdiChild())
        return child;
    return const_cast<CKeldanView*>(this)->window();
}

void CKeldanView::ResizeParentToFit() {
    QWidget* frame = GetParentFrame();
    if (!frame || m_sizeTotal.isEmpty())
        return;
    // A maximised (or minimised) frame keeps the size its state gives it.
    if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    QSize whole = maximumViewportSize(); // the client area as if no scroll bars were shown
    QSize want(std::min(whole.width(), m_sizeTotal.width()), std::min(whole.height(), m_sizeTotal.height()));
    // A dimension that stays smaller than the image keeps its scroll bar; leave room for it.
    int barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (want.height() < m_sizeTotal.height() && want.width() < whole.width())
        want.setWidth(std::min(whole.width(), want.width() + barW));
    if (want.width() < m_sizeTotal.width() && want.height() < whole.height())
        want.setHeight(std::min(whole.height(), want.height() + barW));
    QSize delta = want - whole;
    if (delta.isNull())
        return;
    frame->resize(frame->size() + delta);
}

bool CKeldanView::IsChildMaximized() const {
    QMdiSubWindow* child = GetMdiChild();
    QMdiArea* area = child ? child->mdiArea() : nullptr;
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    return active && active->isMaximized();
}

bool CKeldanView::SetZoomScroll(QPoint position) {
    QSize client = viewport()->size();
    QSize sizeNew = ScaledImageSize();
    QSize sizeOld = m_sizeTotal;
    if (MinimumImageWidth() > sizeNew.width())
        return false;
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

void CKeldanView::ZoomBy(float factor, QPoint point) {
    QSize client = viewport()->size();
    m_bButtonDown = false;
    float fOld = m_fZoom;
    m_fZoom = factor * m_fZoom;
    point += GetDeviceScrollPosition();
    point.setX(static_cast<int>(static_cast<float>(point.x()) * factor + 0.5));
    point.setY(static_cast<int>(static_cast<float>(point.y()) * factor + 0.5));
    point.setX(point.x() + (0 - client.width()) / 2);
    point.setY(point.y() + (0 - client.height()) / 2);
    if (!SetZoomScroll(point)) {
        m_fZoom = fOld;
        return;
    }
    emit zoomTextPosted(ZoomText(m_fZoom));
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------------
// Document and frame notifications

void CKeldanView::OnInitialUpdate() {
    if (m_pDocument) {
        const CMemBlock* block = m_pDocument->GetHDIB();
        m_image.Rebuild(m_pDocument->GetDIB(), block ? block->Size() : 0);
    }
    CSize size = m_pDocument ? m_pDocument->GetImageSize() : CSize{0, 0};
    int cx = size.cx, cy = size.cy;
    int minWidth = MinimumImageWidth();
    while (cx > 0 && minWidth > cx) {
        m_fZoom = m_fZoom * 2.0f;
        cx *= 2;
        cy *= 2;
    }
    SetScrollSizes(QSize(cx, cy), QSize(cx / 10, cy / 10), QSize(cx / 100, cy / 100));
    ResizeParentToFit();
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
        // 16-bit images are re-mapped pixel by pixel; the others change only their colour table.
        if (m_pDocument->GetSamples16())
            m_image.Rebuild(lpbi, blockSize);
        else
            m_image.UpdateColors(lpbi, blockSize);
        viewport()->update();
        return;
    }
    m_image.Rebuild(lpbi, blockSize);
    if (lpbi) {
        QSize scaled = ScaledImageSize();
        int minWidth = MinimumImageWidth();
        if (scaled.width() > 0 && scaled.width() < minWidth) {
            float f = 2.0f;
            while (static_cast<int>(static_cast<float>(scaled.width()) * f) < minWidth)
                f = 2 * f;
            ZoomBy(f, GetDeviceScrollPosition());
        } else {
            SetZoomScroll(GetDeviceScrollPosition());
        }
    }
    viewport()->update();
}

void CKeldanView::OnActivateView(bool bActivate) {
    if (!m_pDocument || !bActivate)
        return;
    OnRealize(this);
    IMainFrame* frame = AfxGetMainFrame();
    if (frame) {
        if (IBCDialog* dialog = frame->GetBCDialog())
            dialog->SetDocument(m_pDocument, false);
        if (IInfoWindow* info = frame->GetInfoWindow())
            info->UpdateInfo(m_pDocument->GetLabel());
    }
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
    QAbstractScrollArea::mousePressEvent(event);
}

QPoint CKeldanView::PixelAt(QPoint client) const {
    if (!m_pDocument || !m_pDocument->GetDIB() || m_fZoom <= 0.0f)
        return {-1, -1};
    const QPoint doc = client + GetDeviceScrollPosition();
    const CSize size = m_pDocument->GetImageSize();
    const int column = static_cast<int>(std::floor(doc.x() / static_cast<double>(m_fZoom)));
    const int row = static_cast<int>(std::floor(doc.y() / static_cast<double>(m_fZoom)));
    if (doc.x() < 0 || doc.y() < 0 || column >= size.cx || row >= size.cy)
        return {-1, -1};
    return {column, row};
}

void CKeldanView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pixel = PixelAt(event->position().toPoint());
    emit pointerPixel(this, pixel.y(), pixel.x());
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool CKeldanView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        emit pointerPixel(this, -1, -1);
    return QAbstractScrollArea::viewportEvent(event);
}

void CKeldanView::mouseReleaseEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_bZoomOn && m_bButtonDown && m_fZoom <= 4.0f)
            ZoomBy(2.0f, pos);
    } else if (event->button() == Qt::RightButton) {
        if (m_bZoomOn && m_bButtonDown)
            ZoomBy(0.5f, pos);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void CKeldanView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    OnDraw(painter, nullptr, event->rect());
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
        if (!m_image.IsFrom(lpbi)) {
            const CMemBlock* block = m_pDocument->GetHDIB();
            m_image.Rebuild(lpbi, block ? block->Size() : 0);
        }
        CSize size = m_pDocument->GetImageSize();
        QRect rcImage(0, 0, size.cx, size.cy);
        QSize client = viewport()->size();
        QPoint pos = GetDeviceScrollPosition();
        QRect rcVisible(pos, client); // the client area in document coordinates
        QRect rcDst = m_fZoom == 1.0f ? rcImage : rcVisible & QRect(QPoint(0, 0), m_sizeTotal);

        // The client area reaches beyond the image: fit the frame first and draw on the next pass.
        if ((client.width() > rcDst.width() || client.height() > rcDst.height()) && !m_bResized) {
            ResizeParentToFit();
            m_bResized = true;
            AfxSetStatusText(strReady);
            viewport()->update();
            return;
        }
        m_bResized = false;

        const QImage& image = m_image.Image();
        QRect rcPaint = exposed.isEmpty() ? rcVisible : exposed.translated(pos) & rcVisible;
        painter.translate(-pos);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (!image.isNull()) {
            if (m_fZoom == 1.0f) {
                QRect rcSrc = rcPaint & rcImage;
                if (!rcSrc.isEmpty())
                    painter.drawImage(rcSrc.topLeft(), image, rcSrc);
            } else {
                // Only the part in view: whole image pixels covering it, each on its exact square.
                double z = m_fZoom;
                int left = static_cast<int>(std::floor(rcPaint.left() / z));
                int top = static_cast<int>(std::floor(rcPaint.top() / z));
                int right = static_cast<int>(std::ceil((rcPaint.right() + 1) / z));
                int bottom = static_cast<int>(std::ceil((rcPaint.bottom() + 1) / z));
                QRect rcSrc = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & rcImage;
                if (!rcSrc.isEmpty()) {
                    QRectF rcTarget(rcSrc.left() * z, rcSrc.top() * z, rcSrc.width() * z, rcSrc.height() * z);
                    painter.drawImage(rcTarget, image, QRectF(rcSrc));
                }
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
// The zoom cursor

QPixmap CKeldanView::ZoomCursorPixmap() {
    // Drawn pixel by pixel on a transparent 32 x 32 field: the lens centred on the hot spot (12, 12).
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    auto set = [&](int x, int y, QRgb c) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32)
            image.setPixel(x, y, c);
    };
    const double cx = 12.0, cy = 12.0;
    // Handle: a bar from the lens towards the lower right, black with a white edge.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double u = ((x - cx) + (y - cy)) / std::sqrt(2.0); // along the handle
            double v = ((x - cx) - (y - cy)) / std::sqrt(2.0); // across it
            if (u < 9.0 || u > 26.0)
                continue;
            double av = std::fabs(v);
            if (av <= 2.0 && u <= 25.0)
                set(x, y, black);
            else if (av <= 3.2)
                set(x, y, white);
        }
    // Lens: a black ring with a white rim outside and inside it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double r = std::hypot(x - cx, y - cy);
            if (r >= 7.5 && r <= 9.5)
                set(x, y, black);
            else if ((r > 9.5 && r <= 10.8) || (r >= 6.4 && r < 7.5))
                set(x, y, white);
        }
    // The cross in the lens marks the spot. A true-colour cursor cannot invert the screen, so it is
    // black with a white outline, which shows on any picture.
    for (int pass = 0; pass < 2; ++pass)
        for (int d = -3; d <= 3; ++d) {
            int pts[2][2] = {{12 + d, 12 + d}, {12 + d, 12 - d}};
            for (auto& p : pts) {
                if (pass == 0) {
                    for (int oy = -1; oy <= 1; ++oy)
                        for (int ox = -1; ox <= 1; ++ox)
                            if (image.pixel(p[0] + ox, p[1] + oy) != black)
                                set(p[0] + ox, p[1] + oy, white);
                } else {
                    set(p[0], p[1], black);
                }
            }
        }
    return QPixmap::fromImage(image);
}

QCursor CKeldanView::ZoomCursor() {
    return QCursor(ZoomCursorPixmap(), 12, 12);
}
