// The level arithmetic of the slider control: a position 0 ... 100 from the top of a track that runs
// from logical y = 10 (level 100) to y = 110 (level 0) in a 40 x 120 logical space, the thumb in window
// pixels and the drag rules. CSlider owns one and paints it; everything here runs without a window.
#pragma once

#include "brightness/LogicalMapping.h"
#include "platform/Types.h"

#include <cstdint>
#include <optional>

class CSliderLevel {
public:
    static constexpr int kLogicalWidth = 40;
    static constexpr int kLogicalHeight = 120;
    static constexpr int kTrackTop = 10;
    static constexpr int kTrackBottom = 110;

    float GetLevel() const { return static_cast<float>(100 - m_nPosition); }
    // position = trunc(100.5 - level); clears the thumb.
    void SetLevel(float level);

    // Mouse, in window pixels. Press answers TRUE when it grabs the thumb (the window takes the
    // capture); Move answers TRUE when the thumb moved (redraw); Release answers TRUE when a drag
    // ended (notify BCN_RELEASED).
    bool OnLButtonDown(CPoint point);
    bool OnMouseMove(CPoint point);
    bool OnLButtonUp();
    bool IsCaptured() const { return m_bCaptured; }

    // Painting, around the drawing: BeginPaint re-derives the position from the thumb when the user
    // moved it since the last paint, and answers the logical rectangle to erase of the old thumb, if
    // any; EndPaint sets a thumb that is not set and answers FALSE, answers TRUE after a
    // re-derivation (notify BCN_CHANGED), and FALSE otherwise.
    std::optional<CRect> BeginPaint(const CLogicalMapping& map);
    bool EndPaint(const CLogicalMapping& map);
    // The thumb's logical rectangle at a position.
    static CRect ThumbRect(int position) { return {10, position + 5, 30, position + 15}; }

    int GetPosition() const { return m_nPosition; }
    int GetDrawnPosition() const { return m_nDrawn; }
    CPoint GetThumb() const { return m_thumb; }
    bool ThumbSet() const { return m_thumb.x != 0 || m_thumb.y != 0; }
    int GetTopLimit() const { return m_nTop; }
    int GetBottomLimit() const { return m_nBottom; }

private:
    int16_t m_nPosition = 50;
    int16_t m_nDrawn = 50;
    CPoint m_thumb; // window pixels; (0, 0) = not set
    int m_nTop = 0, m_nBottom = 0;
    bool m_bCaptured = false;
    int m_nEnd = 0;          // -1 / +1: the thumb was dragged to the top / bottom end of the track
    bool m_bMoved = false;   // a drag moved the thumb since the last paint
    bool m_bDerived = false; // this paint took the position from the thumb
};
