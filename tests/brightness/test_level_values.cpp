// The graph's DN texts for images of the modern path: the real value each end's level stands for.
#include "brightness/HeadlessBCDialog.h"
#include "brightness/TransferLine.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

// Checks that the graph's DN texts can show real values in place of sample numbers. The first test
// feeds a scale straight to the line, and the second lets the dialog take one from an opened
// document.
TEST(LevelValues, DnTextsShowScaledValuesWithTheUnit) {
    CTransferLine line;
    line.SetSampleBits(16);
    // At the default ends the texts work out as 265 x 2 + 1 = 531 and 10 x 2 + 1 = 21.
    line.SetValueScale(CLevelValues{10.0, 265.0, 2.0, 1.0, "K"});
    EXPECT_EQ(line.HighText(), "DN High = 531 K");
    EXPECT_EQ(line.LowText(), "DN Low  = 21 K");
    line.SetValueScale(std::nullopt);
    EXPECT_EQ(line.HighText(), "DN High = 65535") << "SFDU images keep their sample texts";
}

TEST(LevelValues, TheDialogTakesThemFromANormalisedDocument) {
    FakeUI ui;
    // With no frame in the services, the test has to hand the document to the dialog itself.
    ScopedServices services{&ui, nullptr, nullptr};
    auto doc = CreateDocument(DocClass::Img);
    ASSERT_TRUE(doc->OnOpenDocument(std::string(KELDAN_SOURCE_DIR) + "/samples/modern/pds3_1band_float.IMG"));
    CHeadlessBCDialog dialog;
    dialog.SetDocument(doc.get(), true);
    EXPECT_EQ(dialog.GetLine().HighText(), "DN High = 148.5");
    EXPECT_EQ(dialog.GetLine().LowText(), "DN Low  = 0");
    dialog.SetDocument(nullptr, false);
}

} // namespace
