// The dialog without a window: what a user does reaches the real dialog logic, and each change is
// applied to the dialog's document as the main frame applies it; the profile is never touched.
#include "brightness/HeadlessBCDialog.h"

#include "display/PaletteStore.h"
#include "document/KeldanDoc.h"
#include "platform/Dib.h"
#include "resources/CommandIds.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class GreyApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }
    CPaletteStore store;
};

class HeadlessDialogTest : public ::testing::Test {
protected:
    HeadlessDialogTest() {
        frame.bcDialog = &dialog;
        frame.autoBright = true;
        EXPECT_TRUE(doc.OnOpenDocument(std::string(KELDAN_SOURCE_DIR) + "/samples/FF17.IMG"));
    }
    ~HeadlessDialogTest() override { EXPECT_FALSE(std::filesystem::exists(profile.Path())); }

    // Colour-table entry j of the document, as grey.
    int Colour(int j) const { return DIBColors(doc.GetDIB())[j].rgbRed; }
    void ExpectColoursFollowTable(bool negative) const {
        const TransferTable& t = dialog.GetTransferTable();
        for (int j = 0; j < 256; ++j)
            ASSERT_EQ(Colour(j), negative ? 255 - t[static_cast<size_t>(j)] : t[static_cast<size_t>(j)]) << j;
    }

    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    GreyApp app;
    ScopedServices services{&ui, &frame, &app};
    CHeadlessBCDialog dialog;
    CPDSImgDoc doc;
};

TEST_F(HeadlessDialogTest, OpenWithAutoBrightStretchesTheDocument) {
    EXPECT_EQ(dialog.GetState().GetDocument(), &doc);
    EXPECT_NE(dialog.GetLine().GetP0().x, 0);
    ExpectColoursFollowTable(false);
    EXPECT_EQ(dialog.GetApplyCount(), 0); // the open applies the table itself
}

TEST_F(HeadlessDialogTest, TypedFieldsApplyOrAreRefused) {
    EXPECT_TRUE(dialog.TypeField(IDC_BRIGHTNESS, "70"));
    EXPECT_EQ(dialog.GetApplyCount(), 1);
    EXPECT_EQ(dialog.GetState().GetBrightnessField(), 70);
    ExpectColoursFollowTable(false);
    const TransferTable applied = dialog.GetTransferTable();

    EXPECT_FALSE(dialog.TypeField(IDC_CONTRAST, "101"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer between 0 and 100.");
    EXPECT_EQ(dialog.GetApplyCount(), 1);
    EXPECT_EQ(dialog.GetTransferTable(), applied);

    // The refused text stays in its field, as in the window: the next change is refused too.
    EXPECT_FALSE(dialog.TypeField(IDC_BRIGHTNESS, "20"));
    EXPECT_TRUE(dialog.TypeField(IDC_CONTRAST, "30"));
    EXPECT_EQ(dialog.GetState().GetContrastField(), 30);
    EXPECT_EQ(dialog.GetApplyCount(), 2);
}

TEST_F(HeadlessDialogTest, EndsSetTheLineAndApply) {
    dialog.SetEnds(40, 90);
    EXPECT_EQ(dialog.GetLine().GetP0().x, 40);
    EXPECT_EQ(dialog.GetLine().GetP1().x, 90);
    EXPECT_EQ(dialog.GetTransferTable()[40], 0);
    EXPECT_EQ(dialog.GetTransferTable()[90], 255);
    // The graph's report reached the dialog: its values follow the line.
    EXPECT_FLOAT_EQ(dialog.GetState().GetBrightness(), dialog.GetLine().GetBrightness());
    EXPECT_EQ(dialog.GetApplyCount(), 1);
    ExpectColoursFollowTable(false);
}

TEST_F(HeadlessDialogTest, NegativeToggles) {
    dialog.ClickNegative();
    EXPECT_TRUE(dialog.GetNegative());
    ExpectColoursFollowTable(true);
    dialog.ClickNegative();
    EXPECT_FALSE(dialog.GetNegative());
    ExpectColoursFollowTable(false);
    EXPECT_EQ(dialog.GetApplyCount(), 2);
}

TEST_F(HeadlessDialogTest, ResetAndAutoApply) {
    dialog.PressReset();
    for (int j = 0; j < 256; ++j)
        ASSERT_EQ(Colour(j), j);
    dialog.PressAuto();
    ExpectColoursFollowTable(false);
    EXPECT_NE(Colour(128), 128);
    EXPECT_EQ(dialog.GetApplyCount(), 2);
}

} // namespace
