// The image view: first-update zoom, clicking, scrolling to the clicked spot, fitting the frame.
#include "ViewTestDoc.h"
#include "display/ViewOptions.h"

#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

class ViewTest : public ::testing::Test {
protected:
    ViewTest() { SetFitLargeOnOpen(false); } // these cases open large images at 1
    ScopedProfile profile;
    FakeUI ui;
    FakeBCDialog dialog; // outlive the document, whose destructor tells the frame's dialog
    FakeInfoWindow info;
    FakeFrame frame;
    ScopedServices services{&ui, &frame};
    CViewTestDoc doc;
    std::vector<QString> zoomTexts;
    std::vector<QWidget*> drawnFrames;
    int minWidth = CKeldanView::MinimumImageWidth();

    std::unique_ptr<MdiHost> Open(QSize childSize = QSize(600, 500), QSize areaSize = QSize(1200, 900)) {
        auto host = std::make_unique<MdiHost>(&doc, childSize, areaSize);
        QObject::connect(host->view, &CKeldanView::zoomTextPosted,
                         [this](const QString& t) { zoomTexts.push_back(t); });
        QObject::connect(host->view, &CKeldanView::drawn, [this](QWidget* w) { drawnFrames.push_back(w); });
        return host;
    }
    static void Click(CKeldanView* view, Qt::MouseButton button, QPoint pos = QPoint(20, 20)) {
        SendClick(view->viewport(), button, pos);
    }
};

TEST(ViewText, ZoomTextIsTenCharacters) {
    struct Case {
        float zoom;
        const char* text;
    } cases[] = {{1.0f, "Zoom=1.00 "},  {2.0f, "Zoom=2.00 "},  {0.5f, "Zoom=0.50 "},  {8.0f, "Zoom=8.00 "},
                 {0.25f, "Zoom=0.25 "}, {16.0f, "Zoom=16.00"}, {128.0f, "Zoom=128.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(CKeldanView::ZoomText(c.zoom).toStdString(), c.text) << c.zoom;
}

TEST(ViewText, MinimumImageWidthFollowsTheDocumentWindow) {
    // A document window cannot be narrower than its minimum; its client area then is this wide.
    QMdiArea area;
    auto* child = area.addSubWindow(new QWidget);
    int frame = child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
    EXPECT_EQ(CKeldanView::MinimumImageWidth(), child->minimumSizeHint().width() - 2 * frame);
    EXPECT_GT(CKeldanView::MinimumImageWidth(), 16);
}

TEST_F(ViewTest, NarrowImageOpensDoubledAndPostsItsFactorOnActivation) {
    int w = std::max(1, minWidth / 5); // needs three doublings or so
    float expected = 1.0f;
    while (w * expected < minWidth)
        expected *= 2;
    doc.MakeGrey(w, 10);
    auto host = Open();
    EXPECT_EQ(host->view->GetZoom(), expected);
    EXPECT_EQ(host->view->GetTotalSize(), QSize(int(w * expected), int(10 * expected)));
    EXPECT_TRUE(zoomTexts.empty()); // nothing is posted before activation
    frame.bcDialog = &dialog;
    frame.infoWindow = &info;
    host->view->OnActivateView(true);
    ASSERT_EQ(zoomTexts.size(), 1u);
    EXPECT_EQ(zoomTexts[0], CKeldanView::ZoomText(expected));
    ASSERT_EQ(dialog.calls.size(), 1u);
    EXPECT_EQ(dialog.calls[0].first, &doc);
    EXPECT_FALSE(dialog.calls[0].second);
    EXPECT_EQ(info.labels.size(), 1u);
    host->view->OnActivateView(false); // deactivation does nothing
    EXPECT_EQ(zoomTexts.size(), 1u);
}

TEST_F(ViewTest, WideImageOpensAtOneAndItsWindowShowsAllThatTheWorkspaceHolds) {
    doc.MakeGrey(minWidth + 40, 100);
    auto host = Open(QSize(600, 500));
    EXPECT_EQ(host->view->GetZoom(), 1.0f);
    EXPECT_EQ(host->view->GetTotalSize(), QSize(minWidth + 40, 100));
    EXPECT_EQ(host->view->viewport()->size(), QSize(minWidth + 40, 100));
    // Default page and line sizes: a tenth of the total, and a tenth of that.
    EXPECT_EQ(host->view->GetPageSize(), QSize((minWidth + 40) / 10, 10));
    EXPECT_EQ(host->view->GetLineSize(), QSize((minWidth + 40) / 100, 1));

    // Too large for the workspace: the window grows from where it stands to the workspace's edges.
    CViewTestDoc big;
    big.MakeGrey(2000, 1500);
    MdiHost host2(&big, QSize(400, 300));
    const QSize room = host2.area.viewport()->size();
    EXPECT_EQ(host2.child->geometry().right() + 1, room.width());
    EXPECT_EQ(host2.child->geometry().bottom() + 1, room.height());
    EXPECT_GT(host2.view->viewport()->width(), 400);

    // Room enough: the whole image shows, the window larger than it was made.
    CViewTestDoc mid;
    mid.MakeGrey(700, 600);
    MdiHost host3(&mid, QSize(300, 200));
    EXPECT_EQ(host3.view->viewport()->size(), QSize(700, 600));
}

TEST_F(ViewTest, ZoomModeComesFromTheMainFrameAndSetsTheCursor) {
    frame.zoomMode = 1;
    doc.MakeGrey(400, 300);
    auto host = Open();
    EXPECT_TRUE(host->view->IsZoomOn());
    EXPECT_EQ(host->view->viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(host->view->viewport()->cursor().hotSpot(), QPoint(12, 12));
    host->view->SetZoomMode(false);
    EXPECT_EQ(host->view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewTest, LeftClickZoomsInUpToEight) {
    frame.zoomMode = 1;
    doc.MakeGrey(400, 300);
    auto host = Open();
    float expected[] = {2.0f, 4.0f, 8.0f, 8.0f};
    for (float z : expected) {
        Click(host->view, Qt::LeftButton);
        EXPECT_EQ(host->view->GetZoom(), z);
    }
    // Three zooms posted their texts; the click at 8.0 posted nothing.
    ASSERT_EQ(zoomTexts.size(), 3u);
    EXPECT_EQ(zoomTexts.back(), "Zoom=8.00 ");
    EXPECT_EQ(host->view->GetTotalSize(), QSize(3200, 2400));
    Click(host->view, Qt::RightButton);
    EXPECT_EQ(host->view->GetZoom(), 4.0f);
    EXPECT_EQ(zoomTexts.back(), "Zoom=4.00 ");
}

TEST_F(ViewTest, RightClickHalvesANarrowImageTooWhichThenStandsCentred) {
    frame.zoomMode = 1;
    doc.MakeGrey(minWidth + 10, 200); // half of it is narrower than the window can be
    auto host = Open();
    Click(host->view, Qt::RightButton);
    EXPECT_EQ(host->view->GetZoom(), 0.5f);
    EXPECT_EQ(host->view->GetTotalSize(), QSize((minWidth + 10) / 2, 100));
    EXPECT_EQ(zoomTexts.back(), "Zoom=0.50 ");
    EXPECT_FALSE(host->view->IsButtonDown());
    MdiHost::Settle();
    // The window keeps its narrowest width; the picture stands in the middle of it.
    const QSize client = host->view->viewport()->size();
    EXPECT_GE(client.width(), (minWidth + 10) / 2);
    EXPECT_EQ(host->view->GetContentOffset().x(), (client.width() - (minWidth + 10) / 2) / 2);
}

TEST_F(ViewTest, ClickWithoutZoomModeNeitherZoomsNorArms) {
    doc.MakeGrey(400, 300);
    auto host = Open();
    SendClick(host->view->viewport(), Qt::LeftButton, QPoint(10, 10), true, false);
    EXPECT_FALSE(host->view->IsButtonDown());
    // Zoom mode switched on between press and release: the release does not zoom.
    host->view->SetZoomMode(true);
    SendClick(host->view->viewport(), Qt::LeftButton, QPoint(10, 10), false, true);
    EXPECT_EQ(host->view->GetZoom(), 1.0f);
    SendClick(host->view->viewport(), Qt::RightButton, QPoint(10, 10), false, true);
    EXPECT_EQ(host->view->GetZoom(), 1.0f);
    // Pressed in zoom mode: armed.
    SendClick(host->view->viewport(), Qt::LeftButton, QPoint(10, 10), true, false);
    EXPECT_TRUE(host->view->IsButtonDown());
}

TEST_F(ViewTest, ZoomCentresTheClickedSpotAndClampsAtTheEdges) {
    frame.zoomMode = 1;
    doc.MakeGrey(2000, 1600);
    auto host = Open(QSize(500, 400));
    host->child->resize(500, 400); // made smaller than the new window's size, as a user may
    MdiHost::Settle();
    CKeldanView* view = host->view;
    QSize client = view->viewport()->size();
    QPoint click(300, 200);
    Click(view, Qt::LeftButton, click);
    QPoint expected(click.x() * 2 - client.width() / 2, click.y() * 2 - client.height() / 2);
    EXPECT_EQ(view->GetDeviceScrollPosition(), expected);
    // The spot under the mouse is now in the middle of the client area.
    EXPECT_EQ(view->GetDeviceScrollPosition() + QPoint(client.width() / 2, client.height() / 2), click * 2);

    // Near the top left edge: clamped to 0.
    Click(view, Qt::RightButton, QPoint(0, 0));
    Click(view, Qt::RightButton, QPoint(0, 0)); // back to 0.5
    ASSERT_EQ(view->GetZoom(), 0.5f);
    Click(view, Qt::LeftButton, QPoint(0, 0));
    EXPECT_EQ(view->GetDeviceScrollPosition(), QPoint(0, 0));
    // At the lower right: clamped to the end of the scroll range.
    view->ScrollToDevicePosition(QPoint(5000, 5000));
    client = view->viewport()->size();
    EXPECT_EQ(view->GetDeviceScrollPosition(), QPoint(2000 - client.width(), 1600 - client.height()));
    Click(view, Qt::LeftButton, QPoint(client.width() - 1, client.height() - 1));
    ASSERT_EQ(view->GetZoom(), 2.0f);
    EXPECT_EQ(view->GetDeviceScrollPosition(), QPoint(4000 - client.width(), 3200 - client.height()));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 4000 - view->viewport()->width());
    // After a zoom the page is the client area and the line a tenth of it.
    EXPECT_EQ(view->GetPageSize(), client);
    EXPECT_EQ(view->GetLineSize(), QSize(client.width() / 10, client.height() / 10));
}

TEST_F(ViewTest, AnotherImageKeepsTheFactorWhenWideEnoughElseDoubles) {
    frame.zoomMode = 1;
    doc.MakeGrey(minWidth + 100, 200);
    auto host = Open();
    Click(host->view, Qt::LeftButton);
    ASSERT_EQ(host->view->GetZoom(), 2.0f);
    doc.MakeGrey(minWidth + 50, 150);
    host->view->OnUpdate(1);
    EXPECT_EQ(host->view->GetZoom(), 2.0f);
    EXPECT_EQ(host->view->GetTotalSize(), QSize(2 * (minWidth + 50), 300));

    // At 2.0 an image of a fifth of the minimum is still too narrow: doubled until it is wide enough.
    int w = std::max(1, minWidth / 10);
    float expected = 2.0f;
    while (w * expected < minWidth)
        expected *= 2;
    zoomTexts.clear();
    doc.MakeGrey(w, 20);
    host->view->OnUpdate(1);
    EXPECT_EQ(host->view->GetZoom(), expected);
    EXPECT_EQ(host->view->GetTotalSize(), QSize(int(w * expected), int(20 * expected)));
    ASSERT_EQ(zoomTexts.size(), 1u);
    EXPECT_EQ(zoomTexts[0], CKeldanView::ZoomText(expected));
}

TEST_F(ViewTest, EnlargedWindowShrinksBackAtTheNextPaint) {
    doc.MakeGrey(minWidth + 60, 150);
    auto host = Open();
    QSize fitted = host->child->size();
    ASSERT_EQ(host->view->viewport()->size(), QSize(minWidth + 60, 150));
    drawnFrames.clear();
    host->view->grab();
    EXPECT_FALSE(host->view->IsResized());
    EXPECT_EQ(drawnFrames.size(), 1u);

    host->child->resize(fitted + QSize(100, 80));
    ASSERT_GT(host->view->viewport()->width(), minWidth + 60);
    drawnFrames.clear();
    host->view->viewport()->repaint(); // this pass only fits the frame
    EXPECT_TRUE(host->view->IsResized());
    EXPECT_TRUE(drawnFrames.empty());
    MdiHost::Settle(); // the next pass draws
    EXPECT_FALSE(host->view->IsResized());
    EXPECT_EQ(host->child->size(), fitted);
    ASSERT_FALSE(drawnFrames.empty());
    EXPECT_EQ(drawnFrames.back(), host->child);
    EXPECT_EQ(frame.LastStatus(), "Ready");
}

TEST_F(ViewTest, OneLineImageKeepsTheWindowWholeAndIsDrawn) {
    doc.MakeGrey(minWidth + 200, 1);
    auto host = Open();
    EXPECT_GE(host->child->height(), host->child->minimumSizeHint().height());
    EXPECT_EQ(host->view->viewport()->size(), QSize(minWidth + 200, 1));
    drawnFrames.clear();
    host->view->grab();
    EXPECT_EQ(drawnFrames.size(), 1u);
    // The narrowest image fits the narrowest window exactly.
    host->child->resize(host->child->width(), 300);
    doc.MakeGrey(minWidth, 1);
    host->view->OnUpdate(1);
    EXPECT_EQ(host->child->width(), host->child->minimumSizeHint().width());
    EXPECT_EQ(host->view->viewport()->size(), QSize(minWidth, 1));
}

TEST_F(ViewTest, DrawingPassReportsStatusAndItsFrame) {
    doc.MakeGrey(minWidth + 60, 150);
    auto host = Open();
    frame.statusTexts.clear();
    drawnFrames.clear();
    host->view->grab();
    ASSERT_EQ(frame.statusTexts.size(), 2u);
    EXPECT_EQ(frame.statusTexts[0], "Drawing");
    EXPECT_EQ(frame.statusTexts[1], "Ready");
    ASSERT_EQ(drawnFrames.size(), 1u);
    EXPECT_EQ(drawnFrames[0], host->child);
    EXPECT_EQ(ui.waitDepth, 0);

    // No image: nothing drawn, nothing posted.
    doc.Empty();
    frame.statusTexts.clear();
    drawnFrames.clear();
    host->view->grab();
    EXPECT_TRUE(frame.statusTexts.empty());
    EXPECT_TRUE(drawnFrames.empty());
}

TEST_F(ViewTest, MaximizedWindowIsRestoredAndMaximizedAgainWhenZoomingIn) {
    frame.zoomMode = 1;
    doc.MakeGrey(minWidth + 20, 100);     // smaller than the main window's client area
    std::vector<Qt::WindowStates> states; // outlives the window, which reports its state as it closes
    auto host = Open();
    host->child->showMaximized();
    MdiHost::Settle();
    ASSERT_TRUE(host->view->IsChildMaximized());
    QObject::connect(host->child, &QMdiSubWindow::windowStateChanged,
                     [&](Qt::WindowStates, Qt::WindowStates now) { states.push_back(now); });
    Click(host->view, Qt::LeftButton);
    ASSERT_EQ(host->view->GetZoom(), 2.0f);
    ASSERT_GE(states.size(), 2u);
    EXPECT_FALSE(states[states.size() - 2] & Qt::WindowMaximized);
    EXPECT_TRUE(states.back() & Qt::WindowMaximized);
    EXPECT_TRUE(host->child->isMaximized());

    // Zooming out makes nothing grow: no restore.
    states.clear();
    Click(host->view, Qt::RightButton);
    EXPECT_TRUE(states.empty());
}

TEST_F(ViewTest, NotInADocumentWindowTheTopLevelIsTheFrame) {
    doc.MakeGrey(minWidth + 60, 150);
    QWidget top;
    auto* view = new CKeldanView(&doc, &top);
    top.resize(200, 100);
    view->resize(200, 100);
    top.show();
    view->OnInitialUpdate();
    EXPECT_EQ(view->GetParentFrame(), &top);
    EXPECT_FALSE(view->IsChildMaximized());
}

} // namespace
