/*
 * The tests drive CBCState through a fake set of controls and compare what it then holds, shows
 * and hands on to the image. A typed text, slider move, graph change, button or document switch
 * goes into the state, which brings the fields, sliders, check box and graph line into step and
 * applies a 256-entry table where the action calls for it. The fake counts those applies and keeps
 * their tables, so the tests can tell showing a value from applying it. OnInitDialog comes first,
 * since it reads the stored options and fills the controls. Fixture tests share one state with
 * faked services; the profile tests build their own state, as they need the stored values in place
 * before the start.
 */
#include "brightness/BCState.h"
#include <memory>

#include "FakeControls.h"
#include "platform/Profile.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared and destroyed in reverse. So the scoped profile
// is in place before anything else, services gets pointers to ui and frame, which outlive it, and
// state refers to controls, which outlives it too. Keep this order when adding members.
class BCStateTest : public ::testing::Test {
protected:
    // The fake needs its pointer back to the state before OnInitDialog runs, because a change in a
    // field reaches the state through that pointer.
    BCStateTest() : services(&ui, &frame) {
        controls.state = &state;
        state.OnInitDialog();
    }

    // The values every view shows agree with the dialog's state.
    void ExpectInStep(float brightness, float contrast, bool negative) {
        // The state may differ by float rounding, but the sliders and the line are compared
        // exactly further down: they must hold the very value the state was given.
        EXPECT_FLOAT_EQ(state.GetBrightness(), brightness);
        EXPECT_FLOAT_EQ(state.GetContrast(), contrast);
        EXPECT_EQ(state.GetNegative(), negative);
        EXPECT_EQ(controls.brightnessText, std::to_string(static_cast<int>(brightness + 0.5f)));
        EXPECT_EQ(controls.contrastText, std::to_string(static_cast<int>(contrast + 0.5f)));
        EXPECT_EQ(controls.negativeCheck, negative);
        // The expected level is counted down from 100: 33.4 gives 100.5 - 33.4 = 67.1, cut to 67,
        // so level 33. An exact half goes down here but up in the text fields: 50.5 gives level 50
        // and text 51.
        EXPECT_EQ(controls.brightSlider.GetLevel(), SliderLevelFor(brightness));
        EXPECT_EQ(controls.contrastSlider.GetLevel(), SliderLevelFor(contrast));
        EXPECT_EQ(controls.line.GetBrightness(), brightness);
        EXPECT_EQ(controls.line.GetContrast(), contrast);
        EXPECT_EQ(controls.line.GetNegative(), negative);
    }

    // A slider set to a value shows it rounded to a whole level.
    static float SliderLevelFor(float v) { return 100.0f - static_cast<float>(static_cast<int>(100.5 - v)); }

    static TransferTable Identity() {
        TransferTable t;
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        return t;
    }

    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services;
    FakeControls controls;
    CBCState state{controls};
};

} // namespace

// Brightness 50 and contrast 50 stand for the line that maps every value to itself, so the table
// is already usable after OnInitDialog, before anything has been applied.
TEST_F(BCStateTest, StartsWithDefaultsAndIdentityTable) {
    EXPECT_EQ(state.GetTransferTable(), Identity());
    EXPECT_EQ(state.GetBrightnessField(), 50);
    EXPECT_EQ(state.GetContrastField(), 50);
    DisplaySettings d = CBCState::GetDefaultSettings();
    EXPECT_EQ(d.fBrightness, 50.0f);
    EXPECT_EQ(d.fContrast, 50.0f);
    EXPECT_EQ(d.bNegative, 0);
}

TEST_F(BCStateTest, SetStateClampsAndShowsEverywhere) {
    // Out-of-range arguments are clamped to the nearest limit, not refused: 120 becomes 100 and -3
    // becomes 0. Typed values are treated differently; they raise a message and change nothing.
    state.SetState(120.0f, -3.0f, true);
    ExpectInStep(100.0f, 0.0f, true);
    // Fractions survive in the state and the line, while the fields show whole numbers: 33.4 reads
    // 33 and 66.6 reads 67.
    state.SetState(33.4f, 66.6f, false);
    ExpectInStep(33.4f, 66.6f, false);
    EXPECT_EQ(controls.applies, 0); // nothing is applied by setting the state
}

TEST_F(BCStateTest, TypedValuesApplyInvalidOnesChangeNothing) {
    controls.Type(IDC_BRIGHTNESS, "15");
    ExpectInStep(15.0f, 50.0f, false);
    ASSERT_EQ(controls.applies, 1);
    // This table is the reference for the invalid entries below; after each of them the state must
    // still hold exactly this one.
    TransferTable applied = state.GetTransferTable();
    EXPECT_NE(applied, Identity());

    // A whole number outside 0 to 100 gets the range message, even one too large for a 32-bit
    // integer. Text that is not a whole number, including an empty field or trailing characters,
    // gets the other message.
    struct Case {
        unsigned field;
        const char* text;
        const char* message;
    } cases[] = {
        {IDC_BRIGHTNESS, "150", "Please enter an integer between 0 and 100."},
        {IDC_BRIGHTNESS, "-1", "Please enter an integer between 0 and 100."},
        {IDC_BRIGHTNESS, "99999999999", "Please enter an integer between 0 and 100."},
        {IDC_BRIGHTNESS, "", "Please enter an integer."},
        {IDC_BRIGHTNESS, "1x", "Please enter an integer."},
        {IDC_BRIGHTNESS, "1.5", "Please enter an integer."},
        {IDC_CONTRAST, "101", "Please enter an integer between 0 and 100."},
        {IDC_CONTRAST, "abc", "Please enter an integer."},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        controls.failedFields.clear();
        // Both fields are put back because an entry in one of them makes the state read both. A
        // bad brightness text left from an earlier case would be reported in place of the contrast
        // error under test.
        controls.brightnessText = "15", controls.contrastText = "50";
        controls.Type(c.field, c.text);
        // This has to be an ASSERT, as the next lines read messages[0].
        ASSERT_EQ(ui.messages.size(), 1u) << c.text;
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(controls.failedFields, std::vector<unsigned>{c.field});
        EXPECT_FLOAT_EQ(state.GetBrightness(), 15.0f);
        EXPECT_FLOAT_EQ(state.GetContrast(), 50.0f);
        EXPECT_EQ(controls.brightSlider.GetLevel(), 15.0f);
        EXPECT_EQ(controls.line.GetBrightness(), 15.0f);
        EXPECT_EQ(state.GetTransferTable(), applied);
        // The count is still the one from typing 15.
        EXPECT_EQ(controls.applies, 1);
    }
}

TEST_F(BCStateTest, BrightnessFieldIsCheckedFirst) {
    // Both fields are wrong in different ways, so the message tells which was read first: "x" is
    // not an integer, while 500 would give the range message. Checking stops at the first error,
    // hence a single message.
    controls.brightnessText = "x";
    controls.Type(IDC_CONTRAST, "500");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer.");
}

TEST_F(BCStateTest, TypedValuesWithBlanksAndSign) {
    controls.contrastText = " +70 ";
    // Typing in the brightness field also takes up the contrast text set above, which is how 70
    // reaches the state.
    controls.Type(IDC_BRIGHTNESS, "100");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FLOAT_EQ(state.GetBrightness(), 100.0f);
    EXPECT_FLOAT_EQ(state.GetContrast(), 70.0f);
    EXPECT_EQ(controls.contrastSlider.GetLevel(), 70.0f);
    EXPECT_EQ(controls.contrastText, " +70 "); // the user's text stays as typed
}

TEST_F(BCStateTest, OwnFieldWritesAreNotTakenForTyping) {
    // The fake reports every write as a change, as the edit controls do.
    state.SetState(20.0f, 80.0f, false);
    // Writing the fields makes the fake report changes while the state is still updating them. If
    // the state took these for typing, it would apply the table here.
    EXPECT_EQ(controls.applies, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BCStateTest, SliderNotifications) {
    struct Case {
        unsigned slider;
        float level;
        float brightness, contrast;
    } cases[] = {
        {IDC_BRIGHTSLIDER, 100.0f, 99.0f, 50.0f}, // the brightness slider stops at 99
        {IDC_BRIGHTSLIDER, 0.0f, 1.0f, 50.0f},       {IDC_BRIGHTSLIDER, 73.0f, 73.0f, 50.0f},
        {IDC_CONTRASTSLIDER, 100.0f, 50.0f, 100.0f}, {IDC_CONTRASTSLIDER, 0.0f, 50.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Every case starts from 50/50, so the value that its slider does not control must still
        // be 50 afterwards.
        state.SetState(50.0f, 50.0f, false);
        controls.Slider(c.slider).SetLevel(c.level);
        state.OnNotify(c.slider, BCN_CHANGED);
        // The brightness slider covers 1 to 99 and the contrast slider 0 to 100. Brightness 100
        // can still be reached by typing or through the graph.
        EXPECT_FLOAT_EQ(state.GetBrightness(), c.brightness);
        EXPECT_FLOAT_EQ(state.GetContrast(), c.contrast);
        EXPECT_EQ(controls.brightnessText, std::to_string(static_cast<int>(c.brightness)));
        EXPECT_EQ(controls.contrastText, std::to_string(static_cast<int>(c.contrast)));
        EXPECT_EQ(controls.line.GetBrightness(), c.brightness);
        EXPECT_EQ(controls.line.GetContrast(), c.contrast);
        EXPECT_EQ(controls.applies, 0); // applied only at the release
    }
    state.OnNotify(IDC_CONTRASTSLIDER, BCN_RELEASED);
    EXPECT_EQ(controls.applies, 1);
}

TEST_F(BCStateTest, GraphNotificationSetsFieldsAndSliders) {
    controls.line.SetEnds(10, 200);
    state.OnNotify(IDC_LUMGRAPH, BCN_CHANGED);
    // Brightness follows the middle of the line: (10 + 200) / 2 = 105, and 100 - 100 * 105 / 255 =
    // 58.82. Contrast follows its angle as a share of 90 degrees: atan(255 / 190) is 53.31
    // degrees, which gives 59.23.
    EXPECT_NEAR(state.GetBrightness(), 58.8235, 1e-3);
    EXPECT_NEAR(state.GetContrast(), 59.2336, 1e-3);
    EXPECT_EQ(controls.brightnessText, "59");
    EXPECT_EQ(controls.contrastText, "59");
    EXPECT_EQ(controls.brightSlider.GetLevel(), 59.0f);
    EXPECT_EQ(controls.contrastSlider.GetLevel(), 59.0f);
    EXPECT_EQ(controls.line.GetP0(), (CPoint{10, 255})); // the graph keeps its line
    EXPECT_EQ(controls.applies, 0);
    // A vertical line may reach brightness 100 through the graph.
    controls.line.SetEnds(0, 0);
    state.OnNotify(IDC_LUMGRAPH, BCN_CHANGED);
    EXPECT_FLOAT_EQ(state.GetBrightness(), 100.0f);
    state.OnNotify(IDC_LUMGRAPH, BCN_RELEASED);
    EXPECT_EQ(controls.applies, 1);
    EXPECT_EQ(controls.appliedTables.back()[0], 0);
    EXPECT_EQ(controls.appliedTables.back()[1], 255);
}

TEST_F(BCStateTest, ResetFromAnyState) {
    state.SetState(10.0f, 90.0f, true);
    state.OnReset();
    ExpectInStep(50.0f, 50.0f, false);
    // The graph's y runs downwards, so y 255 is output 0 and y 0 is output 255. These two points
    // are the diagonal of the identity table.
    EXPECT_EQ(controls.line.GetP0(), (CPoint{0, 255}));
    EXPECT_EQ(controls.line.GetP1(), (CPoint{255, 0}));
    EXPECT_EQ(controls.brightSlider.GetPosition(), 50);
    EXPECT_EQ(controls.contrastSlider.GetPosition(), 50);
    // SetState applies nothing, so this single apply comes from OnReset.
    ASSERT_EQ(controls.applies, 1);
    EXPECT_EQ(controls.appliedTables.back(), Identity());
}

TEST_F(BCStateTest, NegativeKeepsTheLine) {
    state.SetState(40.0f, 60.0f, false);
    // The table is brought up to the 40/60 line before it is copied, so the comparison at the end
    // shows the effect of OnNegative alone.
    state.RefreshTable();
    TransferTable before = state.GetTransferTable();
    // OnNegative gets no argument, so the check box must already have its new value when it is
    // called.
    controls.negativeCheck = true;
    state.OnNegative();
    EXPECT_TRUE(state.GetNegative());
    EXPECT_TRUE(controls.line.GetNegative());
    EXPECT_EQ(controls.applies, 1);
    // On a straight line, negative is a flag beside the table and not part of it. Building it into
    // the table as well would invert the image twice.
    EXPECT_EQ(state.GetTransferTable(), before);
}

TEST_F(BCStateTest, SwitchingDocumentsBringsBackEachOnesSettings) {
    TestDoc a, b;
    a.Bins()[7] = 1;
    b.SetDisplaySettings({30.0f, 70.0f, 1});
    state.SetDocument(&a, true);
    EXPECT_EQ(controls.line.GetHistogram(), a.GetHistogram());
    ExpectInStep(50.0f, 50.0f, false);
    controls.Type(IDC_BRIGHTNESS, "20");

    // The switch first stores the current values in the document being left and then loads those
    // of the new one. In the other order, a would receive 30/70 and lose the 20 typed for it.
    state.SetDocument(&b, false);
    EXPECT_EQ(controls.line.GetHistogram(), b.GetHistogram());
    ExpectInStep(30.0f, 70.0f, true);
    EXPECT_EQ(a.GetDisplaySettings().fBrightness, 20.0f);
    // The table follows the new document's line; nothing is applied by switching.
    EXPECT_EQ(state.GetTransferTable()[128], controls.line.TransferValue(128));
    // The one apply is from typing 20 into the first document's settings.
    EXPECT_EQ(controls.applies, 1);

    state.SetDocument(&a, false);
    ExpectInStep(20.0f, 50.0f, false);
    EXPECT_EQ(b.GetDisplaySettings().fContrast, 70.0f);
    EXPECT_EQ(b.GetDisplaySettings().bNegative, 1);
}

// While a document is current, the dialog's values are the ones that count. Settings written into
// the document from outside, like the defaults below, are overwritten at the next SetDocument.
TEST_F(BCStateTest, SameDocumentReloadsOnlyWhenForced) {
    TestDoc a;
    state.SetDocument(&a, true);
    state.SetState(25.0f, 50.0f, false);
    state.SetDocument(&a, false); // stores, does not reload
    EXPECT_EQ(a.GetDisplaySettings().fBrightness, 25.0f);
    EXPECT_FLOAT_EQ(state.GetBrightness(), 25.0f);
    a.SetDisplaySettings(CBCState::GetDefaultSettings());
    state.SetDocument(&a, true); // stores again first, then reloads what it stored
    EXPECT_FLOAT_EQ(state.GetBrightness(), 25.0f);
}

TEST_F(BCStateTest, NoDocumentMeansNoHistogram) {
    TestDoc a;
    state.SetDocument(&a, true);
    state.SetState(35.0f, 50.0f, false);
    state.SetDocument(nullptr, false);
    EXPECT_EQ(controls.line.GetHistogram(), nullptr);
    EXPECT_EQ(state.GetDocument(), nullptr);
    // Leaving for no document stores the values just as a switch to another document does.
    EXPECT_EQ(a.GetDisplaySettings().fBrightness, 35.0f);
}

TEST_F(BCStateTest, FreedDocumentIsNoLongerReferred) {
    TestDoc other;
    // The document is held by pointer so that it can be destroyed in the middle of the test while
    // the state lives on.
    auto a = std::make_unique<TestDoc>();
    state.SetDocument(a.get(), true);
    state.OnDocumentFreed(&other, false);
    EXPECT_EQ(controls.line.GetHistogram(), a->GetHistogram()) << "another document's buffers are not ours";
    // Re-opening in place frees the buffers first: the graph drops the histogram, the document stays current.
    state.OnDocumentFreed(a.get(), false);
    EXPECT_EQ(controls.line.GetHistogram(), nullptr);
    EXPECT_EQ(state.GetDocument(), a.get());
    // A closed document is forgotten, so the next switch does not store into it.
    state.OnDocumentFreed(a.get(), true);
    // The document is destroyed before the next SetDocument, which stores into whatever document
    // is still current. Without the notice above, that store would write to freed memory.
    a.reset();
    EXPECT_EQ(state.GetDocument(), nullptr);
    state.SetDocument(&other, false);
    EXPECT_EQ(state.GetDocument(), &other);
}

TEST_F(BCStateTest, SampleBitsFromTheLabel) {
    TestDoc sixteen({"RECORD_BYTES = 1", "^IMAGE = 1", "LINES = 1", "LINE_SAMPLES = 1", "SAMPLE_BITS = 16"});
    TestDoc unlabelled;
    state.SetDocument(&sixteen, true);
    EXPECT_EQ(controls.line.GetSampleBits(), 16);
    // The 16-bit document comes first, so the 8 seen here is the value set for a missing label and
    // not a leftover from the start.
    state.SetDocument(&unlabelled, true);
    EXPECT_EQ(controls.line.GetSampleBits(), 8);
}

TEST_F(BCStateTest, AutoWithLabelLimitsPutsTheEndsOnThem) {
    TestDoc doc({"RECORD_BYTES = 1", "^IMAGE = 1", "LINES = 1", "LINE_SAMPLES = 1", "SAMPLE_BITS = 8",
                 "STRETCHED_FLAG = FALSE", "STRETCH_MINIMUM = (10,12)", "STRETCH_MAXIMUM = (200,210)"});
    state.SetDocument(&doc, true);
    state.OnAuto();
    // With several values in the label, the first of each list is used: 10 from (10,12) and 200
    // from (200,210).
    EXPECT_EQ(controls.line.GetP0(), (CPoint{10, 255}));
    EXPECT_EQ(controls.line.GetP1(), (CPoint{200, 0}));
    EXPECT_EQ(controls.brightnessText, "59");
    EXPECT_EQ(controls.brightSlider.GetLevel(), 59.0f);
    ASSERT_EQ(controls.applies, 1);
    EXPECT_EQ(controls.appliedTables.back()[10], 0);
    // Input 105 lies halfway between the ends: (105 - 10) / 190 * 255 = 127.5, rounded up to 128.
    // Inputs at or below 10 give 0 and those above 200 stay at 255.
    EXPECT_EQ(controls.appliedTables.back()[105], 128);
    EXPECT_EQ(controls.appliedTables.back()[201], 255);
}

TEST_F(BCStateTest, AutoWithoutDocumentOrHistogramAppliesTheUnchangedTable) {
    state.SetState(30.0f, 50.0f, false);
    state.RefreshTable();
    TransferTable before = state.GetTransferTable();
    state.OnAuto();
    // Auto applies even when it finds no limits to work from; the table and the brightness are
    // then the ones from before.
    EXPECT_EQ(controls.applies, 1);
    EXPECT_EQ(controls.appliedTables.back(), before);
    EXPECT_FLOAT_EQ(state.GetBrightness(), 30.0f);
}

// Only the exact text "Part" starts the dialog collapsed. A missing entry, another word or another
// case of the letters starts it expanded.
TEST(BCStateProfile, ExpandStateFromTheProfile) {
    struct Case {
        const char* value;
        bool expanded;
        const char* button;
    } cases[] = {{nullptr, true, "EXPANDF"},
                 {"Part", false, "EXPANDT"},
                 {"part", true, "EXPANDF"},
                 {"Full", true, "EXPANDF"}};
    for (const auto& c : cases) {
        // A fresh profile for each case keeps a value written by one from reaching the next, which
        // matters for the case that needs the entry missing.
        ScopedProfile profile;
        if (c.value)
            AfxWriteProfileString("Control", "BCDlg", c.value);
        FakeControls controls;
        CBCState state(controls);
        state.OnInitDialog();
        EXPECT_EQ(state.IsExpanded(), c.expanded) << (c.value ? c.value : "-");
        EXPECT_EQ(controls.shownExpanded, std::vector<bool>{c.expanded});
        EXPECT_EQ(controls.buttonText, c.button);
    }
}

TEST(BCStateProfile, ExpandButtonTogglesAndPersists) {
    ScopedProfile profile;
    FakeControls controls;
    CBCState state(controls);
    state.OnInitDialog();
    state.OnExpand();
    EXPECT_FALSE(state.IsExpanded());
    EXPECT_EQ(controls.buttonText, "EXPANDT");
    // The new state is written at the click, so it does not depend on how the dialog is closed
    // later.
    EXPECT_EQ(AfxGetProfileString("Control", "BCDlg", "", 19), "Part");
    state.OnExpand();
    EXPECT_TRUE(state.IsExpanded());
    EXPECT_EQ(controls.buttonText, "EXPANDF");
    EXPECT_EQ(AfxGetProfileString("Control", "BCDlg", "", 19), "Full");
    EXPECT_EQ(controls.shownExpanded, (std::vector<bool>{true, false, true}));
}

// A missing option counts as on, as Histogram shows, but one that is present and not exactly
// "TRUE" counts as off. The entries are written before OnInitDialog because that is where they are
// read.
TEST(BCStateProfile, GraphOptionsFromTheProfile) {
    ScopedProfile profile;
    AfxWriteProfileString("Graph", "DN", "FALSE");
    AfxWriteProfileString("Graph", "Grid", "true"); // only "TRUE" counts
    FakeControls controls;
    CBCState state(controls);
    state.OnInitDialog();
    EXPECT_FALSE(state.GetShowDN());
    EXPECT_TRUE(state.GetShowHistogram());
    EXPECT_FALSE(state.GetShowGrid());
    EXPECT_FALSE(controls.line.GetShowDN());
    EXPECT_TRUE(controls.line.GetShowHistogram());
    EXPECT_FALSE(controls.line.GetShowGrid());
}

TEST(BCStateProfile, OptionsOkWritesCancelDoesNot) {
    ScopedProfile profile;
    FakeControls controls;
    CBCState state(controls);
    state.OnInitDialog();

    controls.optionsAnswer = false;
    controls.optionsChoice[0] = 0, controls.optionsChoice[1] = 0, controls.optionsChoice[2] = 0;
    state.OnOptions();
    EXPECT_EQ(controls.optionsShown, (std::vector<BOOL16>{1, 1, 1, 1})); // DN, Grid, Histogram, Live
    EXPECT_TRUE(state.GetShowGrid());
    EXPECT_EQ(controls.graphRedraws, 0);
    // The fallback "none" comes back only if the entry was not written, so it tells a cancelled
    // dialog from one that stored a value.
    EXPECT_EQ(AfxGetProfileString("Graph", "Grid", "none", 19), "none");

    controls.optionsAnswer = true;
    controls.optionsChoice[0] = 1, controls.optionsChoice[1] = 0, controls.optionsChoice[2] = 1,
    controls.optionsChoice[3] = 0; // Grid and Live cleared
    state.OnOptions();
    EXPECT_FALSE(state.GetLive());
    EXPECT_EQ(AfxGetProfileString("Graph", "Live", "none", 19), "FALSE");
    EXPECT_FALSE(state.GetShowGrid());
    EXPECT_FALSE(controls.line.GetShowGrid());
    EXPECT_TRUE(controls.line.GetShowDN());
    EXPECT_EQ(controls.graphRedraws, 1);
    EXPECT_EQ(AfxGetProfileString("Graph", "Grid", "none", 19), "FALSE");
    // OK writes the options that did not change as well, so entries missing until now appear in
    // the profile.
    EXPECT_EQ(AfxGetProfileString("Graph", "DN", "none", 19), "TRUE");
    EXPECT_EQ(AfxGetProfileString("Graph", "Histogram", "none", 19), "TRUE");
}

TEST_F(BCStateTest, DragChangesApplyOncePostedWhenTheImageKeepsUp) {
    TestDoc doc;
    doc.SetImageSize({1000, 1000});
    state.SetDocument(&doc, true);
    // An apply is posted during a drag if the control named here is the one that sends the change.
    controls.dragging = IDC_BRIGHTSLIDER;
    controls.brightSlider.SetLevel(70.0f);
    state.OnNotify(IDC_BRIGHTSLIDER, BCN_CHANGED);
    state.OnNotify(IDC_BRIGHTSLIDER, BCN_CHANGED); // before the posted apply arrives: one is enough
    EXPECT_EQ(controls.postedApplies, 1);
    EXPECT_EQ(controls.applies, 0);
    // The posted apply uses the table as it is on arrival, so several moves in between cost one
    // re-map and the latest position wins.
    state.OnPostedApply();
    ASSERT_EQ(controls.applies, 1);
    EXPECT_EQ(controls.appliedTables.back(), state.GetTransferTable());
    EXPECT_EQ(state.GetTransferTable()[128], controls.line.TransferValue(128));
    state.OnPostedApply(); // nothing posted any more
    EXPECT_EQ(controls.applies, 1);

    // The release applies; an apply still posted then has nothing to do.
    state.OnNotify(IDC_BRIGHTSLIDER, BCN_CHANGED);
    // The release applies at once and cancels the pending apply. If it did not, the late
    // OnPostedApply would make the count 3.
    state.OnNotify(IDC_BRIGHTSLIDER, BCN_RELEASED);
    state.OnPostedApply();
    EXPECT_EQ(controls.applies, 2);
}

TEST_F(BCStateTest, OnlyAUserDragAppliesOnTheWay) {
    TestDoc doc({"RECORD_BYTES = 1", "^IMAGE = 1", "LINES = 1", "LINE_SAMPLES = 1", "SAMPLE_BITS = 8",
                 "STRETCHED_FLAG = FALSE", "STRETCH_MINIMUM = (10,12)", "STRETCH_MAXIMUM = (200,210)"});
    controls.dragging = IDC_BRIGHTSLIDER; // even while another control is held
    state.SetDocument(&doc, true);
    // SetEnds makes the graph report a change while the slider is marked as held. The two controls
    // differ, so nothing is posted and Auto's own apply is the only one.
    state.OnAuto(); // the graph reports SetEnds with BCN_CHANGED: not a drag
    EXPECT_EQ(controls.postedApplies, 0);
    EXPECT_EQ(controls.applies, 1);
    state.SetDocument(nullptr, false);
    controls.dragging = IDC_LUMGRAPH;
    state.OnNotify(IDC_LUMGRAPH, BCN_CHANGED); // no image to follow
    EXPECT_EQ(controls.postedApplies, 0);
}

TEST_F(BCStateTest, TheLastRemapOrTheImageSizeDecides) {
    TestDoc doc;
    doc.SetImageSize({4000, 4000});
    state.SetDocument(&doc, true);
    EXPECT_TRUE(state.CanApplyWhileDragging()); // 16 million pixels, not re-mapped yet
    // 4000 x 4000 is exactly 16,000,000 pixels and still allowed; one more column makes 16,004,000
    // and is too many. The size is looked up when asked for, so changing it needs no new
    // SetDocument.
    doc.SetImageSize({4001, 4000});
    EXPECT_FALSE(state.CanApplyWhileDragging());
    state.OnReset(); // a quick re-map
    // Once a re-map has been timed, the time decides and the size no longer counts: the image is
    // still over the pixel limit here. Each later re-map replaces the time, so the answer can go
    // either way.
    EXPECT_TRUE(state.CanApplyWhileDragging());
    controls.applyMs = 35;
    state.OnReset();
    EXPECT_FALSE(state.CanApplyWhileDragging());
    controls.applyMs = 0;
    state.OnReset();
    EXPECT_TRUE(state.CanApplyWhileDragging());
    // Another image read into the document: its time is not known yet.
    controls.applyMs = 35;
    state.OnReset();
    // Freeing the buffers drops the measured time. With the 35 ms kept, the small image set next
    // would still be refused.
    state.OnDocumentFreed(&doc, false);
    doc.SetImageSize({100, 100});
    EXPECT_TRUE(state.CanApplyWhileDragging());
}

TEST(BCStateProfile, ApplyWhileDraggingFromTheProfile) {
    ScopedProfile profile;
    FakeControls controls;
    CBCState state(controls);
    state.OnInitDialog();
    EXPECT_TRUE(state.GetLive()); // default TRUE
    TestDoc doc;
    state.SetDocument(&doc, true);
    EXPECT_TRUE(state.CanApplyWhileDragging());
    AfxWriteProfileString("Graph", "Live", "FALSE");
    // A second OnInitDialog on the same state reads the profile again, so the changed entry takes
    // effect without a new object.
    state.OnInitDialog();
    EXPECT_FALSE(state.GetLive());
    EXPECT_FALSE(state.CanApplyWhileDragging());
    controls.dragging = IDC_LUMGRAPH;
    state.OnNotify(IDC_LUMGRAPH, BCN_CHANGED);
    EXPECT_EQ(controls.postedApplies, 0);
}
