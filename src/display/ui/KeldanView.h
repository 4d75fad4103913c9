// The image view: a scrolling view of a document's display buffer at a zoom factor. Zooms by clicking
// while zoom mode is on, fits its frame window to the image, reports the zoom text and each finished
// drawing pass to the main frame, and carries Copy, Print and Print Preview.
#pragma once

#include "display/ui/DibImage.h"
#include "platform/ui/CmdTarget.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class CKeldanDoc;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QMdiSubWindow;

class CKeldanView : public QAbstractScrollArea, public CCmdTarget {
    Q_OBJECT
public:
    CKeldanView(CKeldanDoc* pDoc, QWidget* pParent = nullptr);
    ~CKeldanView() override;

    CKeldanDoc* GetDocument() const { return m_pDocument; }

    // Called once after the view is inside its frame window and shown, before it is first activated.
    void OnInitialUpdate();
    // The document changed: 0 = the display mapping, non-zero = another image was read into it.
    void OnUpdate(long lHint);
    // The view's frame window became active (or inactive).
    void OnActivateView(bool bActivate);
    // WMU_ZOOM from the main frame's Zoom command.
    void SetZoomMode(bool bZoomOn);
    // WMU_REALIZE: realise the document's palette, in the foreground when pForegroundView is this view.
    void OnRealize(QWidget* pForegroundView);
    // Copy 57634 (enabled exactly while the document has an image), Print 57607, Print Preview 57608.
    bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) override;

    // The narrowest an image may be shown: a frame window's minimum width less its two sizing borders.
    static int MinimumImageWidth();
    // "Zoom=%-5.2f" cut to 10 characters.
    static QString ZoomText(float fZoom);
    // Cursor resource 128, the magnifying glass; hot spot (12, 12).
    static QPixmap ZoomCursorPixmap();
    static QCursor ZoomCursor();

    virtual bool SetZoomScroll(QPoint position);
    virtual bool IsChildMaximized() const;
    virtual void ZoomBy(float factor, QPoint point);

    // Scrolling-view services: sizes of the scroll range, its page and line steps; device positions.
    void SetScrollSizes(QSize sizeTotal, QSize sizePage, QSize sizeLine);
    QSize GetTotalSize() const { return m_sizeTotal; }
    QSize GetPageSize() const { return m_sizePage; }
    QSize GetLineSize() const { return m_sizeLine; }
    QPoint GetDeviceScrollPosition() const;
    void ScrollToDevicePosition(QPoint position);
    // Shrinks the parent frame where the view's client area (without scroll bars) exceeds the total size.
    void ResizeParentToFit();
    // The frame window the view lives in: its QMdiSubWindow, else its top-level window.
    QWidget* GetParentFrame() const;

    // One drawing pass. pPrinter set: the page of a print or preview; exposed: the part of the client
    // area to repaint (empty = all of it).
    void OnDraw(QPainter& painter, QPrinter* pPrinter = nullptr, const QRect& exposed = QRect());

    // Printing: the print dialog, then one page; preview in the preview window.
    void OnFilePrint();
    void OnFilePrintPreview();
    // Prepare printing: one page, then the print dialog; FALSE when the user cancels.
    bool OnPreparePrinting(QPrinter& printer);
    // Draws the one page on the printer (no dialog).
    void PrintTo(QPrinter& printer);
    // The preview window, not yet shown (OnFilePrintPreview runs it modally).
    QPrintPreviewDialog* CreatePrintPreview();
    void OnCopyImage();

    float GetZoom() const { return m_fZoom; }
    bool IsZoomOn() const { return m_bZoomOn; }
    bool IsButtonDown() const { return m_bButtonDown; }
    bool IsResized() const { return m_bResized; }
    const QCursor& GetClientCursor() const { return m_hcurClient; }
    // The picture drawn from the display buffer (rebuilt as the document changes).
    const QImage& GetImage() const { return m_image.Image(); }

    QSize sizeHint() const override;
    // No minimum of its own: the frame may fit an image of any size down to its title bar's width.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    // WMU_ZOOM to the main frame: the text for the zoom pane. Connected queued.
    void zoomTextPosted(const QString& text);
    // WMU_DRAWN to the main frame after each completed drawing pass: the view's frame window. Queued.
    void drawn(QWidget* pChildFrame);
    // The pointer moved over the client area: the picture's 0-based row and column under it, or -1, -1
    // when it is over no pixel of the image or has left the view. Nothing is redrawn for it.
    void pointerPixel(CKeldanView* pView, int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    QMdiSubWindow* GetMdiChild() const;
    // The image size scaled by the zoom factor, truncated.
    QSize ScaledImageSize() const;
    // The picture's pixel (column, row) under a point of the client area, or (-1, -1).
    QPoint PixelAt(QPoint client) const;

    CKeldanDoc* m_pDocument;
    bool m_bZoomOn = false;
    bool m_bButtonDown = false;
    bool m_bResized = false;
    float m_fZoom = 1.0f;
    QCursor m_hcurClient;
    QCursor m_hcurArrow;

    QSize m_sizeTotal;
    QSize m_sizePage;
    QSize m_sizeLine;
    bool m_bInScrollBarUpdate = false;

    CDibImage m_image;
};
