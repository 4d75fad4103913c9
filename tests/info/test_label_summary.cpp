/*
 * Pins the wording of the label summary down to blanks and line ends. The small formatters for
 * ordinals, times, field values and shutter codes are checked first, and their results turn up
 * again inside the whole summaries. Each summary test makes its own label, from a real sample or
 * from a few lines, through LabelOf, which adds the lines and then calls ComputeLayout. That order
 * matters, because the layout step sets the product, and the product decides which lines
 * BuildLabelSummary writes. The last tests cover counting lines and cutting long ones.
 */
#include "info/LabelSummary.h"
#include "info/SampleLabels.h"
#include "label/PDSLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace sample_labels;

// The sign matters just for 1, where 1 is "first" and -1 is "last"; from 2 on it is dropped, so
// -21 reads "21st". Zero gives an empty text.
TEST(FormatOrdinal, Table) {
    // 11, 12 and 13 take "th" in spite of their last digit, and so do 111 and 112, so the last two
    // digits have to be looked at before the last one.
    struct {
        // The lowest 16-bit value is in the table because its magnitude, 32768, does not fit in an
        // int16_t: the sign must be taken off in a wider type.
        int16_t n;
        const char* text;
    } cases[] = {
        {-1, "last"},  {0, ""},         {1, "first"},       {2, "2nd"},          {3, "3rd"},   {4, "4th"},
        {10, "10th"},  {11, "11th"},    {12, "12th"},       {13, "13th"},        {21, "21st"}, {22, "22nd"},
        {23, "23rd"},  {101, "101st"},  {111, "111th"},     {112, "112th"},      {-2, "2nd"},  {-12, "12th"},
        {-21, "21st"}, {-111, "111th"}, {32767, "32767th"}, {-32768, "32768th"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatOrdinal(c.n), c.text) << c.n;
}

// Just one T and one Z are replaced, so "TZTZ" keeps its second pair. The closing Z of a time
// becomes a blank, which is why the "Image time" lines expected below end in a blank before the
// line end.
TEST(FormatTime, FirstTAndFirstZBecomeBlanks) {
    EXPECT_EQ(FormatTime("1979-07-09T21:40:00Z"), "1979-07-09 21:40:00 ");
    EXPECT_EQ(FormatTime("TZTZ"), "  TZ");
    EXPECT_EQ(FormatTime("12:30"), "12:30");
}

// Underscores become blanks wherever they stand, and the result is not trimmed: "IO_" gives "IO "
// with the blank at its end.
TEST(FieldValue, FallsBackToSecondKeywordAndBlanksUnderscores) {
    auto label = LabelOf({"TARGET_BODY = IO_", "FRAME_ID = A_B_C", "IMAGE_ID = \"\""});
    EXPECT_EQ(FieldValue(*label, "TARGET_NAME", "TARGET_BODY"), "IO ");
    // With no second keyword to fall back on, a missing field is an empty string, not an error.
    EXPECT_EQ(FieldValue(*label, "TARGET_NAME"), "");
    // An empty first value counts as missing.
    EXPECT_EQ(FieldValue(*label, "IMAGE_ID", "FRAME_ID"), "A B C");
}

// A code has to match whole and in upper case. Anything else, such as "botsim" or "BOTSIMX", comes
// back unchanged, so an unknown mode is still shown to the user as the label wrote it.
TEST(ShutterModeText, TableAndUnknownCodes) {
    struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"NAONLY", "Narrow angle only"},
        {"WAONLY", "Wide angle only"},
        {"BOTSIM", "Both simultaneous"},
        {"BOTALT", "Both alternating"},
        {"BSIMAN", "Both simultaneous, then narrow angle"},
        {"BODARK", "Both, shutter closed"},
        {"NADARK", "Narrow angle, shutter closed"},
        {"WADARK", "Wide angle, shutter closed"},
        {"botsim", "botsim"},
        {"BOTSIMX", "BOTSIMX"},
        {"XYZ", "XYZ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShutterModeText(c.code), c.text);
}

TEST(LabelSummary, VoyagerSample) {
    auto label = TextLabel("C2064910.IMG");
    // Stops the test here if the product is wrong, since the text below would then differ in many
    // lines and hide the cause.
    ASSERT_EQ(label->GetProduct(), PRODUCT_VOYAGER);
    // The image line comes from the image ID: 1183J2-001 gives number 1183 and day -1, which
    // FormatOrdinal words as "last", and the minus sign chooses "before".
    EXPECT_EQ(BuildLabelSummary(label.get()), "Target: EUROPA  Spacecraft: VOYAGER 2\r\n"
                                              "Mission phase: JUPITER ENCOUNTER\r\n"
                                              "Note: ?\r\n"
                                              "Filter name: VIOLET  Exposure: 0.4800 s\r\n"
                                              "Image time: 1979-07-09 14:14:22 \r\n"
                                              "Instrument name: NARROW ANGLE CAMERA\r\n"
                                              "Image #1183, last day before closest encounter\r\n"
                                              "Shutter mode: Narrow angle only\r\n"
                                              "Clock count: 20649.10\r\n"
                                              "Image size: 800x800 pixels,  8 bits/pixel\r\n"
                                              "Image ID: 1183J2-001\r\n");
}

// This sample is compressed, so its label is read as length-prefixed records by RecordLabel
// instead of being split at line feeds. An orbit number stands where the Voyager summary has its
// image and shutter lines.
TEST(LabelSummary, VikingEdrSample) {
    auto label = RecordLabel("F427A03.IMQ");
    ASSERT_EQ(label->GetProduct(), PRODUCT_VO_EDR);
    EXPECT_EQ(BuildLabelSummary(label.get()), "Target: MARS  Spacecraft: VIKING ORBITER 1\r\n"
                                              "Mission phase: EXTENDED MISSION\r\n"
                                              "Note: HIGH RESOLUTION STEREO SEQUENCE\r\n"
                                              "Filter name: MINUS BLUE  Exposure: 0.012730 s\r\n"
                                              "Image time: 1977-08-18 19:14:41 \r\n"
                                              "Instrument name: VISUAL IMAGING SUBSYSTEM CAMERA A\r\n"
                                              "Orbit number: 427\r\n"
                                              "Clock count: 34093258\r\n"
                                              "Image size: 1204x1056 pixels,  8 bits/pixel\r\n"
                                              "Image ID: 427A03\r\n");
}

// A map product swaps the filter, time and instrument lines for projection, resolution, scale and
// bounds. The long note stays in one piece, because BuildLabelSummary does not shorten lines;
// CutLongLines does that separately.
TEST(LabelSummary, MagellanSample) {
    auto label = TextLabel("FF17.LBL");
    ASSERT_EQ(label->GetProduct(), PRODUCT_MGN_MIDR);
    EXPECT_EQ(
        BuildLabelSummary(label.get()),
        "Target: VENUS  Spacecraft: MAGELLAN\r\n"
        "Mission phase: PRIMARY MISSION\r\n"
        "Note: DN = INT((MIN(MAX(RV,-20),30) + 20) * 5) + 1, where RV = radar crossection/area divided by "
        "the Muhleman Law and converted to decibels. Muhleman Law multiplicative constant of 0.0118 was "
        "used. (Note: Intention was to use 0.0188.)\r\n"
        "Projection type: SINUSOIDAL\r\n"
        "Resolution: 1407.4 <PIXEL/DEG>\r\n"
        "Scale: 75 <M/PIXEL>\r\n"
        "\tLatitude\tLongitude:\r\n"
        "    Min.\t-29.6357\t 322.0367\r\n"
        "    Max.\t-28.9092\t 322.8903\r\n"
        "Image size: 1024x1 pixels,  8 bits/pixel\r\n"
        "Image ID: F-MIDR.30S325;301\r\n");
}

TEST(LabelSummary, NoLabelIsEmpty) {
    EXPECT_EQ(BuildLabelSummary(nullptr), "");
    // An empty text still counts as one line, as the count is the number of line ends plus one.
    EXPECT_EQ(SummaryLineCount(""), 1);
}

// A line whose keywords are missing is left out, but the bits part is written even for an empty
// label, with "?" for the unknown depth. The pixel size needs LINE_SAMPLES: with it a missing
// height shows as "800x?", while LINES = 800 alone gives no size at all.
TEST(LabelSummary, Table) {
    // Only the size line is common to every label; it is left out of the cases that do not test it.
    const std::string noSize = "? bits/pixel\r\n";
    // The spacecraft name alone makes these labels Voyager products. In the unknown product case
    // VOYAGER_2 stands beside DATA_SET_ID = SOMETHING, and none of the Voyager lines appear. Day
    // texts follow the end of the image ID: +021 is "21st day after", +000 is "day of", and an ID
    // without digits also counts as day zero.
    const char* voyager = "SPACECRAFT_NAME = VOYAGER_1";
    // Both closest approach times go through the same T and Z replacement as other times, and each
    // is written without needing the other.
    const char* galileo = "DATA_SET_ID = GO-V/E-SSI-2-REDR-V1.0";
    // The bounds block hangs on MINIMUM_LATITUDE: without it the other three bounds are not shown,
    // and with it the missing ones stay blank. Values are cut to eight characters, not rounded,
    // and the minus sign counts, so -12.3456789 becomes -12.3456.
    const char* midr = "DATA_SET_ID = MGN-V-RDRS-5-MIDR-C1-V1.0";
    struct {
        const char* name;
        // Raw label lines, given to LabelOf in this order; they need no closing END.
        std::vector<std::string> lines;
        // A std::string rather than a pointer, because most texts are joined with noSize.
        std::string expected;
    } cases[] = {
        {"target and spacecraft",
         {"TARGET_NAME = JUPITER", "SPACECRAFT_NAME = VOYAGER_2"},
         "Target: JUPITER  Spacecraft: VOYAGER 2\r\n" + noSize},
        {"target body", {"TARGET_BODY = HALLEY"}, "Target: HALLEY  \r\n" + noSize},
        {"spacecraft only", {"SPACECRAFT_NAME = GIOTTO"}, "Spacecraft: GIOTTO\r\n" + noSize},
        {"mission phase fallback", {"MISSION_PHASE = CRUISE"}, "Mission phase: CRUISE\r\n" + noSize},
        {"note not applicable", {"NOTE = \"NOT APPLICABLE\""}, noSize},
        {"note not_applicable", {"NOTE = NOT_APPLICABLE"}, noSize},
        {"other note", {"NOTE = \"NOT APPLICABLE HERE\""}, "Note: NOT APPLICABLE HERE\r\n" + noSize},
        {"filter without exposure", {"FILTER_NAME = GREEN"}, "Filter name: GREEN  \r\n" + noSize},
        {"exposure without filter", {"EXPOSURE_DURATION = 1.5"}, "Exposure: 1.5\r\n" + noSize},
        {"exposure with its unit", {"EXPOSURE_DURATION = 38000 <ms>"}, "Exposure: 38000 ms\r\n" + noSize},
        {"exposure in another unit", {"EXPOSURE_DURATION = 2 <MIN>"}, "Exposure: 2 MIN\r\n" + noSize},
        {"event time",
         {"SPACECRAFT_EVENT_TIME = 1990-02-10T05:58:16Z"},
         "Image time: 1990-02-10 05:58:16 \r\n" + noSize},
        {"voyager day of",
         {voyager, "IMAGE_ID = 1550J1+000"},
         "Spacecraft: VOYAGER 1\r\nImage #1550, day of closest encounter\r\n" + noSize +
             "Image ID: 1550J1+000\r\n"},
        {"voyager days before",
         {voyager, "IMAGE_ID = 1550J1-012"},
         "Spacecraft: VOYAGER 1\r\nImage #1550, 12th day before closest encounter\r\n" + noSize +
             "Image ID: 1550J1-012\r\n"},
        {"voyager days after",
         {voyager, "IMAGE_ID = 1550J1+021"},
         "Spacecraft: VOYAGER 1\r\nImage #1550, 21st day after closest encounter\r\n" + noSize +
             "Image ID: 1550J1+021\r\n"},
        {"voyager third day",
         {voyager, "IMAGE_ID = 1550J1+003"},
         "Spacecraft: VOYAGER 1\r\nImage #1550, 3rd day after closest encounter\r\n" + noSize +
             "Image ID: 1550J1+003\r\n"},
        {"voyager last day",
         {voyager, "IMAGE_ID = 1550J1-001"},
         "Spacecraft: VOYAGER 1\r\nImage #1550, last day before closest encounter\r\n" + noSize +
             "Image ID: 1550J1-001\r\n"},
        {"voyager first day",
         {voyager, "IMAGE_ID = 1550J1+001"},
         "Spacecraft: VOYAGER 1\r\nImage #1550, first day after closest encounter\r\n" + noSize +
             "Image ID: 1550J1+001\r\n"},
        {"voyager short frame id",
         {voyager, "FRAME_ID = 12"},
         "Spacecraft: VOYAGER 1\r\nImage #12, 12th day after closest encounter\r\n" + noSize +
             "Image ID: 12\r\n"},
        {"voyager id without digits",
         {voyager, "IMAGE_ID = ABCDEFGH"},
         "Spacecraft: VOYAGER 1\r\nImage #ABCD, day of closest encounter\r\n" + noSize +
             "Image ID: ABCDEFGH\r\n"},
        {"voyager shutter",
         {voyager, "SHUTTER_MODE_ID = BOTSIM"},
         "Spacecraft: VOYAGER 1\r\nShutter mode: Both simultaneous\r\n" + noSize},
        {"voyager shutter fallback",
         {voyager, "INSTRUMENT_SHUTTER_MODE = WADARK"},
         "Spacecraft: VOYAGER 1\r\nShutter mode: Wide angle, shutter closed\r\n" + noSize},
        {"voyager unknown shutter",
         {voyager, "SHUTTER_MODE_ID = MANUAL"},
         "Spacecraft: VOYAGER 1\r\nShutter mode: MANUAL\r\n" + noSize},
        {"shutter outside voyager", {"SHUTTER_MODE_ID = BOTSIM", "INSTRUMENT_NAME = X"}, noSize},
        {"galileo times",
         {galileo, "TIME_FROM_CLOSEST_APPROACH = -0T01:02:03Z", "SATELLITE_TIME_FROM_CLST_APR = 2T00:00Z"},
         "Time from closest approach: -0 01:02:03 \r\nSatellite time from closest approach: 2 00:00 \r\n" +
             noSize},
        {"galileo one time",
         {galileo, "SATELLITE_TIME_FROM_CLST_APR = 5"},
         "Satellite time from closest approach: 5\r\n" + noSize},
        {"map lines",
         {midr, "DESCRIPTION = \"A_MAP\"", "ORBIT_NUMBER = 376", "MAP_SCALE = 225"},
         "Description: A MAP\r\nOrbit number: 376\r\nScale: 225\r\n" + noSize},
        {"map without minimum latitude",
         {midr, "MAXIMUM_LATITUDE = 1", "MINIMUM_LONGITUDE = 2", "MAXIMUM_LONGITUDE = 3"},
         noSize},
        {"map bounds cut to eight characters",
         {"DATA_SET_ID = MGN-V-RDRS-5-GDR-TOPOGRAPHIC-V1.0", "MINIMUM_LATITUDE = -12.3456789",
          "MAXIMUM_LATITUDE = 12.34567891", "MINIMUM_LONGITUDE = 100.123456"},
         "\tLatitude\tLongitude:\r\n    Min.\t-12.3456\t 100.1234\r\n    Max.\t12.34567\t \r\n" + noSize},
        {"viking dim map",
         {"DATA_SET_ID = VO1/VO2-M-VIS-5-DIM-B-V1.0", "MINIMUM_LATITUDE = 5"},
         "\tLatitude\tLongitude:\r\n    Min.\t5\t \r\n    Max.\t\t \r\n" + noSize},
        {"gdr slope map",
         {"DATA_SET_ID = MGN-V-RDRS-5-GDR-SLOPE", "MAP_RESOLUTION = 22"},
         "Resolution: 22\r\n" + noSize},
        {"ihw comet common lines only",
         {"DATA_SET_ID = IHW-C-LSPN-N-NDR-V1.0", "TARGET_NAME = HALLEY", "ORBIT_NUMBER = 1",
          "INSTRUMENT_NAME = CCD", "MINIMUM_LATITUDE = 1", "IMAGE_ID = 1550J1+003"},
         "Target: HALLEY  \r\n" + noSize + "Image ID: 1550J1+003\r\n"},
        {"unknown product common lines only",
         {"DATA_SET_ID = SOMETHING", "SPACECRAFT_NAME = VOYAGER_2", "INSTRUMENT_NAME = CCD",
          "IMAGE_ID = 1550J1+003", "DESCRIPTION = D", "TIME_FROM_CLOSEST_APPROACH = 1"},
         "Spacecraft: VOYAGER 2\r\n" + noSize + "Image ID: 1550J1+003\r\n"},
        {"clock count fallback", {"SPACECRAFT_CLOCK_COUNT = 123"}, "Clock count: 123\r\n" + noSize},
        {"size without lines",
         {"LINE_SAMPLES = 800", "SAMPLE_BITS = 8"},
         "Image size: 800x? pixels,  8 bits/pixel\r\n"},
        {"size from image lines",
         {"LINE_SAMPLES = 800", "IMAGE_LINES = 600"},
         "Image size: 800x600 pixels,  ? bits/pixel\r\n"},
        {"bits without size", {"LINES = 800", "SAMPLE_BITS = 16"}, "16 bits/pixel\r\n"},
        {"empty label", {}, noSize},
    };
    // Each case gets a fresh label, so no keyword or product carries over from the one before; the
    // name is printed on failure to find the row.
    for (const auto& c : cases) {
        auto label = LabelOf(c.lines);
        EXPECT_EQ(BuildLabelSummary(label.get()), c.expected) << c.name;
    }
}

TEST(LabelSummary, LineCountIsLineEndsPlusOne) {
    EXPECT_EQ(SummaryLineCount("? bits/pixel\r\n"), 2);
    EXPECT_EQ(SummaryLineCount("a\r\nb"), 2);
    // Only a CR directly followed by an LF ends a line; either of them alone does not count.
    EXPECT_EQ(SummaryLineCount("a\rb\nc"), 1);
    // The Voyager summary above has eleven lines, each with its line end, and the empty rest after
    // the last one makes twelve.
    EXPECT_EQ(SummaryLineCount(BuildLabelSummary(TextLabel("C2064910.IMG").get())), 12);
}

} // namespace

// A line longer than the limit is cut at a character's start and ended with an ellipsis; shorter lines
// and the line ends stay as they are.
TEST(LabelSummary, LongLinesAreCutWithAnEllipsis) {
    // The ellipsis character in UTF-8, three bytes long. It is added after the cut and does not
    // count towards the limit, so a cut line can be longer than the limit in bytes.
    const std::string ellipsis = "\xE2\x80\xA6";
    // "Target: MARS" is exactly twelve bytes, so a line at the limit is left whole.
    EXPECT_EQ(CutLongLines("Target: MARS\r\nImage ID: 1\r\n", 12), "Target: MARS\r\nImage ID: 1\r\n");
    // "Target: " takes eight of the twelve bytes, which leaves room for four x. The limit starts
    // afresh on the next line, and the line end after the cut is kept.
    EXPECT_EQ(CutLongLines("Target: " + std::string(3 << 20, 'x') + "\r\nNext\r\n", 12),
              "Target: xxxx" + ellipsis + "\r\nNext\r\n");
    // "é" is two bytes: the cut does not fall between them.
    EXPECT_EQ(CutLongLines("abcdefghijk\xC3\xA9z", 12), "abcdefghijk" + ellipsis);
    // A last line without a line end is cut as well, and none is added to it.
    EXPECT_EQ(CutLongLines(std::string(20, 'y'), 5), "yyyyy" + ellipsis);
}
