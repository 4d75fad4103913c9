/*
 * Checks the automatic stretch ends, taken from label limits or from histogram tails, and the
 * per-product settings that steer the search. Most tests build a label with MakeLabel, fill a
 * 256-bin histogram and compare both ends exactly. On the histogram path the expected values
 * follow one procedure: sum the bins from first up to but not including last, derive two tail
 * counts, then search down from last and up from first until a running count exceeds its tail.
 */
#include "brightness/AutoStretch.h"

#include "label/PDSLabel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// A label with a usable layout and the given extra lines.
std::unique_ptr<CPDSLabel> MakeLabel(std::initializer_list<std::string> lines, int sampleBits = 8) {
    auto label = std::make_unique<CPDSLabel>();
    std::string bits = "SAMPLE_BITS = " + std::to_string(sampleBits);
    for (const char* line : {"RECORD_BYTES = 1", "^IMAGE = 1", "LINES = 1", "LINE_SAMPLES = 1"})
        label->AddLine(line);
    label->AddLine(bits.c_str());
    for (const std::string& line : lines)
        label->AddLine(line.c_str());
    // EXPECT is needed here because ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(label->ComputeLayout());
    return label;
}

struct Bins {
    // Zeroed by default, so a test sets just the bins it occupies.
    uint32_t bin[256] = {};
};

} // namespace

TEST(AutoStretch, TailCountsUseTheSinglePrecisionFractions) {
    // 0.005f lies just below 0.005, so a total of 1000 gives 4.9999999 and truncates to 4; a
    // single-precision product would round to 5. The largest total shows the same effect:
    // 21474835.995 gives 21474835, where an exact 0.005 would give 21474836.
    struct Case {
        float frac;
        uint32_t total;
        uint32_t count;
    } cases[] = {
        {0.005f, 1000, 4},
        {0.01f, 1000, 9},
        {0.004f, 1000, 4},
        {0.02f, 1000, 19},
        {0.00001f, 100000, 0},
        {0.00001f, 200000, 1},
        {0.0f, 1000, 0},
        {0.005f, 200, 0},
        {0.005f, 201, 1},
        {0.005f, 0, 0},
        {0.005f, 4294967295u, 21474835},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TailCount(c.frac, c.total), c.count) << c.frac << " x " << c.total;
}

TEST(AutoStretch, LabelLimitsWhenNotStretched) {
    struct Case {
        const char* minimum;
        const char* maximum;
        int bits;
        CStretchEnds ends;
    } cases[] = {
        {"(10,12)", "(200,210)", 8, {10, 200}},
        {"(10,12)", "(200,210)", 16, {10, 200}},  // no 16-bit adjustment on this path
        {"( 10, 12)", "(300,310)", 8, {10, 300}}, // used as they stand, beyond 255 too
        {"10", "(200)", 8, {0, 200}},             // no parenthesis reads as 0
        {"(-5)", "(20)", 8, {-5, 20}},
    };
    // With no counts the histogram path would give 0 and 1, or 0 and 2 for 16 bits. No expected
    // pair equals these, so ignored limits would show.
    Bins h;
    for (const auto& c : cases) {
        auto label = MakeLabel({"STRETCHED_FLAG = FALSE", std::string("STRETCH_MINIMUM = ") + c.minimum,
                                std::string("STRETCH_MAXIMUM = ") + c.maximum},
                               c.bits);
        EXPECT_EQ(ComputeAutoStretch(h.bin, label.get()), c.ends) << c.minimum << " " << c.maximum;
    }
}

TEST(AutoStretch, HistogramPathWhenLimitsDoNotApply) {
    // An all-zero histogram: high runs down to 1, low stays at 1 and then becomes 0.
    Bins h;
    // Each set misses a condition for using the limits: no flag, a flag of TRUE, equal limits,
    // reversed limits, a lower-case false, and limits left out.
    const std::initializer_list<std::string> labels[] = {
        {},
        {"STRETCHED_FLAG = TRUE", "STRETCH_MINIMUM = (10)", "STRETCH_MAXIMUM = (200)"},
        {"STRETCHED_FLAG = FALSE", "STRETCH_MINIMUM = (50)", "STRETCH_MAXIMUM = (50)"},
        {"STRETCHED_FLAG = FALSE", "STRETCH_MINIMUM = (60)", "STRETCH_MAXIMUM = (50)"},
        {"STRETCHED_FLAG = false", "STRETCH_MINIMUM = (10)", "STRETCH_MAXIMUM = (200)"},
        {"STRETCHED_FLAG = FALSE"},
    };
    for (const auto& lines : labels) {
        auto label = MakeLabel(lines);
        EXPECT_EQ(ComputeAutoStretch(h.bin, label.get()), (CStretchEnds{0, 1}));
    }
    // Sixteen-bit data adds one to the high end after the low end is settled: 1 and 1 become 0 and
    // 1, then 0 and 2.
    EXPECT_EQ(ComputeAutoStretch(h.bin, MakeLabel({}, 16).get()), (CStretchEnds{0, 2}));
    EXPECT_EQ(ComputeAutoStretch(h.bin, nullptr), (CStretchEnds{0, 1}));
}

TEST(AutoStretch, TailsPassWhileTheirCountStaysWithinTheFraction) {
    // Total 1000 over bins 1 ... 253: the tails may hold 4 counts each (0.005 x 1000 is just under 5).
    Bins h;
    // The running count from below is 2, 4, 5, so bin 3 is the first to exceed 4. The upper bins
    // mirror this and stop the search at 251.
    h.bin[1] = 2, h.bin[2] = 2, h.bin[3] = 1;
    h.bin[100] = 990;
    h.bin[253] = 2, h.bin[252] = 2, h.bin[251] = 1;
    EXPECT_EQ(ComputeAutoStretch(h.bin, MakeLabel({}).get()), (CStretchEnds{3, 251}));
    EXPECT_EQ(ComputeAutoStretch(h.bin, MakeLabel({}, 16).get()), (CStretchEnds{3, 252}));
}

TEST(AutoStretch, SpikeAt254EndsTheHighSearchAtOnce) {
    Bins h;
    // The high search starts here, and 1000 exceeds the tail of 4 at once. The low search passes
    // the empty bins and stops at 100.
    h.bin[254] = 1000; // outside the total
    h.bin[100] = 1000;
    EXPECT_EQ(ComputeAutoStretch(h.bin, MakeLabel({}).get()), (CStretchEnds{100, 254}));
    h.bin[0] = 50000; // bin 0 is below first and never looked at
    EXPECT_EQ(ComputeAutoStretch(h.bin, MakeLabel({}).get()), (CStretchEnds{100, 254}));
}

TEST(AutoStretch, NarrowPeakGetsFifteenLevels) {
    Bins h;
    // Both searches stop at the peak, so low becomes 100 - 15 = 85. With the peak at 10 it would
    // be -5 and is held at 0.
    h.bin[100] = 1000;
    EXPECT_EQ(ComputeAutoStretch(h.bin, MakeLabel({}).get()), (CStretchEnds{85, 100}));
    h.bin[100] = 0, h.bin[10] = 1000;
    EXPECT_EQ(ComputeAutoStretch(h.bin, MakeLabel({}).get()), (CStretchEnds{0, 10}));
}

TEST(AutoStretch, VoyagerExposureRule) {
    // An exposure that reads as 0 gives way to the instrument exposure; with neither present it
    // stays 0 and counts as short. For the narrow angle, 0.0999 gives 14 and 0.1 gives 21; for the
    // wide angle, 0.05 gives 22 and 0.1 gives 32. WID is not enough to count as wide, and it takes
    // the narrow-angle value, as a missing name does.
    struct Case {
        const char* instrument;
        const char* exposure;
        const char* instrumentExposure;
        int first;
    } cases[] = {
        {"NARROW ANGLE CAMERA", "0.96", nullptr, 21},
        {"WIDE ANGLE CAMERA", "0.0500", nullptr, 22},
        {"WIDE ANGLE CAMERA", "0", "0.1", 32},
        {"NARROW ANGLE CAMERA", "0", "0.1", 21},
        {"NARROW ANGLE CAMERA", "0.0999", nullptr, 14},
        {"NARROW ANGLE CAMERA", "0.1", nullptr, 21},
        {"NARROW_ANGLE_CAMERA", "0.4800 <SECONDS>", nullptr, 21},
        {"WIDE_ANGLE_CAMERA", "  1.5e-2", nullptr, 22},
        {"WIDE", "N/A", "0.5", 32}, // unconvertible text counts as 0
        {"WIDE", nullptr, nullptr, 22},
        {"WID", "0.5", nullptr, 21},
        {nullptr, "0.5", nullptr, 21},
    };
    for (const auto& c : cases) {
        std::initializer_list<std::string> none{};
        auto label = MakeLabel(none);
        label->AddLine("SPACECRAFT_NAME = VOYAGER_2");
        if (c.instrument)
            label->AddLine((std::string("INSTRUMENT_NAME = \"") + c.instrument + "\"").c_str());
        if (c.exposure)
            label->AddLine((std::string("EXPOSURE_DURATION = ") + c.exposure).c_str());
        if (c.instrumentExposure)
            label->AddLine((std::string("INSTRUMENT_EXPOSURE_DURATION = ") + c.instrumentExposure).c_str());
        // MakeLabel computed the layout before these lines were added, so it is computed again.
        // The product is asserted first because the values below hold for Voyager alone.
        ASSERT_TRUE(label->ComputeLayout());
        ASSERT_EQ(label->GetProduct(), PRODUCT_VOYAGER);
        CStretchSettings s = GetStretchSettings(label.get());
        EXPECT_EQ(s.first, c.first) << (c.instrument ? c.instrument : "-") << " "
                                    << (c.exposure ? c.exposure : "-");
        EXPECT_EQ(s.last, 254);
        EXPECT_EQ(s.fracHigh, 0.005f);
        EXPECT_EQ(s.fracLow, 0.01f);
    }
}

TEST(AutoStretch, ProductSettings) {
    // Zero fractions leave no room in the tails, so both searches stop at the first occupied bin
    // they meet. The IHW data set gets the range 0 to 127 only with 16 bits; with 8 bits it has
    // the same settings as an unknown one.
    struct Case {
        const char* dataSet;
        int bits;
        CStretchSettings s;
    } cases[] = {
        {"VO1/VO2-M-VIS-2-EDR-V2.0", 8, {1, 254, 0.004f, 0.02f}},
        {"VO1/VO2-M-VIS-5-DIM-B-V1.0", 8, {1, 254, 0.00001f, 0.00001f}},
        {"VO1/VO2-M-VIS-5-DTM-V1.0", 8, {1, 254, 0.0f, 0.0f}},
        {"GO-V/E-SSI-2-REDR-V1.0", 8, {12, 254, 0.005f, 0.005f}},
        {"MGN-V-RDRS-5-MIDR-FULL-RES-V1.0", 8, {1, 254, 0.005f, 0.005f}},
        {"MGN-V-RDRS-5-GDR-EMISSIVITY-V1.0", 8, {1, 254, 0.0f, 0.0f}},
        {"MGN-V-RDRS-5-GDR-REFLECTIVITY-V1", 8, {1, 254, 0.0f, 0.0f}},
        {"MGN-V-RDRS-5-GDR-TOPOGRAPHIC-DATA", 8, {1, 254, 0.0f, 0.0f}},
        {"MGN-V-RDRS-5-GDR-SLOPE", 8, {1, 254, 0.0f, 0.0f}},
        {"IHW-C-LSPN-2-DIDR-HALLEY-V1.0", 16, {0, 127, 0.005f, 0.005f}},
        {"IHW-C-LSPN-2-DIDR-HALLEY-V1.0", 8, {1, 254, 0.005f, 0.005f}},
        {"UNKNOWN", 8, {1, 254, 0.005f, 0.005f}},
    };
    for (const auto& c : cases) {
        auto label = MakeLabel({std::string("DATA_SET_ID = \"") + c.dataSet + "\""}, c.bits);
        CStretchSettings s = GetStretchSettings(label.get());
        EXPECT_EQ(s.first, c.s.first) << c.dataSet;
        EXPECT_EQ(s.last, c.s.last) << c.dataSet;
        EXPECT_EQ(s.fracHigh, c.s.fracHigh) << c.dataSet;
        EXPECT_EQ(s.fracLow, c.s.fracLow) << c.dataSet;
    }
}

TEST(AutoStretch, VoyagerSkipsTheDarkBins) {
    // Bins below first (21 for a long narrow-angle exposure) take no part.
    Bins h;
    // If these bins took part, the total would be 107330 and the low tail 1073, and the 5000 in
    // bin 0 would stop the low search there.
    for (int i = 0; i < 21; ++i)
        h.bin[i] = 5000;
    for (int i = 21; i < 254; ++i)
        h.bin[i] = 10;
    auto label = MakeLabel({"SPACECRAFT_NAME = VOYAGER_1", "INSTRUMENT_NAME = \"NARROW ANGLE CAMERA\"",
                            "EXPOSURE_DURATION = 0.96"});
    // Total 2330: the high tail may hold 11 (passes bin 254 and 253), the low tail 23 (bins 21, 22).
    EXPECT_EQ(ComputeAutoStretch(h.bin, label.get()), (CStretchEnds{23, 252}));
}

TEST(AutoStretch, IhwSixteenBitUsesTheLowHalf) {
    Bins h;
    for (int i = 0; i < 256; ++i)
        h.bin[i] = 10;
    auto label = MakeLabel({"DATA_SET_ID = \"IHW-C-LSPN-2-DIDR-HALLEY-V1.0\""}, 16);
    // Total 1270 over bins 0 ... 126, tails of 6: the high search starts at 127 and stops there.
    EXPECT_EQ(ComputeAutoStretch(h.bin, label.get()), (CStretchEnds{0, 128}));
    // Bins 128 to 255 keep their 10 counts and still take no part, since last is 127.
    for (int i = 0; i < 127; ++i)
        h.bin[i] = 0;
    h.bin[127] = 0;
    h.bin[60] = 1000; // only the peak: low meets high, fifteen below
    // Both searches stop at 60, so low drops to 45 before high gains its one for 16 bits. Adding
    // the one first would leave the ends unequal at 60 and 61, and the fifteen-level rule would
    // not apply.
    EXPECT_EQ(ComputeAutoStretch(h.bin, label.get()), (CStretchEnds{45, 61}));
}
