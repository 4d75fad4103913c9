#include "brightness/ui/ExpandButton.h"

#include <QPainter>
#include <QPolygonF>

namespace {

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

// A button face with a black border: raised (white light top-left, grey shadow bottom-right) or
// pressed (grey shadow top-left, the arrow one pixel lower right), and a black arrowhead.
QPixmap DrawFace(QSize size, bool bRight, bool bPressed) {
    QPixmap pixmap(size);
    pixmap.fill(kFace);
    QPainter p(&pixmap);
    const int w = size.width(), h = size.height();
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    if (bPressed) {
        p.setPen(kShadow);
        p.drawLine(1, 1, w - 2, 1);
        p.drawLine(1, 1, 1, h - 2);
    } else {
        p.setPen(Qt::white);
        p.drawLine(1, 1, w - 3, 1);
        p.drawLine(1, 1, 1, h - 3);
        p.setPen(kShadow);
        p.drawLine(1, h - 2, w - 2, h - 2);
        p.drawLine(w - 2, 1, w - 2, h - 2);
        p.drawLine(2, h - 3, w - 3, h - 3);
        p.drawLine(w - 3, 2, w - 3, h - 3);
    }
    const double shift = bPressed ? 1.0 : 0.0;
    const double cx = w / 2.0 + shift, cy = h / 2.0 + shift;
    const double half = std::max(2.0, std::min(w * 0.36, h * 0.2)); // half the arrowhead's height
    const double depth = std::max(2.0, w * 0.45);                   // its width
    QPolygonF arrow;
    if (bRight)
        arrow << QPointF(cx - depth / 2, cy - half) << QPointF(cx + depth / 2, cy)
              << QPointF(cx - depth / 2, cy + half);
    else
        arrow << QPointF(cx + depth / 2, cy - half) << QPointF(cx - depth / 2, cy)
              << QPointF(cx + depth / 2, cy + half);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    return pixmap;
}

} // namespace

QPixmap LoadExpandBitmap(const QString& name, QSize size) {
    if (name == QLatin1String("EXPANDTU"))
        return DrawFace(size, true, false);
    if (name == QLatin1String("EXPANDTD"))
        return DrawFace(size, true, true);
    if (name == QLatin1String("EXPANDFU"))
        return DrawFace(size, false, false);
    if (name == QLatin1String("EXPANDFD"))
        return DrawFace(size, false, true);
    return QPixmap();
}

CExpandButton::CExpandButton(QWidget* pParent, unsigned nID) : QAbstractButton(pParent) {
    setProperty("controlId", nID);
    setFocusPolicy(Qt::TabFocus);
}

void CExpandButton::LoadBitmaps() {
    m_strUp = text() + 'U';
    m_strDown = text() + 'D';
    update();
}

void CExpandButton::paintEvent(QPaintEvent*) {
    // Drawn at the button's own size, so the face keeps one-pixel borders at any font size.
    QPainter p(this);
    p.drawPixmap(0, 0, LoadExpandBitmap(isDown() ? m_strDown : m_strUp, size()));
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}
