// Color > Stretch in the brightness/contrast logic: which table each stretch makes from the graph's
// histogram, how a curve lives with the line's handles, Negative, Reset and the fields, the percent
// numbers of the Options dialog, and the curve each image keeps when the dialog comes back to it.
#include "brightness/BCState.h"

#include "FakeControls.h"
#include "platform/Profile.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

class DialogStretchTest : public ::testing::Test {
protected:
    DialogStretchTest() : services(&ui, &frame) {
        controls.state = &state;
        state.OnInitDialog();
        // Counts at 20, 40 and 200: the ends of min/max are 20 and 200.
        doc.Bins()[20] = 10;
        doc.Bins()[40] = 80;
        doc.Bins()[200] = 10;
        state.SetDocument(&doc, true);
    }

    static TransferTable Inverted(TransferTable t) {
        InvertTable(t);
        return t;
    }

    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services;
    FakeControls controls;
    CBCState state{controls};
    TestDoc doc;
};

} // namespace

TEST_F(DialogStretchTest, EachStretchMakesItsTableAndApplies) {
    state.OnStretch(STRETCH_MINMAX);
    EXPECT_EQ(controls.line.GetP0().x, 20);
    EXPECT_EQ(controls.line.GetP1().x, 200);
    EXPECT_EQ(state.GetCurve(), STRETCH_LINE);
    EXPECT_FALSE(controls.drawnCurve); // the line is drawn as a line
    EXPECT_EQ(controls.appliedTables.back()[20], 0);
    EXPECT_EQ(controls.appliedTables.back()[200], 255);

    state.OnStretch(STRETCH_EQUALIZE);
    EXPECT_TRUE(state.IsCurve());
    EXPECT_EQ(state.GetTransferTable(), *EqualizeTable(doc.Bins()));
    // What is drawn is what is applied.
    EXPECT_EQ(controls.drawnCurve, state.GetTransferTable());
    EXPECT_EQ(controls.appliedTables.back(), state.GetTransferTable());

    state.OnStretch(STRETCH_SQRT);
    EXPECT_EQ(state.GetTransferTable(), CurveTable(STRETCH_SQRT, 20, 200));
    state.OnStretch(STRETCH_LOG);
    EXPECT_EQ(state.GetTransferTable(), CurveTable(STRETCH_LOG, 20, 200));
    EXPECT_EQ(controls.applies, 4);
}

TEST_F(DialogStretchTest, ACurveStaysWhenTheEndsMoveAndGoesWithResetOrTypedValues) {
    state.OnStretch(STRETCH_LOG);
    // The percent clip moves the ends; the curve follows them (10 % reached at 20, 90 % at 40).
    ASSERT_TRUE(state.SetStretch(CStretch{STRETCH_PERCENT, 10, 90}));
    EXPECT_EQ(state.GetCurve(), STRETCH_LOG);
    EXPECT_EQ(state.GetTransferTable(), CurveTable(STRETCH_LOG, 20, 40));
    // A handle drag reports the new line: the drawn curve moves with it.
    controls.line.SetEnds(30, 100);
    state.OnNotify(IDC_LUMGRAPH, BCN_CHANGED);
    EXPECT_EQ(controls.drawnCurve, CurveTable(STRETCH_LOG, 30, 100));

    controls.Type(IDC_BRIGHTNESS, "60");
    EXPECT_EQ(state.GetCurve(), STRETCH_LINE);
    EXPECT_FALSE(controls.drawnCurve);
    EXPECT_EQ(controls.appliedTables.back()[0], controls.line.TransferValue(0));

    state.OnStretch(STRETCH_SQRT);
    state.OnReset();
    EXPECT_EQ(state.GetCurve(), STRETCH_LINE);
    TransferTable identity = IdentityTable();
    EXPECT_EQ(state.GetTransferTable(), identity);
    EXPECT_FALSE(controls.drawnCurve);
}

TEST_F(DialogStretchTest, NegativeTurnsACurvesTableOver) {
    state.OnStretch(STRETCH_EQUALIZE);
    const TransferTable curve = state.GetTransferTable();
    controls.negativeCheck = true;
    state.OnNegative();
    EXPECT_EQ(state.GetTransferTable(), Inverted(curve));
    EXPECT_EQ(controls.drawnCurve, Inverted(curve));
    // The table carries the negative: the document is not asked to invert it again.
    EXPECT_TRUE(state.GetNegative());
    EXPECT_FALSE(state.GetAppliedNegative());
    // Back on the line the flag is the document's again.
    state.OnStretch(STRETCH_LINE);
    EXPECT_TRUE(state.GetAppliedNegative());
}

TEST_F(DialogStretchTest, StretchesNeedCountedPixels) {
    TestDoc empty; // every pixel special: no bin counts
    state.SetDocument(&empty, true);
    const int applies = controls.applies;
    for (EStretchKind kind : {STRETCH_MINMAX, STRETCH_PERCENT, STRETCH_EQUALIZE}) {
        state.OnStretch(kind);
        EXPECT_EQ(state.GetCurve(), STRETCH_LINE) << kind;
    }
    EXPECT_EQ(controls.applies, applies);
    // The curves between the ends need no histogram.
    state.OnStretch(STRETCH_SQRT);
    EXPECT_EQ(state.GetCurve(), STRETCH_SQRT);
    state.SetDocument(&doc, true);
}

TEST_F(DialogStretchTest, EachImageKeepsItsCurveAndANewImageStartsOnTheLine) {
    TestDoc other;
    other.Bins()[5] = 1;
    state.OnStretch(STRETCH_EQUALIZE);
    state.SetDocument(&other, false);
    EXPECT_EQ(state.GetCurve(), STRETCH_LINE);
    state.OnStretch(STRETCH_SQRT);
    state.SetDocument(&doc, false);
    EXPECT_EQ(state.GetCurve(), STRETCH_EQUALIZE);
    EXPECT_EQ(state.GetTransferTable(), *EqualizeTable(doc.Bins()));
    state.SetDocument(&other, false);
    EXPECT_EQ(state.GetCurve(), STRETCH_SQRT);
    // Another image read into the same document starts again.
    state.SetDocument(&other, true);
    EXPECT_EQ(state.GetCurve(), STRETCH_LINE);
}

TEST_F(DialogStretchTest, PercentNumbersComeFromTheOptionsDialogAndTheProfile) {
    EXPECT_EQ(state.GetPercentLow(), 0.5);
    EXPECT_EQ(state.GetPercentHigh(), 99.5);
    controls.optionsAnswer = true;
    controls.percentChoice = {10, 90};
    state.OnOptions();
    EXPECT_EQ(controls.percentShown, (std::pair<double, double>{0.5, 99.5}));
    EXPECT_EQ(AfxGetProfileString("Graph", "PercentLow", "", 19), "10");
    EXPECT_EQ(AfxGetProfileString("Graph", "PercentHigh", "", 19), "90");
    state.OnStretch(STRETCH_PERCENT);
    EXPECT_EQ(controls.line.GetP0().x, 20);
    EXPECT_EQ(controls.line.GetP1().x, 40);

    // A pair out of order is not taken.
    controls.percentChoice = {60, 40};
    state.OnOptions();
    EXPECT_EQ(state.GetPercentLow(), 10);
    EXPECT_EQ(AfxGetProfileString("Graph", "PercentLow", "", 19), "10");

    // The next start reads them; a hand-edited bad pair gives the defaults.
    CBCState next{controls};
    next.OnInitDialog();
    EXPECT_EQ(next.GetPercentLow(), 10);
    EXPECT_EQ(next.GetPercentHigh(), 90);
    AfxWriteProfileString("Graph", "PercentHigh", "200");
    next.OnInitDialog();
    EXPECT_EQ(next.GetPercentLow(), 0.5);
    EXPECT_EQ(next.GetPercentHigh(), 99.5);
}
