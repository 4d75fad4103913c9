// A fixed logical coordinate space stretched over a window's client area with independent x and y
// scales, converting both ways with rounding as the window system's anisotropic mapping does.
#pragma once

#include "platform/Types.h"

#include <cstdint>

// a * b / c rounded half away from zero in 64 bits; 0 when c is 0 (a window of no size).
inline int RoundMulDiv(int a, int b, int c) {
    if (c == 0)
        return 0;
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
    bool negative = (p < 0) != (c < 0);
    int64_t ap = p < 0 ? -p : p;
    int64_t ac = c < 0 ? -static_cast<int64_t>(c) : c;
    int64_t q = (ap + half) / ac;
    return static_cast<int>(negative ? -q : q);
}

struct CLogicalMapping {
    int nLogicalWidth = 1;
    int nLogicalHeight = 1;
    int nClientWidth = 1;
    int nClientHeight = 1;

    CPoint LPtoDP(CPoint p) const {
        return {RoundMulDiv(p.x, nClientWidth, nLogicalWidth),
                RoundMulDiv(p.y, nClientHeight, nLogicalHeight)};
    }
    CPoint DPtoLP(CPoint p) const {
        return {RoundMulDiv(p.x, nLogicalWidth, nClientWidth),
                RoundMulDiv(p.y, nLogicalHeight, nClientHeight)};
    }
    CRect LPtoDP(const CRect& r) const {
        CPoint a = LPtoDP(CPoint{r.left, r.top}), b = LPtoDP(CPoint{r.right, r.bottom});
        return {a.x, a.y, b.x, b.y};
    }
    CRect DPtoLP(const CRect& r) const {
        CPoint a = DPtoLP(CPoint{r.left, r.top}), b = DPtoLP(CPoint{r.right, r.bottom});
        return {a.x, a.y, b.x, b.y};
    }
};
