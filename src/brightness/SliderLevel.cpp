#include "brightness/SliderLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void CSliderLevel::SetLevel(float level) {
    m_nPosition = static_cast<int16_t>(std::trunc(100.5 - static_cast<double>(level)));
    m_thumb = CPoint{};
    m_nEnd = 0;
    m_bMoved = false;
}

bool CSliderLevel::OnLButtonDown(CPoint point) {
    // A thumb that is not placed yet (no paint since the last change) cannot be grabbed.
    if (ThumbSet() && std::abs(point.x - m_thumb.x) < 20 && std::abs(point.y - m_thumb.y) < 20)
        m_bCaptured = true;
    return m_bCaptured;
}

bool CSliderLevel::OnMouseMove(CPoint point) {
    if (!m_bCaptured)
        return false;
    m_thumb.y = std::clamp(point.y, std::min(m_nTop, m_nBottom), std::max(m_nTop, m_nBottom));
    m_nEnd = m_thumb.y == m_nTop ? -1 : m_thumb.y == m_nBottom ? 1 : 0;
    m_bMoved = true;
    return true;
}

bool CSliderLevel::OnLButtonUp() {
    if (!m_bCaptured)
        return false;
    m_bCaptured = false;
    return true;
}

std::optional<CRect> CSliderLevel::BeginPaint(const CLogicalMapping& map) {
    // Only a thumb the user moved stands for the position; a repaint leaves the position alone.
    m_bDerived = ThumbSet() && m_bMoved;
    m_bMoved = false;
    if (m_bDerived) {
        int position = map.DPtoLP(m_thumb).y - kTrackTop;
        // A thumb dragged to a track end stands for that end: converting its pixel back could miss
        // the end by a unit when the control has fewer pixels than logical units.
        if (m_nEnd < 0)
            position = 0;
        else if (m_nEnd > 0)
            position = kTrackBottom - kTrackTop;
        m_nPosition = static_cast<int16_t>(position);
    }
    // The part of the old thumb that the new one leaves uncovered, one unit taller at both ends.
    CRect old = ThumbRect(m_nDrawn), now = ThumbRect(m_nPosition);
    std::optional<CRect> erase;
    if (now.top >= old.bottom || now.bottom <= old.top)
        erase = old;
    else if (now.top > old.top)
        erase = CRect{old.left, old.top, old.right, now.top};
    else if (now.bottom < old.bottom)
        erase = CRect{old.left, now.bottom, old.right, old.bottom};
    if (erase) {
        --erase->top;
        ++erase->bottom;
    }
    m_nDrawn = m_nPosition;
    return erase;
}

bool CSliderLevel::EndPaint(const CLogicalMapping& map) {
    if (!ThumbSet()) {
        m_thumb = map.LPtoDP(CPoint{20, m_nPosition + 10});
        m_nTop = map.LPtoDP(CPoint{20, kTrackTop}).y;
        m_nBottom = map.LPtoDP(CPoint{20, kTrackBottom}).y;
        return false;
    }
    return m_bDerived;
}
