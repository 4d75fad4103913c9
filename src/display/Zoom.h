// The image view's zoom arithmetic: factors are screen pixels per image pixel. The commands step in
// powers of two; Fit to Window takes any factor.
// Kept apart from the window so that every rule can be checked with plain numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <string>

// The range the zoom commands and the wheel move in. Only the doubling that keeps a narrow image wide
// enough may go above it.
inline constexpr float kZoomMin = 1.0f / 16.0f;
inline constexpr float kZoomMax = 64.0f;

// "Zoom=%-5.2f" cut to its first 10 characters: "Zoom=1.00 ", "Zoom=16.00", "Zoom=128.0".
std::string ZoomText(float fZoom);

// An image extent at a zoom factor: trunc(fZoom x nExtent), the product in single precision, and at
// least 1 for an extent of at least 1 (a one-line image fitted below 1 still shows its line).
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

// Zoom In and Zoom Out, and one notch of Ctrl+wheel: the next power of two above (bIn) or below fZoom.
// From a fitted factor between two powers it goes to the nearer power in that direction.
float ZoomStep(float fZoom, bool bIn);

// Whether Zoom In (bIn) or Zoom Out may go from fZoom to ZoomStep: there is an image, and the step stays
// inside the range. A picture opened below the range (fitted) may always zoom in towards it.
bool CanZoomStep(float fZoom, bool bIn, int nWidth);

// Fit to Window, and a large image's first zoom: the largest factor, of any ratio and at most kZoomMax,
// at which the whole image (nWidth x nHeight) fits an area nAreaWidth x nAreaHeight, its zoomed extents
// (ZoomedExtent) never larger than the area. Never below the factor that shows the longer side as one
// pixel; 0 without an image.
float FitZoom(int nWidth, int nHeight, int nAreaWidth, int nAreaHeight);

// Where a document window opens: --zoom Z (a factor such as 0.125 or 2, or "fit") and --at LINE SAMPLE
// (the stored line and sample, from 1, put at the middle of the window).
struct CViewPlacement {
    bool bFit = false;
    std::optional<float> zoom;
    std::optional<std::pair<int64_t, int64_t>> at;
    bool Any() const { return bFit || zoom || at; }
};
