/*
 * Keeps the scroll bars in step with a document size in device pixels and sizes the surrounding
 * frame window from the same numbers. SetScrollSizes and resizeEvent both lead to
 * UpdateScrollBars, which sets steps and ranges. The scroll position is stored nowhere but in the
 * bars, so reading and moving it goes through their values. Frame fitting measures the client area
 * with maximumViewportSize, as if no bars were shown; WantedClientSize turns that into a target,
 * and the two resize methods carry the difference over to the frame.
 */
#include "platform/ui/ScrollView.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

CScrollView::CScrollView(QWidget* pParent) : QAbstractScrollArea(pParent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CScrollView::SetScrollSizes(QSize sizeTotal, QSize sizePage, QSize sizeLine) {
    m_sizeTotal = sizeTotal;
    m_sizePage = sizePage;
    m_sizeLine = sizeLine;
    UpdateScrollBars();
}

void CScrollView::UpdateScrollBars() {
    // Setting a range can show or hide a bar, which resizes the viewport and leads through
    // resizeEvent back here; the flag makes that nested call return at once.
    if (m_bInScrollBarUpdate)
        return;
    m_bInScrollBarUpdate = true;
    QSize view = viewport()->size();
    QSize whole = maximumViewportSize();
    // No scroll bar is needed when the whole document fits the area without them.
    if (m_sizeTotal.width() <= whole.width() && m_sizeTotal.height() <= whole.height())
        view = whole;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A default QSize holds -1 in both directions, so the steps are raised to at least 1.
    h->setPageStep(std::max(m_sizePage.width(), 1));
    h->setSingleStep(std::max(m_sizeLine.width(), 1));
    v->setPageStep(std::max(m_sizePage.height(), 1));
    v->setSingleStep(std::max(m_sizeLine.height(), 1));
    // A document 1000 wide in a view 800 wide gives the range 0 to 200; one that fits gives 0 to
    // 0, at which an as-needed bar hides.
    h->setRange(0, std::max(0, m_sizeTotal.width() - view.width()));
    v->setRange(0, std::max(0, m_sizeTotal.height() - view.height()));
    m_bInScrollBarUpdate = false;
}

QPoint CScrollView::GetDeviceScrollPosition() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CScrollView::ScrollToDevicePosition(QPoint position) {
    // The scroll bars clamp to their range.
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

QPoint CScrollView::GetContentOffset() const {
    // This takes the real viewport, bars deducted: 800 of room for a document 600 wide gives 100,
    // and a wider document gives a negative half that is raised to 0.
    const QSize client = viewport()->size();
    return QPoint(std::max(0, (client.width() - m_sizeTotal.width()) / 2),
                  std::max(0, (client.height() - m_sizeTotal.height()) / 2));
}

void CScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CScrollView::scrollContentsBy(int, int) {
    // Nothing is shifted by the deltas; the whole viewport is repainted, so painting has to start
    // from the current scroll position.
    viewport()->update();
}

QMdiSubWindow* CScrollView::GetMdiChild() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // The cast is tried before the window test, so a subwindow that is itself a window is
        // still found, while the walk never goes on to the owner of a top-level window.
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            return child;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QWidget* CScrollView::GetParentFrame() const {
    if (QMdiSubWindow* child = GetMdiChild())
        return child;
    // For a view without a parent, window() is the view itself.
    return const_cast<CScrollView*>(this)->window();
}

QSize CScrollView::WantedClientSize(QSize whole) const {
    QSize want(std::min(whole.width(), m_sizeTotal.width()), std::min(whole.height(), m_sizeTotal.height()));
    // A dimension that stays smaller than the document keeps its scroll bar; leave room for it.
    const int barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A document of 400 x 2000 in 800 x 600 first wants 400 x 600; the height falls short, so the
    // width grows by the vertical bar's extent, but not past 800.
    if (want.height() < m_sizeTotal.height() && want.width() < whole.width())
        want.setWidth(std::min(whole.width(), want.width() + barW));
    if (want.width() < m_sizeTotal.width() && want.height() < whole.height())
        want.setHeight(std::min(whole.height(), want.height() + barW));
    return want;
}

bool CScrollView::ResizeParentToFit() {
    QWidget* frame = GetParentFrame();
    if (!frame || m_sizeTotal.isEmpty())
        return false;
    // A maximised (or minimised) frame keeps the size its state gives it.
    if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return false;
    const QSize whole = maximumViewportSize(); // the client area as if no scroll bars were shown
    // The wanted size never exceeds whole, so delta is zero or negative and the frame can only
    // shrink: 500 x 400 wanted in 800 x 600 takes 300 and 200 off the frame.
    const QSize delta = WantedClientSize(whole) - whole;
    if (delta.isNull())
        return false;
    const QSize before = frame->size();
    frame->resize(before + delta);
    // The frame's minimum size may hold back part or all of the change, so the answer comes from
    // the size it really took.
    return frame->size() != before;
}

void CScrollView::ResizeParentToShow(bool bMoveInside) {
    QMdiSubWindow* child = GetMdiChild();
    QMdiArea* area = child ? child->mdiArea() : nullptr;
    if (!area || m_sizeTotal.isEmpty() ||
        (child->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        ResizeParentToFit();
        return;
    }
    // The room from where the window stands to the area's far corner, or the whole area when the
    // window may move.
    const QPoint pos = child->pos();
    const QSize area_size = area->viewport()->size();
    const QSize room =
        bMoveInside ? area_size : area_size - QSize(std::max(pos.x(), 0), std::max(pos.y(), 0));
    // What the window adds around the client area: title bar, borders.
    const QSize decoration = child->size() - maximumViewportSize();
    // Where the decoration alone fills the room the difference is zero or negative; the client
    // size is kept at 1 or more.
    const QSize most = (room - decoration).expandedTo(QSize(1, 1));
    const QSize minimum = child->minimumSizeHint();
    // The minimum is applied last, so it wins over the room and the window may then reach past the
    // area.
    const QSize size = (WantedClientSize(most) + decoration).boundedTo(room).expandedTo(minimum);
    QPoint to = pos;
    if (bMoveInside) {
        // In an area 1000 wide, a window 400 wide at 700 moves back to 600. For a window wider
        // than the area the limit is negative and the outer max puts its left edge at 0.
        to.setX(std::max(0, std::min(pos.x(), area_size.width() - size.width())));
        to.setY(std::max(0, std::min(pos.y(), area_size.height() - size.height())));
    }
    child->setGeometry(QRect(to, size));
}
