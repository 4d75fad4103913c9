// The image view's zoom as a user drives it: Ctrl+wheel at the pointer, the View menu's zoom
// commands and their range, Fit to Window, window sizes given back per zoom, and a small image centred
// on the workspace's grey.
#include "ViewTestDoc.h"
#include "display/ViewOptions.h"
#include "display/Zoom.h"
#include "resources/CommandIds.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class ViewZoomTest : public ::testing::Test {
protected:
    ViewZoomTest() { SetFitLargeOnOpen(false); } // large images open at 1 unless a case says so
    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services{&ui, &frame};
    CViewTestDoc doc;
    int minWidth = CKeldanView::MinimumImageWidth();
    std::vector<QString> zoomTexts;

    std::unique_ptr<MdiHost> Open(QSize childSize = QSize(600, 500)) {
        auto host = std::make_unique<MdiHost>(&doc, childSize);
        QObject::connect(host->view, &CKeldanView::zoomTextPosted,
                         [this](const QString& t) { zoomTexts.push_back(t); });
        return host;
    }
    static void Wheel(CKeldanView* view, QPoint pos, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent ev(QPointF(pos), view->viewport()->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta),
                       Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &ev);
    }
    static bool Enabled(CKeldanView* view, unsigned nID) {
        CCmdUI cmdUI(nID);
        EXPECT_TRUE(view->OnCmdMsg(nID, &cmdUI));
        return cmdUI.m_bEnabled;
    }
    static void Run(CKeldanView* view, unsigned nID) {
        EXPECT_TRUE(view->OnCmdMsg(nID, nullptr));
        MdiHost::Settle();
    }
    // The image pixel shown at a client point.
    static QPointF ImageSpot(CKeldanView* view, QPoint at) {
        QPointF doc =
            QPointF(view->GetDeviceScrollPosition() + at - view->GetContentOffset()) + QPointF(0.5, 0.5);
        return doc / view->GetZoom();
    }
};

TEST_F(ViewZoomTest, CtrlWheelZoomsAtThePointerAndThePlainWheelScrolls) {
    doc.MakeGrey(3000, 2400);
    auto host = Open();
    host->child->resize(600, 500);
    MdiHost::Settle();
    CKeldanView* view = host->view;
    view->ScrollToDevicePosition(QPoint(700, 500));
    const QPoint at(123, 77);
    const QPointF spot = ImageSpot(view, at);

    Wheel(view, at, 120, Qt::ControlModifier);
    ASSERT_EQ(view->GetZoom(), 2.0f);
    EXPECT_EQ(zoomTexts.back(), "Zoom=2.00 ");
    // The same image point is under the pointer, to within a screen pixel.
    EXPECT_NEAR(ImageSpot(view, at).x(), spot.x(), 0.5);
    EXPECT_NEAR(ImageSpot(view, at).y(), spot.y(), 0.5);

    // A fine-grained wheel: two half notches make one step.
    Wheel(view, at, -60, Qt::ControlModifier);
    EXPECT_EQ(view->GetZoom(), 2.0f);
    Wheel(view, at, -60, Qt::ControlModifier);
    ASSERT_EQ(view->GetZoom(), 1.0f);
    EXPECT_NEAR(ImageSpot(view, at).x(), spot.x(), 0.5);
    EXPECT_NEAR(ImageSpot(view, at).y(), spot.y(), 0.5);

    // Without Ctrl the wheel scrolls and leaves the zoom.
    const QPoint before = view->GetDeviceScrollPosition();
    Wheel(view, at, -120, Qt::NoModifier);
    EXPECT_EQ(view->GetZoom(), 1.0f);
    EXPECT_GT(view->GetDeviceScrollPosition().y(), before.y());
}

TEST_F(ViewZoomTest, CommandsStepInPowersOfTwoFromASixteenthTo64) {
    doc.MakeGrey(std::max(16 * minWidth, 400), 300);
    auto host = Open();
    CKeldanView* view = host->view;
    ASSERT_EQ(view->GetZoom(), 1.0f);
    EXPECT_FALSE(Enabled(view, ID_VIEW_ACTUALSIZE)); // already there
    for (float z = 2.0f; z <= 64.0f; z *= 2) {
        ASSERT_TRUE(Enabled(view, ID_VIEW_ZOOMIN)) << z;
        Run(view, ID_VIEW_ZOOMIN);
        EXPECT_EQ(view->GetZoom(), z);
    }
    EXPECT_FALSE(Enabled(view, ID_VIEW_ZOOMIN));
    Run(view, ID_VIEW_ZOOMIN);
    EXPECT_EQ(view->GetZoom(), 64.0f);
    EXPECT_EQ(zoomTexts.back(), "Zoom=64.00");

    ASSERT_TRUE(Enabled(view, ID_VIEW_ACTUALSIZE));
    Run(view, ID_VIEW_ACTUALSIZE);
    EXPECT_EQ(view->GetZoom(), 1.0f);
    for (float z = 0.5f; z >= 1.0f / 16; z /= 2) {
        ASSERT_TRUE(Enabled(view, ID_VIEW_ZOOMOUT)) << z;
        Run(view, ID_VIEW_ZOOMOUT);
        EXPECT_EQ(view->GetZoom(), z);
    }
    EXPECT_FALSE(Enabled(view, ID_VIEW_ZOOMOUT));
    EXPECT_EQ(zoomTexts.back(), "Zoom=0.06 ");
}

TEST_F(ViewZoomTest, ATinyImageOpensEnlargedAndGoesToOneAndBelowAsAnyImage) {
    // 10 x 10 opens doubled up to the window's narrowest width, and Actual Size and Zoom Out are there.
    doc.MakeGrey(10, 10);
    auto host = Open();
    CKeldanView* view = host->view;
    const float opened = view->GetZoom();
    ASSERT_GT(opened, 1.0f);
    ASSERT_TRUE(Enabled(view, ID_VIEW_ACTUALSIZE));
    ASSERT_TRUE(Enabled(view, ID_VIEW_ZOOMOUT));
    Run(view, ID_VIEW_ACTUALSIZE);
    EXPECT_EQ(view->GetZoom(), 1.0f);
    EXPECT_EQ(view->GetTotalSize(), QSize(10, 10));
    // The picture stands in the middle of the narrowest window, on the grey.
    const QSize client = view->viewport()->size();
    EXPECT_EQ(view->GetContentOffset(), QPoint((client.width() - 10) / 2, (client.height() - 10) / 2));
    EXPECT_FALSE(Enabled(view, ID_VIEW_ACTUALSIZE));
    Run(view, ID_VIEW_ZOOMOUT);
    EXPECT_EQ(view->GetZoom(), 0.5f);
    Wheel(view, QPoint(5, 5), 120, Qt::ControlModifier);
    EXPECT_EQ(view->GetZoom(), 1.0f);
    Run(view, ID_VIEW_FITWINDOW);
    EXPECT_GT(view->GetZoom(), opened); // the whole workspace's room, up to 64
}

TEST_F(ViewZoomTest, FitToWindowTakesTheLargestZoomOfAnyRatioThatShowsTheWholeImage) {
    const QSize images[] = {{300, 200}, {800, 700}, {2500, 1000}, {1024, 3200}, {384, 288}};
    for (const QSize& image : images) {
        SCOPED_TRACE(image.width());
        CViewTestDoc picture;
        picture.MakeGrey(image.width(), image.height());
        MdiHost host(&picture, QSize(300, 250));
        host.child->move(200, 150); // the window moves back inside where it has to
        host.child->resize(300, 250);
        MdiHost::Settle();
        ASSERT_TRUE(Enabled(host.view, ID_VIEW_FITWINDOW));
        Run(host.view, ID_VIEW_FITWINDOW);
        // The whole image shows, and the window lies inside the workspace.
        EXPECT_EQ(host.view->viewport()->size(), host.view->GetTotalSize());
        EXPECT_TRUE(QRect(QPoint(0, 0), host.area.viewport()->size()).contains(host.child->geometry()));
        // The zoom is the largest there is room for: the picture meets the workspace in one direction.
        const QSize room =
            host.area.viewport()->size() - (host.child->size() - host.view->viewport()->size());
        const float z = host.view->GetZoom();
        EXPECT_EQ(z, FitZoom(image.width(), image.height(), room.width(), room.height()));
        EXPECT_TRUE(ZoomedExtent(z, image.width()) == room.width() ||
                    ZoomedExtent(z, image.height()) == room.height())
            << z << " in " << room.width() << "x" << room.height();
        // Zoom In from there goes to the next power of two.
        Run(host.view, ID_VIEW_ZOOMIN);
        EXPECT_EQ(host.view->GetZoom(), ZoomStep(z, true));
    }
}

TEST_F(ViewZoomTest, ALargeImageOpensFittedWhenTheOptionIsOn) {
    SetFitLargeOnOpen(true);
    doc.MakeGrey(1024, 3200);
    auto host = Open();
    CKeldanView* view = host->view;
    const QSize room = host->area.viewport()->size() - (host->child->size() - view->viewport()->size());
    EXPECT_EQ(view->GetZoom(), FitZoom(1024, 3200, room.width(), room.height()));
    EXPECT_EQ(view->viewport()->size(), view->GetTotalSize());
    // A picture that fits opens at 1 all the same.
    CViewTestDoc small;
    small.MakeGrey(400, 300);
    MdiHost host2(&small);
    EXPECT_EQ(host2.view->GetZoom(), 1.0f);
    // Off: the large one opens at 1.
    SetFitLargeOnOpen(false);
    CViewTestDoc large;
    large.MakeGrey(1024, 3200);
    MdiHost host3(&large);
    EXPECT_EQ(host3.view->GetZoom(), 1.0f);
}

TEST_F(ViewZoomTest, ReturningToAZoomGivesTheWindowItsSizeThereBack) {
    doc.MakeGrey(std::max(4 * minWidth, 640), 480);
    auto host = Open();
    CKeldanView* view = host->view;
    const QSize atOne = host->child->size();
    ASSERT_EQ(view->viewport()->size(), QSize(doc.GetImageSize().cx, 480));
    Run(view, ID_VIEW_ZOOMOUT);
    Run(view, ID_VIEW_ZOOMOUT);
    ASSERT_EQ(view->GetZoom(), 0.25f);
    EXPECT_LT(host->child->width(), atOne.width()); // shrunk to the quarter-size image
    Wheel(view, QPoint(3, 3), 120, Qt::ControlModifier);
    ASSERT_EQ(view->GetZoom(), 0.5f);
    EXPECT_EQ(view->viewport()->size(), view->GetTotalSize());
    // A size the user gives the window at a zoom is the one that comes back.
    host->child->resize(host->child->size() - QSize(20, 10));
    const QSize userHalf = host->child->size();
    Run(view, ID_VIEW_ZOOMIN);
    EXPECT_EQ(host->child->size(), atOne);
    Run(view, ID_VIEW_ZOOMOUT);
    EXPECT_EQ(host->child->size(), userHalf);
    // Clicking in zoom mode returns to the sizes too.
    view->SetZoomMode(true);
    SendClick(view->viewport(), Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(view->GetZoom(), 1.0f);
    EXPECT_EQ(host->child->size(), atOne);
}

TEST_F(ViewZoomTest, SmallImageInAMaximisedWindowIsCentredOnTheWorkspaceGrey) {
    auto pixel = [](int x, int y) { return (x * 3 + y * 5) & 255; };
    doc.MakeImage(minWidth + 40, 90, 8, pixel);
    auto host = Open();
    host->child->showMaximized();
    MdiHost::Settle();
    CKeldanView* view = host->view;
    const QSize client = view->viewport()->size();
    ASSERT_GT(client.width(), minWidth + 40);
    const QPoint offset = view->GetContentOffset();
    EXPECT_EQ(offset, QPoint((client.width() - (minWidth + 40)) / 2, (client.height() - 90) / 2));
    view->viewport()->repaint();
    MdiHost::Settle();
    const QImage shot = view->viewport()->grab().toImage().scaled(client);
    const QRgb grey = view->viewport()->palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(grey, host->area.background().color().rgb());
    EXPECT_EQ(shot.pixel(1, 1), grey);
    EXPECT_EQ(shot.pixel(client.width() - 2, client.height() - 2), grey);
    EXPECT_EQ(shot.pixel(offset.x() - 1, offset.y() + 5), grey);
    auto colour = [&](int x, int y) {
        const RGBQUAD& q = DIBColors(doc.GetDIB())[pixel(x, y)];
        return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    EXPECT_EQ(shot.pixel(offset), colour(0, 0));
    EXPECT_EQ(shot.pixel(offset + QPoint(17, 33)), colour(17, 33));

    // A click zooms about the image spot it hits.
    view->SetZoomMode(true);
    SendClick(view->viewport(), Qt::LeftButton, offset + QPoint(10, 10));
    EXPECT_EQ(view->GetZoom(), 2.0f);
}

} // namespace
