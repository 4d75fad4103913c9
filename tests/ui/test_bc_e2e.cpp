// The Brightness/Contrast window driving the images of the running viewer.
#include "E2ESupport.h"

#include "brightness/ui/Slider.h"

#include <QtTest/QTest>

TEST_F(E2ETest, DraggingTheBrightnessSliderShowsInTheImageBeforeTheRelease) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(SamplePath("C2064910.IMQ")); // 800 x 800: the image keeps up
    ASSERT_NE(pDoc, nullptr);
    Activate(pDoc);
    ASSERT_EQ(ColourTable(pDoc)[100].rgbRed, 100);
    CSlider* pSlider = Bright().GetSlider(IDC_BRIGHTSLIDER);
    // The slider places its thumb while it paints, so the paint comes first; a thumb position read
    // before it could make the press miss.
    pSlider->repaint();
    const CPoint thumb = pSlider->GetSliderLevel().GetThumb();
    QTest::mousePress(pSlider, Qt::LeftButton, {}, QPoint(thumb.x, thumb.y));
    QTest::mouseMove(pSlider, QPoint(thumb.x, thumb.y - 15));
    Pump();
    // Entry 100 started at 100, so a higher value shows that the first move reached the image. It
    // is kept because the next move, 15 pixels further up, must raise the entry again.
    const int brighter = ColourTable(pDoc)[100].rgbRed;
    EXPECT_GT(brighter, 100);
    EXPECT_GT(Field(IDC_BRIGHTNESS)->text().toInt(), 50);
    EXPECT_EQ(Painted(ViewOf(pDoc)), BufferColour(pDoc, 0, 0)); // and the window shows it
    QTest::mouseMove(pSlider, QPoint(thumb.x, thumb.y - 30));
    Pump();
    EXPECT_GT(ColourTable(pDoc)[100].rgbRed, brighter);
    QTest::mouseRelease(pSlider, Qt::LeftButton, {}, QPoint(thumb.x, thumb.y - 30));
    Pump();
    // After the release the image's table must agree with the dialog's own at this entry.
    EXPECT_EQ(ColourTable(pDoc)[100].rgbRed, Bright().GetTransferTable()[100]);
    EXPECT_TRUE(ui.messages.empty());
}
