#include "display/Zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string ZoomText(float fZoom) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Zoom=%-5.2f", static_cast<double>(fZoom));
    buffer[10] = '\0';
    return buffer;
}

int ZoomedExtent(float fZoom, int nExtent) {
    const int n = static_cast<int>(fZoom * static_cast<float>(nExtent));
    return nExtent > 0 && fZoom > 0.0f ? std::max(n, 1) : n;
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

float ZoomStep(float fZoom, bool bIn) {
    if (!(fZoom > 0.0f))
        return fZoom;
    // The power of two at or below fZoom; fZoom itself when it is one.
    int exponent = 0;
    const float mantissa = std::frexp(fZoom, &exponent); // fZoom = mantissa x 2^exponent, 0.5 <= m < 1
    const float below = std::ldexp(1.0f, exponent - 1);
    const bool bPower = mantissa == 0.5f;
    if (bIn)
        return below * 2.0f;
    return bPower ? below / 2.0f : below;
}

bool CanZoomStep(float fZoom, bool bIn, int nWidth) {
    if (nWidth <= 0 || !(fZoom > 0.0f))
        return false;
    const float z = ZoomStep(fZoom, bIn);
    return bIn ? z <= kZoomMax : z >= kZoomMin;
}

float FitZoom(int nWidth, int nHeight, int nAreaWidth, int nAreaHeight) {
    if (nWidth <= 0 || nHeight <= 0)
        return 0.0f;
    const double ratio =
        std::min(double(std::max(nAreaWidth, 0)) / nWidth, double(std::max(nAreaHeight, 0)) / nHeight);
    const float fFloor = 1.0f / static_cast<float>(std::max(nWidth, nHeight));
    float z = std::min(static_cast<float>(ratio), kZoomMax);
    // The product is taken in single precision: step down past any rounding that would add a pixel.
    while (z > fFloor && (ZoomedExtent(z, nWidth) > nAreaWidth || ZoomedExtent(z, nHeight) > nAreaHeight))
        z = std::nextafter(z, 0.0f);
    return std::max(z, fFloor);
}
