#include "brightness/ui/ExpandButton.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace {

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

// A button face with a black border: raised (white light top-left, grey shadow bottom-right) or
// pressed (grey shadow top-left, the arrow one pixel lower right), and a black arrowhead. Drawn in
// device pixels, u of them to a screen pixel, so that it stays crisp on a high-density screen.
QPixmap DrawFace(QSize size, int u, bool bRight, bool bPressed) {
    QPixmap pixmap(size);
    pixmap.fill(kFace);
    QPainter p(&pixmap);
    const int w = size.width(), h = size.height();
    p.fillRect(0, 0, w, u, Qt::black);
    p.fillRect(0, h - u, w, u, Qt::black);
    p.fillRect(0, 0, u, h, Qt::black);
    p.fillRect(w - u, 0, u, h, Qt::black);
    if (bPressed) {
        p.fillRect(u, u, w - 2 * u, u, kShadow);
        p.fillRect(u, u, u, h - 2 * u, kShadow);
    } else {
        p.fillRect(u, u, w - 3 * u, u, Qt::white);
        p.fillRect(u, u, u, h - 3 * u, Qt::white);
        p.fillRect(u, h - 2 * u, w - 2 * u, u, kShadow);
        p.fillRect(w - 2 * u, u, u, h - 2 * u, kShadow);
        p.fillRect(2 * u, h - 3 * u, w - 4 * u, u, kShadow);
        p.fillRect(w - 3 * u, 2 * u, u, h - 4 * u, kShadow);
    }
    const double shift = bPressed ? u : 0.0;
    const double cx = w / 2.0 + shift, cy = h / 2.0 + shift;
    const double half = std::max(2.0 * u, std::min(w * 0.36, h * 0.2)); // half the arrowhead's height
    const double depth = std::max(2.0 * u, w * 0.45);                   // its width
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

QPixmap LoadExpandBitmap(const QString& name, QSize size, qreal dpr) {
    const bool bRight = name == QLatin1String("EXPANDTU") || name == QLatin1String("EXPANDTD");
    const bool bLeft = name == QLatin1String("EXPANDFU") || name == QLatin1String("EXPANDFD");
    if (!bRight && !bLeft)
        return QPixmap();
    const bool bPressed = name.endsWith(QLatin1Char('D'));
    QPixmap pixmap = DrawFace((QSizeF(size) * dpr).toSize(), std::max(1, qRound(dpr)), bRight, bPressed);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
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
    p.drawPixmap(0, 0, LoadExpandBitmap(isDown() ? m_strDown : m_strUp, size(), devicePixelRatioF()));
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}
