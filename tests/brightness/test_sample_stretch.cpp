// The automatic stretch of a real Voyager frame: narrow-angle camera, 0.48 s exposure, so the tail
// search starts at bin 21 and the low tail takes 1 % of the counts.
#include "FakeControls.h"
#include "brightness/AutoStretch.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string SamplePath(const char* name) {
    return std::string(KELDAN_SOURCE_DIR) + "/samples/" + name;
}

} // namespace

TEST(SampleStretch, VoyagerFrameStretchesFromItsHistogram) {
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services(&ui, &frame);
    std::unique_ptr<CKeldanDoc> docs[] = {std::make_unique<CPDSImgDoc>(), std::make_unique<CPDSCmprsDoc>()};
    const char* files[] = {"C2064910.IMG", "C2064910.IMQ"};
    for (int i = 0; i < 2; ++i) {
        CKeldanDoc& doc = *docs[i];
        ASSERT_TRUE(doc.OnOpenDocument(SamplePath(files[i]))) << files[i];
        ASSERT_NE(doc.GetHistogram(), nullptr);
        const CStretchSettings s = GetStretchSettings(doc.GetLabel());
        EXPECT_EQ(s.first, 21);
        EXPECT_EQ(s.fracLow, 0.01f);
        // Total 456136 over bins 21 ... 253: tails of 2280 (high) and 4561 (low) counts.
        EXPECT_EQ(ComputeAutoStretch(doc.GetHistogram(), doc.GetLabel()), (CStretchEnds{22, 139}))
            << files[i];

        FakeControls controls;
        CBCState state(controls);
        controls.state = &state;
        state.SetDocument(&doc, true);
        state.OnAuto();
        EXPECT_EQ(controls.line.GetP0(), (CPoint{22, 255}));
        EXPECT_EQ(controls.line.GetP1(), (CPoint{139, 0}));
        EXPECT_EQ(state.GetTransferTable()[22], 0);
        EXPECT_EQ(state.GetTransferTable()[139], 255);
        EXPECT_EQ(controls.applies, 1);
    }
}
