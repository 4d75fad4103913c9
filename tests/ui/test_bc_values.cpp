// The Brightness/Contrast window's ends typed as values: the fields show what the line's ends stand
// for (whole numbers for integer data, physical values where the label scales), typing moves the line
// and maps the image as keldan-cli export --ends-value does, zscale places the ends where the core's
// zscale puts them, and the Options' log count scale is kept in the profile.
#include "E2ESupport.h"

#include "brightness/ui/OptionsDlg.h"
#include "info/ZScale.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string FixturePath(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/tests/fixtures/" + name;
}

class BCValuesTest : public E2ETest {
protected:
    std::pair<int, int> Ends() {
        const CTransferLine& line = Bright().GetGraph()->GetLine();
        return {line.GetP0().x, line.GetP1().x};
    }
    QString Low() { return Bright().GetEndField(false)->text(); }
    QString High() { return Bright().GetEndField(true)->text(); }
};

} // namespace

TEST_F(BCValuesTest, TypedPhysicalValuesMoveTheLineToTheirLevels) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(FixturePath("map/map_cylindrical.img"));
    ASSERT_NE(pDoc, nullptr);
    // A fresh line covers the valid range 101 ... 2141, x 0.5 - 100 K.
    EXPECT_EQ(Low(), QStringLiteral("-49.5"));
    EXPECT_EQ(High(), QStringLiteral("970.5"));
    Type(IDC_DN_LOW, QStringLiteral("-40"));
    Type(IDC_DN_HIGH, QStringLiteral("900"));
    const auto scale = DocumentLevelScale(*pDoc);
    ASSERT_TRUE(scale);
    std::string error;
    const auto want = EndsForValues(*scale, -40, 900, error);
    ASSERT_TRUE(want);
    EXPECT_EQ(Ends(), *want);
    EXPECT_EQ(*want, (std::pair{2, 237}));
    // The fields then tell the values those levels stand for.
    EXPECT_EQ(Low().toStdString(), LevelValueText(*scale, scale->ValueOf(2)));
    EXPECT_EQ(High().toStdString(), LevelValueText(*scale, scale->ValueOf(237)));
    // The image was mapped through the new line: the table is the graph's.
    EXPECT_EQ(pDoc->GetAppliedTable()[0], 0);
    EXPECT_EQ(pDoc->GetAppliedTable()[255], 255);
    EXPECT_EQ(pDoc->GetAppliedTable()[1], 0);

    // Out of order: refused with a message, the line stays.
    const size_t before = ui.messages.size();
    Type(IDC_DN_LOW, QStringLiteral("950"));
    EXPECT_GT(ui.messages.size(), before);
    EXPECT_EQ(Ends(), *want);
}

TEST_F(BCValuesTest, IntegerDataShowsWholeLimitsAndZScaleSetsTheEnds) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(SamplePath("modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG"));
    ASSERT_NE(pDoc, nullptr);
    for (const QString& text : {Low(), High()}) {
        bool ok = false;
        text.toLongLong(&ok);
        EXPECT_TRUE(ok) << text.toStdString();
    }
    std::string error;
    const auto want = ZScaleEnds(*pDoc, error);
    ASSERT_TRUE(want) << error;
    Bright().GetZScaleButton()->click();
    Pump();
    EXPECT_EQ(Ends(), *want);

    // An 8-bit image: the levels are the values themselves.
    Open(SamplePath("modern/FF01.LBL"));
    Type(IDC_DN_LOW, QStringLiteral("10"));
    Type(IDC_DN_HIGH, QStringLiteral("200"));
    EXPECT_EQ(Ends(), (std::pair{10, 200}));
    EXPECT_EQ(Low(), QStringLiteral("10"));
    EXPECT_EQ(High(), QStringLiteral("200"));
}

TEST_F(BCValuesTest, LogCountScaleIsAnOptionKeptInTheProfile) {
    ASSERT_TRUE(StartViewer());
    ASSERT_NE(Open(SamplePath("C2064910.IMG")), nullptr);
    EXPECT_FALSE(Bright().GetGraph()->GetLine().GetLogCounts());
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (QCheckBox* c : d->findChildren<QCheckBox*>())
            if (c->property("controlId").toUInt() == IDC_OPT_LOG)
                c->click();
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    Button(IDC_OPTIONS)->click();
    Pump();
    EXPECT_TRUE(Bright().GetGraph()->GetLine().GetLogCounts());
    EXPECT_EQ(ProfileValue("Graph", "LogCounts"), "1");
    // A count of 10 beside a peak of 100000: a pixel high on the linear scale, a fifth on the log one.
    EXPECT_EQ(CTransferLine::BarHeight(10, 100000, false), 1);
    EXPECT_EQ(CTransferLine::BarHeight(10, 100000, true), 53);
}
