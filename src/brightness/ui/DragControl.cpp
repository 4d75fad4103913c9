#include "brightness/ui/DragControl.h"

#include <QMouseEvent>

#include <algorithm>

CDragControl::CDragControl(QWidget* pParent, unsigned nID, const char* pszClassName)
    : QWidget(pParent), m_nID(nID) {
    setProperty("controlId", nID);
    setObjectName(pszClassName);
}

void CDragControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // The press starts a drag only on a handle or the thumb; the window system then keeps the
    // pointer here.
    const QPoint p = e->position().toPoint();
    OnLButtonDown(CPoint{p.x(), p.y()});
}

void CDragControl::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (OnMouseMove(CPoint{p.x(), p.y()})) {
        m_bMovedUnpainted = true;
        update();
    }
}

void CDragControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    if (OnLButtonUp()) {
        // What the dialog applies is what the control shows: a move not painted yet is painted first.
        if (m_bMovedUnpainted)
            repaint();
        Notify(BCN_RELEASED);
    }
}

QPen CosmeticPen(const QColor& colour, qreal dpr) {
    // A cosmetic pen's width counts device pixels.
    QPen pen(colour, std::max(1, qRound(dpr)));
    pen.setCosmetic(true);
    return pen;
}
