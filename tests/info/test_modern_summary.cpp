// The Image Info text of a modern label: the common summary, then the fields a scientist looks for.
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "info/LabelSummary.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

// The document class is fixed here, so choosing a template by path plays no part. A failed open is
// returned as text, which then shows up in the failing comparison. The summary is returned by
// value and outlives the document.
std::string SummaryOf(const char* name) {
    FakeUI ui;
    // Declared before the document, so the services are still in place when the document is
    // destroyed.
    ScopedServices services{&ui, nullptr, nullptr};
    auto doc = CreateDocument(DocClass::Img);
    if (!doc->OnOpenDocument(std::string(KELDAN_SOURCE_DIR) + "/samples/modern/" + name))
        return "open failed";
    return BuildLabelSummary(doc->GetLabel());
}

TEST(ModernSummary, MslEdrShowsTheScientistsFields) {
    EXPECT_EQ(SummaryOf("FLB_431397159EDR_F0141262FHAZ00323M1.IMG"),
              "Target: MARS  Spacecraft: MARS SCIENCE LABORATORY\r\n"
              "Mission phase: PRIMARY SURFACE MISSION\r\n"
              "Exposure: 389.12 ms\r\n"
              "Instrument: FRONT HAZARD AVOIDANCE CAMERA LEFT STRING B\r\n"
              "Start time: 2013-09-02 12:40:04.754\r\n"
              "Product ID: FLB_431397159EDR_F0141262FHAZ00323M1\r\n"
              "Image size: 1024x1024 pixels, 1 band\r\n"
              "Sample type: int16 msb\r\n"
              "Values: 31 to 2588\r\n");
}

TEST(ModernSummary, AModernMidrKeepsTheMapSection) {
    // The minimum row gives latitude, then longitude; both are the FF01 limits that the Magellan
    // projection test checks. Only fragments are compared, so other lines of the summary may
    // change freely.
    const std::string text = SummaryOf("FF01.LBL");
    EXPECT_NE(text.find("Projection type: SINUSOIDAL\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Min.\t-18.1813\t 141.6269\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sample type: uint8\r\n"), std::string::npos) << text;
}

TEST(ModernSummary, TheShownBandOfAMultiBandImage) {
    FakeUI ui;
    ScopedServices services{&ui, nullptr, nullptr};
    auto doc = CreateDocument(DocClass::Img);
    ASSERT_TRUE(doc->OnOpenDocument(std::string(KELDAN_SOURCE_DIR) + "/samples/modern/pds3_3bands.IMG"));
    // SelectBand counts from 0 while the text counts from 1, so band 2 is shown as 3.
    ASSERT_TRUE(doc->SelectBand(2));
    const std::string text = BuildLabelSummary(doc->GetLabel());
    EXPECT_NE(text.find("Image size: 10x10 pixels, 3 bands\r\nSample type: int16 msb\r\nBand shown: 3\r\n"),
              std::string::npos)
        << text;
}

} // namespace
