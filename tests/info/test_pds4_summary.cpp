// The Image Info text of a PDS4 product: the fields its label tells, then size and type.
#include "document/RasterLabel.h"
#include "info/LabelSummary.h"

#include <gtest/gtest.h>

// The layout is filled in by hand, so the summary is tested without a file or a reader. Each text
// field has its own value, so that a mix-up of two fields can't go unnoticed.
TEST(Pds4Summary, FieldsOfTheLabelThenSizeAndType) {
    RasterLayout l;
    l.m_strFormat = "pds4";
    l.m_eType = ESampleType::Int16;
    l.m_eOrder = EByteOrder::Lsb;
    // Lines and samples differ on purpose: the summary puts the samples first, 30x20, and a swap
    // would show.
    l.m_nLines = 20;
    l.m_nSamples = 30;
    l.m_info.m_strTitle = "Hazcam image";
    l.m_info.m_strTarget = "Mars, Phobos";
    l.m_info.m_strMission = "Mars Science Laboratory";
    l.m_info.m_strSpacecraft = "Curiosity";
    l.m_info.m_strInstrument = "Front Hazcam";
    l.m_info.m_strStartTime = "2012-08-06T05:17:57Z";
    l.m_info.m_strProductId = "urn:nasa:pds:msl:data:flb";
    // Two arrays make the "Array shown: 1 of 2" line appear; the first has the size of the layout.
    l.m_vecArrays = {{"a", "Array_2D_Image", {20, 30}}, {"b", "Array_2D", {2, 2}}};
    // The product's elements are no ODL keywords: none of them may reach the summary.
    l.m_vecLabelItems = {{"Observation_Area/Target_Identification/name", "Mars"}};
    // The item above says just "Mars" while the target field says "Mars, Phobos", so the expected
    // text shows which of the two was used.
    const auto label = CRasterLabel::Make(l, true);
    ASSERT_TRUE(label);
    EXPECT_EQ(BuildLabelSummary(label.get()), "Title: Hazcam image\r\n"
                                              "Target: Mars, Phobos\r\n"
                                              "Mission: Mars Science Laboratory\r\n"
                                              "Instrument host: Curiosity\r\n"
                                              "Instrument: Front Hazcam\r\n"
                                              "Start time: 2012-08-06 05:17:57 \r\n"
                                              "Logical identifier: urn:nasa:pds:msl:data:flb\r\n"
                                              "Array shown: 1 of 2\r\n"
                                              "Image size: 30x20 pixels, 1 band\r\n"
                                              "Sample type: int16 lsb\r\n");
}
