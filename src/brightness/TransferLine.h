// The transfer line of the luminance graph: the two end points that map DN values (x, 0 ... 255) to
// display levels (255 - y), its brightness (area under the line) and contrast (slope angle), the two
// draggable handles in window pixels and the rules that turn handle drags back into end points.
// CLumGraph owns one and paints it; everything here runs without a window.
#pragma once

#include <optional>
#include <string>

#include "brightness/LogicalMapping.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

enum EHandle : int { HANDLE_NONE = 0, HANDLE_0 = 1, HANDLE_1 = 2 };

// The values behind the display levels of a normalised image.
struct CLevelValues {
    double fLo = 0, fHi = 0;         // valid range of the shown band, as stored
    double fFactor = 1, fOffset = 0; // scaling
    std::string strUnit;
    bool bInteger = false; // stored whole numbers, unscaled: the texts show whole numbers
    double Value(int level) const { return (fLo + level * (fHi - fLo) / 255.0) * fFactor + fOffset; }
};

class CTransferLine {
public:
    // The graph's logical square and where the chart's (0, 0) lies in it.
    static constexpr int kLogicalSize = 266;
    static constexpr int kOrigin = 5;

    // Area between the line (extended flat to the sides) and the bottom of the 255 x 255 square.
    int32_t Area() const;
    // Moves P1 so that the line leaves P0 with this slope (display levels per DN).
    void FitEndPoint(double slope);
    // Moves the end points so that the line has this brightness and contrast (both 0 ... 100) and
    // clears the handles; no values are recomputed.
    void SetBrightnessContrast(float brightness, float contrast, bool bNegative);
    // P0 = (low, 255), P1 = (high, 0); clears the handles and recomputes brightness and contrast.
    void SetEnds(int low, int high);
    // Brightness and contrast from the line as it stands.
    void ComputeValues();
    // Display level of a DN value 0 ... 255.
    uint8_t TransferValue(int dn) const;
    EHandle HitTest(CPoint point) const;

    // Mouse, in window pixels. Press answers TRUE when it starts a drag (the window takes the
    // capture); Move answers TRUE when a handle moved (redraw); Release answers TRUE when a drag
    // ended (notify BCN_RELEASED).
    bool OnLButtonDown(CPoint point);
    bool OnMouseMove(CPoint point);
    bool OnLButtonUp();
    bool IsCaptured() const { return m_bCaptured; }
    EHandle GetDragTarget() const { return m_dragTarget; }

    // Painting, around the drawing: BeginPaint re-derives an end point from its handle when the
    // user moved that handle since the last paint (pixel rounding and edge snapping included); any
    // other paint leaves the line alone. EndPaint sets handles that are not set and answers FALSE;
    // after a re-derivation it recomputes brightness and contrast and answers TRUE (notify
    // BCN_CHANGED); otherwise it answers FALSE.
    void BeginPaint(const CLogicalMapping& map);
    bool EndPaint(const CLogicalMapping& map);

    // "DN High = %u" and "DN Low  = %u", in 16-bit sample units for a 16-bit image.
    std::string HighText() const;
    std::string LowText() const;
    // The largest count among bins 1 ... 254, which scales the bars.
    static uint32_t HistogramScale(const uint32_t* histogram);
    // Height 1 ... 255 of the bar of a non-zero count; bLog: log(1 + count) / log(1 + scale) of the
    // height, so that small counts beside a tall peak still show.
    static int BarHeight(uint32_t count, uint32_t scale, bool bLog = false);

    CPoint GetP0() const { return {m_x0, m_y0}; }
    CPoint GetP1() const { return {m_x1, m_y1}; }
    void SetPoints(CPoint p0, CPoint p1);
    CPoint GetHandle0() const { return m_handle0; }
    CPoint GetHandle1() const { return m_handle1; }
    bool HandlesSet() const { return IsSet(m_handle0) || IsSet(m_handle1); }
    const CRect& GetDragRect() const { return m_rectDrag; }
    float GetBrightness() const { return m_fBrightness; }
    float GetContrast() const { return m_fContrast; }
    bool GetNegative() const { return m_bNegative != 0; }

    void SetOptions(bool bShowDN, bool bShowHistogram, bool bShowGrid) {
        m_bShowDN = bShowDN, m_bShowHistogram = bShowHistogram, m_bShowGrid = bShowGrid;
    }
    bool GetShowDN() const { return m_bShowDN != 0; }
    bool GetShowHistogram() const { return m_bShowHistogram != 0; }
    bool GetShowGrid() const { return m_bShowGrid != 0; }
    void SetHistogram(const uint32_t* histogram) { m_pHistogram = histogram; }
    const uint32_t* GetHistogram() const { return m_pHistogram; }
    void SetSampleBits(int bits) { m_nSampleBits = static_cast<int16_t>(bits); }
    // Images of the modern path: the DN texts give the real value a level stands for (lo + level x
    // (hi - lo) / 255, scaled, with the unit); none for the SFDU images.
    void SetValueScale(const std::optional<CLevelValues>& values) { m_values = values; }
    int GetSampleBits() const { return m_nSampleBits; }
    const std::optional<CLevelValues>& GetValueScale() const { return m_values; }
    void SetLogCounts(bool bLog) { m_bLogCounts = bLog; }
    bool GetLogCounts() const { return m_bLogCounts; }

private:
    static bool IsSet(CPoint p) { return p.x != 0 || p.y != 0; }
    void ClearHandles() {
        m_handle0 = m_handle1 = CPoint{};
        m_bMoved0 = m_bMoved1 = false;
    }

    int16_t m_x0 = 0, m_y0 = 255; // P0, the low end point
    int16_t m_x1 = 255, m_y1 = 0; // P1, the high end point
    CPoint m_handle0, m_handle1;  // window pixels; (0, 0) = not set
    float m_fContrast = 50.0f;
    float m_fBrightness = 50.0f;
    BOOL16 m_bNegative = 0;
    const uint32_t* m_pHistogram = nullptr;
    BOOL16 m_bShowDN = 1, m_bShowHistogram = 1, m_bShowGrid = 1;
    int16_t m_nSampleBits = 8;
    std::optional<CLevelValues> m_values;
    bool m_bLogCounts = false;
    EHandle m_dragTarget = HANDLE_NONE;
    bool m_bCaptured = false;
    bool m_bMoved0 = false, m_bMoved1 = false; // a drag moved the handle since the last paint
    bool m_bDerived = false;                   // this paint took the line from the handles
    CRect m_rectDrag;
};
