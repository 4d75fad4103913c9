// The image view's zoom arithmetic: factors are screen pixels per image pixel and powers of two.
// Kept apart from the window so that every rule can be checked with plain numbers.
#pragma once

#include <string>

// The range the zoom commands and the wheel move in. Only the doubling that keeps a narrow image wide
// enough may go above it.
inline constexpr float kZoomMin = 1.0f / 16.0f;
inline constexpr float kZoomMax = 64.0f;

// "Zoom=%-5.2f" cut to its first 10 characters: "Zoom=1.00 ", "Zoom=16.00", "Zoom=128.0".
std::string ZoomText(float fZoom);

// An image extent at a zoom factor: trunc(fZoom x nExtent), the product in single precision.
int ZoomedExtent(float fZoom, int nExtent);

// The one doubling rule: the power of two (1, 2, 4, ...) by which a shown width has to grow until it
// is at least the minimum image width; 1 when it is wide enough already or has no width at all.
float WideningFactor(int nShownWidth, int nMinWidth);

// A click's zoom: the scroll position that puts the clicked spot (nPoint in the client area, nScroll
// the scroll position before) into the middle of a client area nClient wide once the image is scaled
// by fFactor. Not clamped to the scroll range.
int CentredScrollPosition(int nPoint, int nScroll, float fFactor, int nClient);

// A zoom at the pointer: the scroll position after scaling by fFactor that keeps the spot under the
// pointer (nPoint in the client area) where it is. nOffset is where the image began in the client
// area before (it is centred when smaller than the area). Not clamped to the scroll range.
int AnchoredScrollPosition(int nPoint, int nScroll, int nOffset, float fFactor);

// The smallest factor of the commands' range at which an image nWidth wide is still at least the
// minimum image width: kZoomMin, or the power of two that widens it enough.
float SmallestZoom(int nWidth, int nMinWidth);

// Whether the zoom commands may go from fZoom to fZoom x fFactor: inside the range, and the image no
// narrower than the minimum image width.
bool CanZoomTo(float fZoom, float fFactor, int nWidth, int nMinWidth);

// Actual Size: 1, unless the image would be narrower than the minimum width there (then the doubling).
float ActualSizeZoom(int nWidth, int nMinWidth);

// Fit to Window: the largest power of two of the range at which the whole image (nWidth x nHeight)
// fits an area nAreaWidth x nAreaHeight; SmallestZoom when it fits at none.
float FitZoom(int nWidth, int nHeight, int nAreaWidth, int nAreaHeight, int nMinWidth);
