// The image view: a scrolling view of a document's display buffer at a zoom factor. Zooms by clicking
// while zoom mode is on, by Ctrl+wheel at the pointer and by the View menu's zoom commands; fits its
// frame window to the image; reports the zoom text and each finished drawing pass to the main frame;
// and carries Copy, Print and Print Preview.
#pragma once

#include "display/Zoom.h"
#include "display/ui/DibImage.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/ScrollView.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <map>

class CKeldanDoc;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;

class CKeldanView : public CScrollView, public CCmdTarget {
    Q_OBJECT
public:
    CKeldanView(CKeldanDoc* pDoc, QWidget* pParent = nullptr);
    ~CKeldanView() override;

    CKeldanDoc* GetDocument() const { return m_pDocument; }

    // Called once after the view is inside its frame window and shown, before it is first activated.
    // A new document window is sized to show the whole image where its workspace has room.
    void OnInitialUpdate();
    // The document changed: 0 = the display mapping, non-zero = another image was read into it.
    void OnUpdate(long lHint);
    // The view's frame window became active (or inactive).
    void OnActivateView(bool bActivate);
    // WMU_ZOOM from the main frame's Zoom command.
    void SetZoomMode(bool bZoomOn);
    // WMU_REALIZE: realise the document's palette, in the foreground when pForegroundView is this view.
    void OnRealize(QWidget* pForegroundView);
    // Copy 57634 (enabled exactly while the document has an image), Print 57607, Print Preview 57608,
    // and the zoom commands Zoom In, Zoom Out, Actual Size and Fit to Window.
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
    // A click's zoom: the factor times the present one, the spot at point (client) moved to the middle.
    virtual void ZoomBy(float factor, QPoint point);
    // The zoom commands' and the wheel's zoom: to fZoom (inside 1/16 to 64, never narrower than the
    // minimum image width), the spot under point (client) staying where it is. FALSE when refused.
    bool ZoomTo(float fZoom, QPoint point);
    // The command line's --zoom and --at: the zoom (or Fit to Window), then the stored line and sample
    // put at the middle of the window as far as the scroll range allows.
    void ApplyPlacement(const CViewPlacement& placement);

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
    // The picture drawn from the display buffer (made anew as the document changes).
    // Its rows stand as the buffer keeps them: bottom line first when IsImageBottomUp.
    const QImage& GetImage() const { return m_image.Image(); }
    bool IsImageBottomUp() const { return m_image.IsBottomUp(); }

    // The measuring tools' drag: with zoom mode off a left drag over the picture draws a line (Profile)
    // or a box (Statistics) and reports it; a click without a drag reports its pixel (Spectrum).
    enum EDragShape { DRAG_NONE, DRAG_LINE, DRAG_BOX };
    void SetDragShape(EDragShape shape);
    EDragShape GetDragShape() const { return m_eDragShape; }
    // The measured line or box kept drawn over the picture (shown rows and columns, 0-based, both
    // ends included); DRAG_NONE clears it.
    void SetMark(EDragShape shape, QPoint from = {}, QPoint to = {});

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
    // A left click (no drag) with zoom mode off on the picture's pixel at 0-based row and column.
    void pixelClicked(CKeldanView* pView, int row, int column);
    // A finished drag of the measuring tools from one pixel to another (0-based rows and columns).
    void dragFinished(CKeldanView* pView, int shape, int row0, int column0, int row1, int column1);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The image size scaled by the zoom factor, truncated.
    QSize ScaledImageSize() const;
    // The picture's pixel (column, row) under a point of the client area, or (-1, -1).
    QPoint PixelAt(QPoint client) const;
    int ImageWidth() const;
    // As a zoom leaves fZoom: the frame window's size there, given back when the zoom returns to it.
    void RememberFrameSize(float fZoom);
    void RestoreFrameSize();
    void OnFitToWindow();
    // The room the workspace gives this view's client area when its window fills it.
    QSize WorkspaceClientSize() const;

    CKeldanDoc* m_pDocument;
    bool m_bZoomOn = false;
    bool m_bButtonDown = false;
    bool m_bResized = false;
    float m_fZoom = 1.0f;
    QCursor m_hcurClient;
    QCursor m_hcurArrow;
    bool m_bPanning = false;  // a button is down that drags the picture along
    bool m_bPanMoved = false; // and it has moved far enough to be a drag
    Qt::MouseButton m_panButton = Qt::NoButton;
    QPoint m_panStart;                   // where the drag began, in the client area
    QPoint m_panScroll;                  // the scroll position then
    int m_nWheelDelta = 0;               // Ctrl+wheel turns not yet a whole step
    std::map<float, QSize> m_frameSizes; // the frame window's size at each zoom it was left at

    CDibImage m_image;

    // The measuring drag: where it began (picture pixel) and where it is now; the kept mark.
    EDragShape m_eDragShape = DRAG_NONE;
    bool m_bDragging = false;
    QPoint m_ptDragFrom{-1, -1}, m_ptDragTo{-1, -1};
    EDragShape m_eMark = DRAG_NONE;
    QPoint m_ptMarkFrom, m_ptMarkTo;
    // The centre of a picture pixel in client coordinates.
    QPointF PixelCentre(QPoint pixel) const;
    void DrawMark(QPainter& painter, EDragShape shape, QPoint from, QPoint to) const;
};
