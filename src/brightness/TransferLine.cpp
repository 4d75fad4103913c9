/*
 * Keeps a straight transfer line on a 255 x 255 chart, x being the DN and y the display level
 * counted downwards from 255, and converts between its two end points, a brightness/contrast pair
 * and two draggable handles in window pixels. Setting values or ends places the points and clears
 * the handles, which the next EndPaint places again from the points. A drag runs the other way:
 * mouse moves shift the handles, BeginPaint turns the moved ones into points, and EndPaint
 * recomputes brightness and contrast. The two paint calls must therefore bracket the drawing in
 * that order.
 */
#include "brightness/TransferLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265359;

int16_t To16(int v) {
    return static_cast<int16_t>(v);
}

} // namespace

// The area under the line, everything right of P1 counted up to the chart's top, out of 255 * 255
// = 65025. The formula relies on P0 lying on the left or bottom edge and P1 on the top or right
// edge. From (0, 255) to (255, 0) it gives 65025 - 65025 + trunc(32512.5) = 32512, about 50 %.
int32_t CTransferLine::Area() const {
    int32_t a = static_cast<int32_t>(m_y0) * static_cast<int32_t>(m_x1);
    int32_t b = static_cast<int32_t>(m_x1 - m_x0) * static_cast<int32_t>(m_y0 - m_y1);
    return 65025 - a + static_cast<int32_t>(std::trunc(static_cast<double>(b) * 0.5));
}

// Follows the slope from P0 to the first edge it meets, top or right, and puts P1 there.
void CTransferLine::FitEndPoint(double slope) {
    if (slope == 0.0) {
        m_x1 = 255;
        m_y1 = m_y0;
        return;
    }
    // Capping at 255 before the cast keeps a very flat or very steep slope from overflowing int.
    double dx = std::min(static_cast<double>(m_y0) / slope, 255.0);
    double dy = std::min(static_cast<double>(255 - m_x0) * slope, 255.0);
    m_x1 = To16(std::min(m_x0 + static_cast<int>(std::trunc(0.5 + dx)), 255));
    m_y1 = To16(std::max(m_y0 - static_cast<int>(std::trunc(0.5 + dy)), 0));
}

void CTransferLine::SetBrightnessContrast(float brightness, float contrast, bool bNegative) {
    m_fBrightness = brightness;
    m_fContrast = contrast;
    // Contrast 50 is 45 degrees, slope 1. At 100 half of kPi lies just past the right angle, where
    // tan would come out hugely negative, so a steep positive slope stands in.
    double slope = contrast == 100.0f ? 1e50 : std::tan(static_cast<double>(contrast) * 0.005 * kPi);
    FitEndPoint(slope);
    int32_t target = static_cast<int32_t>(std::trunc(static_cast<double>(brightness) * 0.01 * 65025.0 + 0.5));
    int32_t diff = target - Area();
    m_bNegative = bNegative ? 1 : 0;
    // For 50/50 from (0, 255) the target is 32513 and the area 32512, so diff is 1. One step up
    // gives P0 (0, 254), P1 (254, 0) and area 32767; diff becomes -254, and the walk goes back to
    // the first position.
    if (diff != 0) {
        const int sign = diff > 0 ? 1 : -1;
        int32_t previous = diff;
        int16_t saved[4] = {m_x0, m_y0, m_x1, m_y1};
        bool stepped = false;
        // P0 walks along its two edges until the area passes the target. The walk stops at the end
        // of its path too, so a target outside 0 ... 100 cannot keep it going.
        do {
            if (sign > 0 ? (m_x0 <= 0 && m_y0 <= 0) : (m_x0 >= 255 && m_y0 >= 255))
                break;
            saved[0] = m_x0, saved[1] = m_y0, saved[2] = m_x1, saved[3] = m_y1;
            // More area takes P0 left along the bottom edge and then up the left edge; less area
            // takes the same path backwards.
            if (sign > 0) {
                if (m_x0 > 0)
                    --m_x0;
                else
                    --m_y0;
            } else {
                if (m_y0 < 255)
                    ++m_y0;
                else
                    ++m_x0;
            }
            FitEndPoint(slope);
            stepped = true;
            previous = diff;
            diff = target - Area();
        } while (sign > 0 ? diff > 0 : diff < 0);
        // The position before the last step was closer: go back to it (a tie keeps the new one).
        if (stepped && std::abs(previous) < std::abs(diff)) {
            m_x0 = saved[0], m_y0 = saved[1], m_x1 = saved[2], m_y1 = saved[3];
        }
    }
    ClearHandles();
}

// P0 goes to the bottom edge and P1 to the top, so low maps to 0 and high to 255. Brightness and
// contrast then follow from the points.
void CTransferLine::SetEnds(int low, int high) {
    m_x0 = To16(low);
    m_y0 = 255;
    m_x1 = To16(high);
    m_y1 = 0;
    ClearHandles();
    ComputeValues();
}

void CTransferLine::ComputeValues() {
    m_fBrightness = static_cast<float>(static_cast<double>(Area()) * (1.0 / 65025.0) * 100.0);
    // Both ends may coincide, where atan2(0, 0) would report contrast 0 instead of the steepest.
    if (m_x0 == m_x1)
        m_fContrast = 100.0f;
    else
        m_fContrast = static_cast<float>(
            std::atan2(static_cast<double>(m_y0 - m_y1), static_cast<double>(m_x1 - m_x0)) * (1.0 / kPi) *
            200.0);
}

uint8_t CTransferLine::TransferValue(int dn) const {
    if (dn > m_x1)
        return 255;
    if (dn < m_x0)
        return 0;
    // Answered before the division below, which would be by zero when x0 equals x1.
    if (dn == m_x0)
        return static_cast<uint8_t>(255 - m_y0);
    // With ends 50 and 200, DN 125 gives q = 0.5 and trunc(127.5 + 0.5) = 128.
    double q = static_cast<double>(dn - m_x0) / static_cast<double>(m_x1 - m_x0);
    return static_cast<uint8_t>(255 - m_y0 + static_cast<int>(std::trunc(q * (m_y0 - m_y1) + 0.5)));
}

EHandle CTransferLine::HitTest(CPoint point) const {
    // A handle that is not placed yet (no paint since the last change) cannot be hit.
    auto near = [&](CPoint h) {
        return IsSet(h) && std::abs(point.x - h.x) < 6 && std::abs(point.y - h.y) < 6;
    };
    // Handle 0 wins where the two overlap.
    if (near(m_handle0))
        return HANDLE_0;
    if (near(m_handle1))
        return HANDLE_1;
    return HANDLE_NONE;
}

bool CTransferLine::OnLButtonDown(CPoint point) {
    m_dragTarget = HitTest(point);
    if (m_dragTarget != HANDLE_NONE)
        m_bCaptured = true;
    return m_bCaptured;
}

bool CTransferLine::OnMouseMove(CPoint point) {
    if (!m_bCaptured || m_dragTarget == HANDLE_NONE)
        return false;
    const CPoint before0 = m_handle0, before1 = m_handle1;
    const CRect& r = m_rectDrag;
    const int x = point.x, y = point.y;
    if (m_dragTarget == HANDLE_0) {
        // The handle goes to the nearer of its two edges, a tie taking the bottom one. Pushing the
        // other handle along keeps the line from sloping backwards, and the pushed handle stays on
        // its own edge.
        if (std::abs(x - r.left) < std::abs(y - r.bottom)) {
            // Left edge; handle1 may not lie below it.
            CPoint p{r.left, std::clamp(y, std::min(r.top, r.bottom), std::max(r.top, r.bottom))};
            if (m_handle1.y > p.y)
                m_handle1.y = p.y;
            m_handle0 = p;
        } else {
            // Bottom edge; handle1 may not lie left of it.
            CPoint p{std::clamp(x, std::min(r.left, r.right), std::max(r.left, r.right)), r.bottom};
            if (m_handle1.x < p.x)
                m_handle1.x = p.x;
            m_handle0 = p;
        }
    } else {
        if (std::abs(y - r.top) > std::abs(x - r.right)) {
            // Right edge; handle0 may not lie above it.
            CPoint p{r.right, std::clamp(y, std::min(r.top, r.bottom), std::max(r.top, r.bottom))};
            if (m_handle0.y < p.y)
                m_handle0.y = p.y;
            m_handle1 = p;
        } else {
            // Top edge; handle0 may not lie right of it.
            CPoint p{std::clamp(x, std::min(r.left, r.right), std::max(r.left, r.right)), r.top};
            if (m_handle0.x > p.x)
                m_handle0.x = p.x;
            m_handle1 = p;
        }
    }
    // A pushed handle counts as moved too, so its end point is derived again at the next paint.
    m_bMoved0 = m_bMoved0 || m_handle0 != before0;
    m_bMoved1 = m_bMoved1 || m_handle1 != before1;
    return true;
}

bool CTransferLine::OnLButtonUp() {
    if (!m_bCaptured)
        return false;
    m_dragTarget = HANDLE_NONE;
    m_bCaptured = false;
    return true;
}

void CTransferLine::BeginPaint(const CLogicalMapping& map) {
    // Only a handle the user moved stands for its end point: converting a handle that was placed
    // from the line back to chart units may miss it by a unit or two, which would move the line at
    // every repaint.
    m_bDerived = HandlesSet() && (m_bMoved0 || m_bMoved1);
    const bool bMoved0 = m_bMoved0, bMoved1 = m_bMoved1;
    m_bMoved0 = m_bMoved1 = false;
    if (!m_bDerived)
        return;
    CPoint p0 = map.DPtoLP(m_handle0), p1 = map.DPtoLP(m_handle1);
    CRect r = map.DPtoLP(m_rectDrag);
    r.left -= kOrigin, r.right -= kOrigin, r.top -= kOrigin, r.bottom -= kOrigin;
    // The drag rectangle went through the same conversion as the handles, so a handle on an edge
    // compares equal to it and gets exactly 0 or 255 despite rounding.
    auto snap = [&](CPoint p) {
        p.x -= kOrigin, p.y -= kOrigin;
        if (p.x == r.left)
            p.x = 0;
        else if (p.x == r.right)
            p.x = 255;
        if (p.y == r.top)
            p.y = 0;
        else if (p.y == r.bottom)
            p.y = 255;
        return p;
    };
    SetPoints(bMoved0 ? snap(p0) : GetP0(), bMoved1 ? snap(p1) : GetP1());
}

bool CTransferLine::EndPaint(const CLogicalMapping& map) {
    if (!HandlesSet()) {
        m_handle0 = map.LPtoDP(CPoint{m_x0 + kOrigin, m_y0 + kOrigin});
        m_handle1 = map.LPtoDP(CPoint{m_x1 + kOrigin, m_y1 + kOrigin});
        m_rectDrag = map.LPtoDP(CRect{kOrigin, kOrigin, 255 + kOrigin, 255 + kOrigin});
        return false;
    }
    if (!m_bDerived)
        return false;
    ComputeValues();
    return true;
}

namespace {
std::string ValueText(const char* caption, const CLevelValues& values, int level) {
    char text[64];
    // Rounding first sends halves away from zero; the format alone would commonly print 2.5 as 2.
    if (values.bInteger)
        std::snprintf(text, sizeof text, "%s%.0f", caption, std::round(values.Value(level)));
    else
        std::snprintf(text, sizeof text, "%s%.6g", caption, values.Value(level));
    std::string out = text;
    if (!values.strUnit.empty())
        out += " " + values.strUnit;
    return out;
}
} // namespace

std::string CTransferLine::HighText() const {
    if (m_values)
        return ValueText("DN High = ", *m_values, m_x1);
    // A level covers 256 values of a 16-bit image, and the high end names the last of them: level
    // 200 gives 201 * 256 - 1 = 51455.
    int m = m_nSampleBits == 16 ? 256 : 1;
    char text[32];
    std::snprintf(text, sizeof text, "DN High = %u",
                  static_cast<unsigned>(static_cast<uint16_t>((m_x1 + 1) * m - 1)));
    return text;
}

std::string CTransferLine::LowText() const {
    if (m_values)
        return ValueText("DN Low  = ", *m_values, m_x0);
    int m = m_nSampleBits == 16 ? 256 : 1;
    char text[32];
    std::snprintf(text, sizeof text, "DN Low  = %u", static_cast<unsigned>(static_cast<uint16_t>(m_x0 * m)));
    return text;
}

uint32_t CTransferLine::HistogramScale(const uint32_t* histogram) {
    if (!histogram)
        return 0;
    // Bins 0 and 255 are left out, so a pile-up at either extreme doesn't flatten the other bars;
    // BarHeight caps theirs at full height.
    return *std::max_element(histogram + 1, histogram + 255);
}

int CTransferLine::BarHeight(uint32_t count, uint32_t scale, bool bLog) {
    float v = std::min(static_cast<float>(count) / static_cast<float>(scale), 1.0f);
    // With scale 999 a count of 99 reaches 170 here, against 25 on the linear scale.
    if (bLog && scale > 0)
        v = std::min(static_cast<float>(std::log1p(double(count)) / std::log1p(double(scale))), 1.0f);
    int h = static_cast<int>(std::trunc(255.0f * v + 0.5f));
    return std::clamp(h, 1, 255);
}

// Leaves the handles alone, so a drag can go on across repaints.
void CTransferLine::SetPoints(CPoint p0, CPoint p1) {
    m_x0 = To16(p0.x), m_y0 = To16(p0.y), m_x1 = To16(p1.x), m_y1 = To16(p1.y);
}
