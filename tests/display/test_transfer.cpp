// The display mapping: colour tables from palette, transfer table and negative flag; the 16-bit
// re-mapping; Load and Reset Palette.
#include "DisplayTestSupport.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

TransferTable Identity() {
    TransferTable t;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return t;
}

// Starts at 255 and ends at 0, so t[255] - t[0] is -255 and the 16-bit mapping gets a negative
// scale.
TransferTable Falling() {
    TransferTable t;
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    return t;
}

// 0 up to 50, rising, 255 from 199 on: black point 50, white point 198.
TransferTable Stretched() {
    TransferTable t{};
    // Integer division gives 1 at entry 51 and 253 at entry 198. The ramp thus adds no further 0
    // or 255, and the black and white points stay at 50 and 198.
    for (int i = 51; i < 199; ++i)
        t[static_cast<size_t>(i)] = static_cast<uint8_t>((i - 50) * 255 / 149);
    for (int i = 199; i < 256; ++i)
        t[static_cast<size_t>(i)] = 255;
    return t;
}

// One row of the colour table test. Both members below are plain function pointers, so the lambdas
// in the rows must not capture anything.
struct ColourCase {
    int bits;
    bool negative;
    TransferTable (*table)();
    // Expected palette index for colour index j.
    int (*expected)(int j);
    const char* what;
};

// With n colours the expected index comes from every (256/n)th table entry, divided by 256/n. For
// 16 colours and the falling table, j = 3 reads 255 - 48 = 207, and 207 / 16 gives palette entry
// 12.
TEST(ApplyTransfer, ColourTableIsExactCopyOfChosenPaletteEntries) {
    const ColourCase cases[] = {
        {8, false, Identity, [](int j) { return j; }, "256 colours, identity"},
        {8, true, Identity, [](int j) { return 255 - j; }, "256 colours, negative"},
        {8, false, Stretched, [](int j) { return static_cast<int>(Stretched()[static_cast<size_t>(j)]); },
         "256 colours, stretched table"},
        {4, false, Identity, [](int j) { return j; }, "16 colours, identity: lut[16 j] / 16 = j"},
        {4, true, Identity, [](int j) { return 15 - j; }, "16 colours, negative"},
        {4, false, Falling, [](int j) { return (255 - 16 * j) / 16; }, "16 colours, falling"},
        {1, false, Identity, [](int j) { return j; }, "2 colours, identity"},
        {1, true, Identity, [](int j) { return 1 - j; }, "2 colours, negative: 255/128 and 127/128"},
    };
    for (const ColourCase& c : cases) {
        const int n = 1 << c.bits;
        auto palette = MarkedPalette(n);
        TestDoc doc;
        doc.Layout(9, 3, c.bits, palette.get());
        // Marker colours show that each entry is really rewritten, while 0xAA in the reserved byte
        // must survive: only red, green and blue may be copied.
        for (int j = 0; j < n; ++j)
            doc.Colours()[j] = RGBQUAD{1, 2, 3, 0xAA};
        // The stride includes the row padding, so the check below covers the padding bytes as
        // well: 3 rows of 12, 8 or 4 bytes for 8, 4 and 1 bits.
        std::memset(doc.Pixels(), 0x5A, 3 * DIBStride(9, c.bits));

        const TransferTable t = c.table();
        doc.ApplyTransfer(t.data(), c.negative);
        for (int j = 0; j < n; ++j) {
            EXPECT_TRUE(SameColour(doc.Colours()[j], palette->GetEntry(c.expected(j))))
                << c.what << ", j=" << j;
            EXPECT_EQ(doc.Colours()[j].rgbReserved, 0xAA) << c.what;
        }
        for (uint32_t i = 0; i < 3 * DIBStride(9, c.bits); ++i)
            ASSERT_EQ(doc.Pixels()[i], 0x5A) << c.what << ": pixels are never touched";
    }
}

// The second entry of the two-colour grey palette is 128, not 255, because the greys step by
// 256/n. The table picks entry 1 for colour 1 (128 / 128), so the image shows mid grey rather than
// white.
TEST(ApplyTransfer, TwoColourGreyImageStaysBlackAndMidGrey) {
    CPaletteStore store;
    TestDoc doc;
    doc.Layout(8, 1, 1, store.GetGreyPalette(2));
    const TransferTable t = Identity();
    doc.ApplyTransfer(t.data(), false);
    EXPECT_EQ(doc.Colours()[0].rgbRed, 0);
    EXPECT_EQ(doc.Colours()[1].rgbRed, 128);
    EXPECT_EQ(doc.Colours()[1].rgbBlue, 128);
}

TEST(ApplyTransfer, NothingWithoutBufferOrTable) {
    auto palette = MarkedPalette(256);
    TestDoc doc;
    const TransferTable t = Identity();
    doc.ApplyTransfer(t.data(), true); // no buffer: nothing to do, nothing to crash on
    doc.Layout(4, 1, 8, palette.get());
    // The negative flag is set so that a wrongly applied mapping would show: colour 0 would then
    // hold entry 255 instead of the entry 0 expected below.
    doc.ApplyTransfer(nullptr, true);
    EXPECT_TRUE(SameColour(doc.Colours()[0], palette->GetEntry(0)));
}

// 16-bit: samples in memory order, pixels from the start of the rows.
struct MapCase {
    TransferTable (*table)();
    uint16_t sample;
    uint8_t pixel;
};

// For the identity table the sample is multiplied by 255/65024 and truncated: 1000 gives 3.92, so
// 3, and 32768 gives 128.5, so 128. For the stretched table 31744 lies halfway between 12800 and
// 50688 and gives 127.5, so 127. The falling table subtracts from 255: sample 256 gives 253.996,
// so 253.
TEST(ApplyTransfer16, PixelsFollowTheWorkedValues) {
    const MapCase cases[] = {
        // Identity: span 65024, scale 255/65024 as a 32-bit float, slightly below the quotient.
        {Identity, 0, 0},
        {Identity, 256, 1},
        {Identity, 1000, 3},
        {Identity, 32768, 128},
        {Identity, 65023, 254},
        {Identity, 65024, 254},
        {Identity, 65535, 254},
        // Black point 50, white point 198: below 12800 all lut[0], above 50688 all the same.
        {Stretched, 0, 0},
        {Stretched, 12800, 0},
        {Stretched, 12801, 0},
        {Stretched, 31744, 127},
        {Stretched, 50687, 254},
        {Stretched, 50688, 255},
        {Stretched, 65535, 255},
        // Falling: the difference is negative, brighter samples give smaller pixels.
        {Falling, 0, 255},
        {Falling, 256, 253},
        {Falling, 32768, 126},
        {Falling, 65024, 0},
        {Falling, 65535, 0},
    };
    auto palette = MarkedPalette(256);
    for (const MapCase& c : cases) {
        TestDoc doc;
        doc.Layout(1, 1, 16, palette.get());
        doc.SetSample(0, c.sample);
        const TransferTable t = c.table();
        doc.ApplyTransfer(t.data(), false);
        EXPECT_EQ(doc.Pixels()[0], c.pixel) << "sample " << c.sample;
    }
}

// The display value of one sample straight from the mapping's description: black and white points
// from the table, the scale as a 32-bit float, the clamped sample's product at double precision,
// truncated, then its low 8 bits.
uint8_t MappedDirectly(const TransferTable& t, uint32_t v) {
    // The search starts at 1, so entry 0 never counts. It ends at 255 at the latest, which keeps
    // the index inside the table.
    int black = 1;
    while (t[static_cast<size_t>(black)] == 0 && black < 255)
        ++black;
    // Entry 255 is left out in the same way. Stopping at black keeps the white point from falling
    // below the black point.
    int white = 254;
    while (t[static_cast<size_t>(white)] == 255 && white > black)
        --white;
    // The search stopped one past the black point: at 51 for the stretched table, which makes 50,
    // and at 1 for the identity table, which makes 0. If it ran to 255, this gives 254, equal to
    // white, and the span is zero.
    --black;
    const float scale =
        static_cast<float>(t[255] - t[0]) / static_cast<float>(((white - black) & 0xFF) * 256);
    const uint32_t lo = static_cast<uint32_t>(black) * 256, hi = static_cast<uint32_t>(white) * 256;
    // std::clamp requires lo <= hi. That holds because the stepped-back black point is never above
    // the white point.
    v = std::clamp(v, lo, hi);
    // With a zero span the scale is a division by zero, infinite in IEEE floats, and 0 times
    // infinity is NaN, which must not be converted to int. Clamping makes v equal lo in that case,
    // so this test returns t[0] instead.
    const double product = v == lo ? 0.0 : static_cast<double>(v - lo) * static_cast<double>(scale);
    return static_cast<uint8_t>(static_cast<int>(t[0] + product));
}

// Every one of the 65536 sample values, for tables of every shape, gives the pixel of the formula.
TEST(ApplyTransfer16, EverySampleValueFollowsTheFormula) {
    TransferTable zeroSpan{}; // 0 from 1 to 254: black and white point both 254
    zeroSpan[0] = 7;
    zeroSpan[255] = 200;
    TransferTable brighter, bumpy, darkNegativeSlope;
    // A fixed seed makes the pseudo-random table the same on every run. The unsigned product wraps
    // modulo 2^32 by definition, and the shift keeps the top byte.
    uint32_t x = 11;
    for (int i = 0; i < 256; ++i) {
        // Reaches 255 at entry 155, so the white point is 154, and starts at 100, so the formula's
        // offset t[0] is not zero.
        brighter[static_cast<size_t>(i)] = static_cast<uint8_t>(std::min(255, 100 + i));
        bumpy[static_cast<size_t>(i)] = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
        // The entries fall from 110 at 30 to 35 at 255, yet the formula uses only t[0], t[255] and
        // the two points. With black point 29 and white point 254 the scale is 35 / (225 * 256),
        // so the pixels rise with the sample.
        darkNegativeSlope[static_cast<size_t>(i)] = static_cast<uint8_t>(i < 30 ? 0 : 120 - i / 3);
    }
    const std::pair<const char*, TransferTable> tables[] = {
        {"identity", Identity()},
        {"falling", Falling()},
        {"stretched 50..198", Stretched()},
        {"zero span", zeroSpan},
        {"brighter", brighter},
        {"random", bumpy},
        {"falling after a run of zeros", darkNegativeSlope},
    };
    auto palette = MarkedPalette(256);
    TestDoc doc;
    doc.Layout(256, 256, 16, palette.get()); // rows of 256: no padding, pixel i shows sample i
    for (uint32_t v = 0; v < 0x10000; ++v)
        doc.SetSample(v, static_cast<uint16_t>(v));
    // The samples are set once and mapped with each table in turn, so this also requires that a
    // mapping leaves the samples intact and starts from them, not from the previous pixels.
    for (const auto& [name, t] : tables) {
        doc.ApplyTransfer(t.data(), false);
        for (uint32_t v = 0; v < 0x10000; ++v)
            ASSERT_EQ(doc.Pixels()[v], MappedDirectly(t, v)) << name << ", sample " << v;
    }
}

TEST(ApplyTransfer16, ZeroSpanGivesLutZeroEverywhere) {
    TransferTable t{};
    t[0] = 7;
    t[255] = 200;
    auto palette = MarkedPalette(256);
    TestDoc doc;
    doc.Layout(4, 1, 16, palette.get());
    // Both points are 254 here, so the clamp limits coincide at 254 * 256 = 65024. The samples lie
    // below, at and above that value.
    const uint16_t samples[] = {0, 65023, 65024, 65535};
    for (size_t i = 0; i < 4; ++i)
        doc.SetSample(i, samples[i]);
    doc.ApplyTransfer(t.data(), false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc.Pixels()[i], 7) << i;
}

TEST(ApplyTransfer16, WalksLinesAndLeavesRowPaddingAlone) {
    auto palette = MarkedPalette(256);
    TestDoc doc;
    doc.Layout(5, 2, 16, palette.get()); // rows of 8 bytes: 3 padding bytes each
    std::memset(doc.Pixels(), 0xEE, 16);
    // The extra 128 puts each sample midway between two steps, away from rounding trouble: 384
    // gives 1.5 and 2688 gives 10.5, truncated to 1 and 10. Samples are packed without padding, so
    // sample 5 belongs to byte 8, the start of the second row.
    for (size_t i = 0; i < 10; ++i)
        doc.SetSample(i, static_cast<uint16_t>(256 * (i + 1) + 128));
    const TransferTable t = Identity();
    doc.ApplyTransfer(t.data(), false);
    const uint8_t expected[16] = {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE, 6, 7, 8, 9, 10, 0xEE, 0xEE, 0xEE};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(doc.Pixels()[i], expected[i]) << i;
}

TEST(ApplyTransfer16, NegativeReversesColourTableNotPixels) {
    auto palette = MarkedPalette(256);
    TestDoc doc;
    doc.Layout(2, 1, 16, palette.get());
    doc.SetSample(0, 32768);
    doc.SetSample(1, 1000);
    const TransferTable t = Identity();
    doc.ApplyTransfer(t.data(), true);
    EXPECT_EQ(doc.Pixels()[0], 128);
    EXPECT_EQ(doc.Pixels()[1], 3);
    for (int j = 0; j < 256; ++j)
        ASSERT_TRUE(SameColour(doc.Colours()[j], palette->GetEntry(255 - j))) << j;
    // The second call must start from the palette again. Working on the already reversed colours
    // would not bring back the original order reliably.
    doc.ApplyTransfer(t.data(), false);
    for (int j = 0; j < 256; ++j)
        ASSERT_TRUE(SameColour(doc.Colours()[j], palette->GetEntry(j))) << j;
}

TEST(ApplyTransfer16, AnnouncesTheMappingAndShowsTheWaitCursor) {
    FakeUI ui;
    FakeFrame frame;
    // Declared after the fakes it is given, so it is destroyed before them.
    ScopedServices services(&ui, &frame);
    auto palette = MarkedPalette(256);
    TestDoc doc;
    doc.Layout(2, 2, 16, palette.get());
    const TransferTable t = Identity();
    doc.ApplyTransfer(t.data(), false);
    EXPECT_EQ(frame.statusTexts, (std::vector<std::string>{"Mapping 16 bit image to 8 bits", "Ready"}));
    EXPECT_EQ(ui.waitCount, 1);
    // Depth 0 means that the wait cursor was taken back as often as it was set.
    EXPECT_EQ(ui.waitDepth, 0);

    // 8-bit images only swap the colour table: no announcement.
    frame.statusTexts.clear();
    TestDoc doc8;
    doc8.Layout(2, 2, 8, palette.get());
    doc8.ApplyTransfer(t.data(), false);
    EXPECT_TRUE(frame.statusTexts.empty());
}

TEST(ApplyTransfer, PaletteOfFewerColoursIsNeverReadOutsideIt) {
    // A 16-entry palette carried over to a 256-colour image (next file of another depth).
    auto palette = MarkedPalette(16);
    // Sets the palette pointer directly, which separates it from the colour depth chosen in
    // Layout.
    struct Carried : TestDoc {
        void Use(const CPalette* p) { m_pPalette = p; }
    };
    Carried d;
    d.Layout(4, 1, 8, nullptr);
    d.Use(palette.get());
    const TransferTable t = Identity();
    d.ApplyTransfer(t.data(), false);
    // The identity table asks for entry 255, which this palette lacks; its last entry, 15, is
    // expected instead.
    EXPECT_TRUE(SameColour(d.Colours()[255], palette->GetEntry(15)));
    EXPECT_TRUE(SameColour(d.Colours()[0], palette->GetEntry(0)));
}

// Member order matters: the services come after the fakes they are given, and the document comes
// last, so it is destroyed while its host and the services still exist.
class PaletteCommands : public ::testing::Test {
protected:
    PaletteCommands() : services(&ui, &frame, &app) {
        frame.bcDialog = &dialog;
        doc.SetHost(&host);
    }
    FakeUI ui;
    FakeFrame frame;
    FakeApp app;
    FakeBCDialog dialog;
    FakeHost host;
    ScopedServices services;
    TestDoc doc;
};

TEST_F(PaletteCommands, LoadCancelledChangesNothing) {
    doc.Layout(4, 2, 4, app.store.GetGreyPalette(16));
    std::vector<RGBQUAD> before(doc.Colours(), doc.Colours() + 16);
    doc.OnLoadPalette();
    // The palette was asked for, with the image's colour count, before the cancel took effect.
    EXPECT_EQ(app.requests, std::vector<int>{16});
    // Compares pointers, so the store must return the same object for the same number of colours.
    EXPECT_EQ(doc.GetPalette(), app.store.GetGreyPalette(16));
    // The byte comparison includes the reserved bytes.
    EXPECT_EQ(std::memcmp(before.data(), doc.Colours(), 16 * sizeof(RGBQUAD)), 0);
    EXPECT_FALSE(doc.CanResetPalette());
    EXPECT_TRUE(host.hints.empty());
    EXPECT_EQ(frame.realizePosts, 0);
}

TEST_F(PaletteCommands, LoadWithoutBufferDoesNothing) {
    doc.OnLoadPalette();
    EXPECT_TRUE(app.requests.empty());
}

TEST_F(PaletteCommands, LoadShowsThePaletteThroughTheDialogsTable) {
    auto loaded = MarkedPalette(256);
    app.answer = loaded.get();
    dialog.negative = true;
    doc.Layout(3, 1, 8, app.store.GetGreyPalette(256));
    EXPECT_FALSE(doc.CanResetPalette()) << "fresh image";
    doc.OnLoadPalette();
    EXPECT_EQ(doc.GetPalette(), loaded.get());
    for (int j = 0; j < 256; ++j)
        ASSERT_TRUE(SameColour(doc.Colours()[j], loaded->GetEntry(255 - j))) << j;
    EXPECT_EQ(host.hints, std::vector<long>{0});
    EXPECT_EQ(frame.realizePosts, 1);
    EXPECT_TRUE(doc.CanResetPalette());
}

TEST_F(PaletteCommands, Load16BitKeepsPixelsUnlessNegative) {
    auto loaded = MarkedPalette(256);
    app.answer = loaded.get();
    doc.Layout(2, 1, 16, app.store.GetGreyPalette(256));
    doc.SetSample(0, 32768);
    // Sample 32768 maps to 128 under the identity table, so 0x99 (153) can remain only if the
    // pixels are not computed again.
    doc.Pixels()[0] = 0x99; // as the last table left it
    doc.OnLoadPalette();
    EXPECT_EQ(doc.Pixels()[0], 0x99) << "pixels already carry the table";
    for (int j = 0; j < 256; ++j)
        ASSERT_TRUE(SameColour(doc.Colours()[j], loaded->GetEntry(j))) << j;
    EXPECT_TRUE(frame.statusTexts.empty());

    // With the negative flag the same command runs the mapping again: the marker gives way to 128,
    // and the colour table is reversed.
    dialog.negative = true;
    doc.OnLoadPalette();
    EXPECT_EQ(doc.Pixels()[0], 128);
    for (int j = 0; j < 256; ++j)
        ASSERT_TRUE(SameColour(doc.Colours()[j], loaded->GetEntry(255 - j))) << j;
}

TEST_F(PaletteCommands, ResetReturnsToGreyAndDisablesItself) {
    auto loaded = MarkedPalette(16);
    app.answer = loaded.get();
    doc.Layout(5, 1, 4, app.store.GetGreyPalette(16));
    doc.OnLoadPalette();
    ASSERT_TRUE(doc.CanResetPalette());
    // Drops the hint from the load so that only the reset's hint is checked. The realize count is
    // not cleared, hence 2 below: one for the load and one for the reset.
    host.hints.clear();
    doc.OnResetPalette();
    EXPECT_EQ(doc.GetPalette(), app.store.GetGreyPalette(16));
    EXPECT_FALSE(doc.CanResetPalette());
    // The 16 greys step by 16 and end at 240, not 255.
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(doc.Colours()[j].rgbGreen, 16 * j) << j;
    EXPECT_EQ(host.hints, std::vector<long>{0});
    EXPECT_EQ(frame.realizePosts, 2);
}

TEST_F(PaletteCommands, ApplyDialogAppliesAndRedraws) {
    auto palette = MarkedPalette(256);
    doc.Layout(3, 1, 8, palette.get());
    // With the falling table colour j takes entry 255 - j, so colour 200 takes entry 55, without
    // the negative flag.
    dialog.table = Falling();
    doc.ApplyDialog(&dialog);
    EXPECT_TRUE(SameColour(doc.Colours()[0], palette->GetEntry(255)));
    EXPECT_TRUE(SameColour(doc.Colours()[200], palette->GetEntry(55)));
    EXPECT_EQ(host.hints, std::vector<long>{0});
}

} // namespace
