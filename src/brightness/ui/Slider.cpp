#include "brightness/ui/Slider.h"

#include "brightness/ui/BCNotify.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

QPen CosmeticPen(const QColor& colour) {
    QPen pen(colour, 0);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

CSlider::CSlider(QWidget* pParent, unsigned nID) : QWidget(pParent), m_nID(nID) {
    setProperty("controlId", nID);
    setObjectName(kClassName);
}

CLogicalMapping CSlider::Mapping() const {
    return {CSliderLevel::kLogicalWidth, CSliderLevel::kLogicalHeight, width(), height()};
}

void CSlider::SetLevel(float level) {
    m_level.SetLevel(level);
    update();
}

void CSlider::paintEvent(QPaintEvent*) {
    const CLogicalMapping map = Mapping();
    std::optional<CRect> erase = m_level.BeginPaint(map);
    m_bMovedUnpainted = false;
    const int pos = m_level.GetPosition();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setWindow(0, 0, CSliderLevel::kLogicalWidth, CSliderLevel::kLogicalHeight);

    if (erase)
        painter.fillRect(
            QRectF(erase->left, erase->top, erase->right - erase->left, erase->bottom - erase->top),
            kLightGrey);

    // The track.
    painter.setPen(QPen(kDarkGrey, 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(17, 10, 6, 100), 0.5, 0.5);

    // Tick marks left and right of the track.
    static const struct {
        int y, left, right;
    } ticks[] = {{10, 0, 40}, {35, 4, 36}, {60, 2, 38}, {85, 4, 36}, {110, 0, 40}};
    painter.setPen(CosmeticPen(Qt::black));
    for (const auto& t : ticks) {
        painter.drawLine(QLineF(t.left, t.y, 10, t.y));
        painter.drawLine(QLineF(30, t.y, t.right, t.y));
    }

    // The thumb with its white centre line.
    painter.setBrush(kDarkGrey);
    painter.drawRoundedRect(QRectF(10, pos + 5, 20, 10), 1.5, 1.5);
    painter.setPen(CosmeticPen(Qt::white));
    painter.drawLine(QLineF(10, pos + 10, 30, pos + 10));
    painter.end();

    if (m_level.EndPaint(map))
        NotifyParent(this, m_nID, BCN_CHANGED);
}

void CSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    QPoint p = e->position().toPoint();
    m_level.OnLButtonDown(CPoint{p.x(), p.y()});
}

void CSlider::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    if (m_level.OnMouseMove(CPoint{p.x(), p.y()})) {
        m_bMovedUnpainted = true;
        update();
    }
}

void CSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    if (m_level.OnLButtonUp()) {
        // The level applied is the one the thumb shows.
        if (m_bMovedUnpainted)
            repaint();
        NotifyParent(this, m_nID, BCN_RELEASED);
    }
}
