#include "display/Zoom.h"

#include <cmath>
#include <cstdio>

std::string ZoomText(float fZoom) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Zoom=%-5.2f", static_cast<double>(fZoom));
    buffer[10] = '\0';
    return buffer;
}

int ZoomedExtent(float fZoom, int nExtent) {
    return static_cast<int>(fZoom * static_cast<float>(nExtent));
}

float WideningFactor(int nShownWidth, int nMinWidth) {
    float f = 1.0f;
    // Doubling an integer width stays exact; the loop ends at the latest when the width passes the
    // minimum, which is far below the range of int.
    for (long long w = nShownWidth; w > 0 && w < nMinWidth; w *= 2)
        f *= 2.0f;
    return f;
}

int CentredScrollPosition(int nPoint, int nScroll, float fFactor, int nClient) {
    const int nSpot = nPoint + nScroll; // the clicked spot in pixels of the old zoom
    // The same spot at the new zoom, then half a client area back; the division truncates toward 0.
    return static_cast<int>(static_cast<float>(nSpot) * fFactor + 0.5) + (0 - nClient) / 2;
}

int AnchoredScrollPosition(int nPoint, int nScroll, int nOffset, float fFactor) {
    // The pointer's pixel centre in image coordinates of the old zoom, scaled, minus where it stays.
    const double spot = double(nScroll) + double(nPoint) + 0.5 - double(nOffset);
    return static_cast<int>(std::lround(spot * double(fFactor) - double(nPoint) - 0.5));
}

float SmallestZoom(int nWidth, int nMinWidth) {
    float z = kZoomMin;
    while (nWidth > 0 && ZoomedExtent(z, nWidth) < nMinWidth)
        z *= 2.0f;
    return z;
}

bool CanZoomTo(float fZoom, float fFactor, int nWidth, int nMinWidth) {
    const float z = fZoom * fFactor;
    return z >= kZoomMin && z <= kZoomMax && nWidth > 0 && ZoomedExtent(z, nWidth) >= nMinWidth;
}

float ActualSizeZoom(int nWidth, int nMinWidth) {
    return WideningFactor(nWidth, nMinWidth);
}

float FitZoom(int nWidth, int nHeight, int nAreaWidth, int nAreaHeight, int nMinWidth) {
    const float fSmallest = SmallestZoom(nWidth, nMinWidth);
    for (float z = kZoomMax; z > fSmallest; z /= 2.0f)
        if (ZoomedExtent(z, nWidth) <= nAreaWidth && ZoomedExtent(z, nHeight) <= nAreaHeight)
            return z;
    return fSmallest;
}
