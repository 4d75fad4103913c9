/*
 * Draws the slider in the fixed logical units of its level object, which the painter's window
 * scales to the widget. Each paint is bracketed by that object's BeginPaint and EndPaint: the
 * first gives the area to erase, the second decides whether the dialog is notified.
 */
#include "brightness/ui/Slider.h"

#include <QPainter>

namespace {

const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

} // namespace

CSlider::CSlider(QWidget* pParent, unsigned nID) : CDragControl(pParent, nID, kClassName) {}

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
    MarkPainted();
    const int pos = m_level.GetPosition();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setWindow(0, 0, CSliderLevel::kLogicalWidth, CSliderLevel::kLogicalHeight);
    const qreal dpr = devicePixelRatioF();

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
        // The ticks stand 25 units apart, at the quarters of the track, and leave the columns 10
        // to 30 free for the thumb.
        int y, left, right;
    } ticks[] = {{10, 0, 40}, {35, 4, 36}, {60, 2, 38}, {85, 4, 36}, {110, 0, 40}};
    painter.setPen(CosmeticPen(Qt::black, dpr));
    for (const auto& t : ticks) {
        painter.drawLine(QLineF(t.left, t.y, 10, t.y));
        painter.drawLine(QLineF(30, t.y, t.right, t.y));
    }

    // The thumb with its white centre line.
    painter.setBrush(kDarkGrey);
    // The centre line lies 10 below pos, so a pos of 0 puts it on the top tick at y 10.
    painter.drawRoundedRect(QRectF(10, pos + 5, 20, 10), 1.5, 1.5);
    painter.setPen(CosmeticPen(Qt::white, dpr));
    painter.drawLine(QLineF(10, pos + 10, 30, pos + 10));
    // Ended before the notification, so that the dialog's answer does not run while this painter
    // is active.
    painter.end();

    if (m_level.EndPaint(map))
        Notify(BCN_CHANGED);
}
