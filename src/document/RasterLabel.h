// The label store of an image opened on the modern path: the keywords the display path, the automatic
// stretch and the Image Info window read (LINES, LINE_SAMPLES, SAMPLE_BITS 8 or 16 as shown, DATA_SET_ID
// and SPACECRAFT_NAME for the product code), then the label's own statements; and the raster layout
// with the shown band and its valid range.
#pragma once

#include "label/PDSLabel.h"
#include "raster/Raster.h"

#include <memory>
#include <optional>

class CRasterLabel : public CPDSLabel {
public:
    // FALSE when the display path cannot take the image (more than 32767 lines or samples).
    static std::unique_ptr<CRasterLabel> Make(const RasterLayout& layout, bool bNormalized);

    // The sizes come from the layout: the display path takes 16-bit lines wider than 16383 samples
    // (their line bytes keep the low 16 bits, as for SFDU images), which the SFDU layout refuses.
    bool ComputeLayout() override {
        CPDSLabel::ComputeLayout();
        return true;
    }
    // Sizes of the picture as shown: lines across the screen make the stored samples its lines.
    int16_t GetLines() const override { return static_cast<int16_t>(ShownLines()); }
    int16_t GetLineSamples() const override { return static_cast<int16_t>(ShownSamples()); }
    int16_t GetSampleBits() const override { return m_bNormalized ? 16 : 8; }
    int16_t GetLineBytes() const override {
        return static_cast<int16_t>(static_cast<uint16_t>(ShownSamples() * (m_bNormalized ? 2 : 1)));
    }
    int64_t ShownLines() const { return m_layout.m_bTransposed ? m_layout.m_nSamples : m_layout.m_nLines; }
    int64_t ShownSamples() const { return m_layout.m_bTransposed ? m_layout.m_nLines : m_layout.m_nSamples; }
    int16_t GetColors() const override { return 256; }
    int16_t GetLinePrefixBytes() const override { return 0; }
    int16_t GetLineSuffixBytes() const override { return 0; }

    const RasterLayout& GetLayout() const { return m_layout; }
    bool IsNormalized() const { return m_bNormalized; }
    int64_t GetBand() const { return m_nBand; }
    const std::optional<RasterRange>& GetRange() const { return m_range; }
    void SetShown(int64_t band, const std::optional<RasterRange>& range) {
        m_nBand = band;
        m_range = range;
    }

private:
    RasterLayout m_layout;
    bool m_bNormalized = false;
    int64_t m_nBand = 0;
    std::optional<RasterRange> m_range;
};

// The display path keeps image sizes in 16 bits.
constexpr int64_t kMaxShownSize = 32767;
