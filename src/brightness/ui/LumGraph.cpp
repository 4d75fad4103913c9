#include "brightness/ui/LumGraph.h"

#include <QPainter>

#include <cmath>
#include <cstdio>

CPoint CLumGraph::s_ptPrevious0;
CPoint CLumGraph::s_ptPrevious1;

namespace {

const QColor kGrey(192, 192, 192);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// Logical rectangle (left, top, right, bottom) as the window system fills it: right and bottom outside.
QRectF Box(int left, int top, int right, int bottom) {
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace

CLumGraph::CLumGraph(QWidget* pParent, unsigned nID) : CDragControl(pParent, nID, kClassName) {}

CLogicalMapping CLumGraph::Mapping() const {
    return {CTransferLine::kLogicalSize, CTransferLine::kLogicalSize, width(), height()};
}

void CLumGraph::SetBrightnessContrast(float brightness, float contrast, bool bNegative) {
    m_line.SetBrightnessContrast(brightness, contrast, bNegative);
    update();
}

void CLumGraph::SetEnds(int low, int high) {
    m_line.SetEnds(low, high);
    update();
    Notify(BCN_CHANGED);
}

void CLumGraph::SetCurve(const TransferTable* pTable) {
    std::optional<TransferTable> curve;
    if (pTable)
        curve = *pTable;
    if (curve == m_curve)
        return;
    m_curve = curve;
    update();
}

EHandle CLumGraph::HitTest(QPoint point) const {
    return m_line.HitTest(CPoint{point.x(), point.y()});
}

void CLumGraph::paintEvent(QPaintEvent*) {
    const CLogicalMapping map = Mapping();
    m_line.BeginPaint(map);
    MarkPainted();
    const CPoint p0 = m_line.GetP0(), p1 = m_line.GetP1();
    constexpr int o = CTransferLine::kOrigin;

    QPainter painter(this);
    painter.setWindow(0, 0, CTransferLine::kLogicalSize, CTransferLine::kLogicalSize);
    const qreal dpr = devicePixelRatioF();

    // Cover the old handle frames, which may stick out of the chart.
    for (CPoint prev : {s_ptPrevious0, s_ptPrevious1})
        painter.fillRect(Box(prev.x, prev.y, prev.x + 11, prev.y + 11), kGrey);
    s_ptPrevious0 = p0;
    s_ptPrevious1 = p1;

    painter.setPen(CosmeticPen(Qt::black, dpr));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(o, o, 255, 255));

    if (m_line.GetShowGrid()) {
        painter.setPen(CosmeticPen(kGrey, dpr));
        for (int g : {63, 127, 191}) {
            painter.drawLine(QLineF(o, o + g, 260, o + g));
            painter.drawLine(QLineF(o + g, o, o + g, 260));
        }
    }

    const uint32_t* histogram = m_line.GetHistogram();
    if (histogram && m_line.GetShowHistogram()) {
        const uint32_t scale = CTransferLine::HistogramScale(histogram);
        if (scale > 0) {
            // Each bar fills its bin's whole unit of width, from the bar's top to the bottom line,
            // as a one-pixel line does at one pixel per unit: neighbouring bars meet at every
            // scale, where lines of a pixel would leave gaps between them.
            for (int i = 0; i < 256; ++i)
                if (histogram[i] != 0) {
                    const int h = CTransferLine::BarHeight(histogram[i], scale, m_line.GetLogCounts());
                    painter.fillRect(QRectF(o + i, 260 - h, 1, h + 1), kGreen);
                }
        }
    }

    // Handle frames: P0 blue and P1 red, swapped for a negative.
    const bool negative = m_line.GetNegative();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(CosmeticPen(negative ? kRed : kBlue, dpr));
    painter.drawRect(QRectF(p0.x + 1, p0.y + 1, 8, 8));
    painter.setPen(CosmeticPen(negative ? kBlue : kRed, dpr));
    painter.drawRect(QRectF(p1.x + 1, p1.y + 1, 8, 8));

    painter.setPen(CosmeticPen(Qt::black, dpr));
    if (m_curve) {
        // DN i at display level table[i], from the first entry to the last.
        QPolygonF polyline;
        for (int i = 0; i < 256; ++i)
            polyline << QPointF(o + i, o + 255 - (*m_curve)[static_cast<size_t>(i)]);
        painter.drawPolyline(polyline);
    } else {
        painter.drawLine(QLineF(p0.x + o, p0.y + o, p1.x + o, p1.y + o));
    }

    if (m_line.GetShowDN()) {
        // The texts in window pixels, in a font whose character cell is 16 logical units high,
        // in the default colours.
        painter.resetTransform();
        painter.setViewTransformEnabled(false);
        const int cell = std::max(1, RoundMulDiv(16, height(), CTransferLine::kLogicalSize));
        QFont font = this->font();
        font.setStyleHint(QFont::SansSerif);
        font.setWeight(QFont::Normal);
        font.setPixelSize(cell);
        while (font.pixelSize() > 1 && QFontMetrics(font).height() > cell)
            font.setPixelSize(font.pixelSize() - 1);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics fm(font);
        const int lineHeight = fm.boundingRect(QStringLiteral("DN High = 65535")).height();
        const CPoint at = map.LPtoDP(CPoint{15, 15});
        painter.drawText(at.x, at.y + fm.ascent(), QString::fromStdString(m_line.HighText()));
        painter.drawText(at.x, at.y + lineHeight + fm.ascent(), QString::fromStdString(m_line.LowText()));
        // The axis in the values the levels stand for (physical where the label scales): the two
        // ends and the middle, along the bottom of the chart.
        if (const auto& values = m_line.GetValueScale()) {
            auto text = [&](int level) {
                char t[40];
                if (values->bInteger)
                    std::snprintf(t, sizeof t, "%.0f", std::round(values->Value(level)));
                else
                    std::snprintf(t, sizeof t, "%.4g", values->Value(level));
                return QString::fromLatin1(t);
            };
            const int y = map.LPtoDP(CPoint{0, 258}).y - fm.descent();
            const QString lo = text(0), mid = text(128), hi = text(255);
            const int left = map.LPtoDP(CPoint{o + 2, 0}).x, right = map.LPtoDP(CPoint{o + 253, 0}).x,
                      centre = map.LPtoDP(CPoint{o + 128, 0}).x;
            painter.drawText(left, y, lo);
            painter.drawText(centre - fm.horizontalAdvance(mid) / 2, y, mid);
            painter.drawText(right - fm.horizontalAdvance(hi), y, hi);
        }
    }
    painter.end();

    if (m_line.EndPaint(map))
        Notify(BCN_CHANGED);
}
