// The framework's scrolling view: a scroll area over a document of a total size in device pixels,
// with page and line steps, device scroll positions, and the fitting of the frame window around it.
// A document smaller than the client area stands in its middle.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>

class QMdiSubWindow;

class CScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CScrollView(QWidget* pParent = nullptr);

    // Sizes of the scroll range, its page and line steps.
    void SetScrollSizes(QSize sizeTotal, QSize sizePage, QSize sizeLine);
    QSize GetTotalSize() const { return m_sizeTotal; }
    QSize GetPageSize() const { return m_sizePage; }
    QSize GetLineSize() const { return m_sizeLine; }
    QPoint GetDeviceScrollPosition() const;
    // Clamped to the scroll range.
    void ScrollToDevicePosition(QPoint position);
    // Where the document's top left stands in the client area: 0, or half the room that a document
    // smaller than the client area leaves in that direction.
    QPoint GetContentOffset() const;

    // Shrinks the parent frame where the view's client area (without scroll bars) exceeds the total
    // size; a maximised or minimised frame keeps its size. TRUE when the frame's size changed.
    bool ResizeParentToFit();
    // Sizes the parent document window so that its client area shows the whole total size, larger or
    // smaller, as far as its MDI area holds it: from where the window stands, or, with bMoveInside,
    // anywhere in the area, the window moving back where it would reach past it. Outside an MDI area,
    // or maximised or minimised, this only shrinks as ResizeParentToFit does.
    void ResizeParentToShow(bool bMoveInside = false);
    // The frame window the view lives in: its QMdiSubWindow, else its top-level window.
    QWidget* GetParentFrame() const;

protected:
    QMdiSubWindow* GetMdiChild() const;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    // The client size wanted for the total size inside a client area of at most whole; a dimension
    // that cannot show all of it leaves room for the other's scroll bar.
    QSize WantedClientSize(QSize whole) const;

    QSize m_sizeTotal;
    QSize m_sizePage;
    QSize m_sizeLine;
    bool m_bInScrollBarUpdate = false;
};
