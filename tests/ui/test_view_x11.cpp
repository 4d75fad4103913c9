// The zoom keys and Ctrl+wheel as an X server delivers them (xdotool through the keyboard and the
// pointer, under a window manager). Run by tests/ui/xvfb_view.sh on a display of its own at scales 1
// and 2; skipped on any other platform.
#include "FrameTestSupport.h"

#include "display/Zoom.h"
#include "display/ui/KeldanView.h"
#include "shell/ui/FrameTools.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QThread>

namespace {

class XZoomTest : public AppTest {
protected:
    // xdotool with these arguments, the event loop running meanwhile.
    void Xdo(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral("xdotool"), args);
        // waitForFinished answers FALSE for a process that already ended (the pump may have seen it
        // end), so the state says when to stop.
        while (process.state() != QProcess::NotRunning && !process.waitForFinished(10))
            Pump(1);
    }
    bool WaitFor(const std::function<bool()>& done, int nMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < nMs) {
            Pump(1);
            QThread::msleep(5);
        }
        return done();
    }
    // The image point shown at a client point of the view.
    static QPointF ImageSpot(CKeldanView* view, QPointF at) {
        return (QPointF(view->GetDeviceScrollPosition() - view->GetContentOffset()) + at) / view->GetZoom();
    }
};

TEST_F(XZoomTest, ZoomKeysAndCtrlWheelWorkOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display: tests/ui/xvfb_view.sh runs it";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool missing";
    Profile("Control", "LabelDialog", "FALSE");
    Profile("Control", "BrightDialog", "FALSE");
    Profile("Options", "FitLargeImages", "FALSE"); // the steps below start at 1
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    Frame().activateWindow();
    Frame().raise();
    ASSERT_TRUE(WaitFor([&] { return Frame().isActiveWindow(); }));
    auto* pView = qobject_cast<CKeldanView*>(Docs().GetActiveView());
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->GetZoom(), 1.0f);

    // Ctrl++ is typed with Shift on most keyboards; Ctrl+= is the same key without it.
    const struct {
        const char* keys;
        float zoom;
    } steps[] = {{"ctrl+plus", 2.0f}, {"ctrl+equal", 4.0f}, {"ctrl+minus", 2.0f}, {"ctrl+0", 1.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        Xdo({QStringLiteral("key"), QString::fromLatin1(step.keys)});
        EXPECT_TRUE(WaitFor([&] { return pView->GetZoom() == step.zoom; })) << pView->GetZoom();
    }
    // Fit to Window: the whole image shows.
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+9")});
    ASSERT_TRUE(WaitFor([&] { return pView->viewport()->size() == pView->GetTotalSize(); }))
        << pView->viewport()->width() << "x" << pView->viewport()->height();
    // ... at the largest zoom there is room for: the picture meets the workspace in one direction.
    {
        QMdiSubWindow* child = Frame().GetMdiArea()->activeSubWindow();
        ASSERT_NE(child, nullptr);
        const QSize room =
            Frame().GetMdiArea()->viewport()->size() - (child->size() - pView->viewport()->size());
        const float z = pView->GetZoom();
        EXPECT_EQ(z, FitZoom(800, 800, room.width(), room.height()));
        EXPECT_TRUE(ZoomedExtent(z, 800) == room.width() || ZoomedExtent(z, 800) == room.height())
            << z << " in " << room.width() << "x" << room.height();
    }
    const QString text = CKeldanView::ZoomText(pView->GetZoom());
    EXPECT_TRUE(WaitFor([&] { return Frame().GetZoomPaneText() == text; }))
        << Frame().GetZoomPaneText().toStdString() << " for " << text.toStdString();

    // Ctrl+wheel over the image: one notch doubles, the spot under the pointer stays under it.
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+0")});
    ASSERT_TRUE(WaitFor([&] { return pView->GetZoom() == 1.0f; }));
    const QPoint at(pView->viewport()->width() / 3, pView->viewport()->height() / 3);
    const QPoint global = pView->viewport()->mapToGlobal(at);
    const qreal dpr = pView->devicePixelRatioF();
    Xdo({QStringLiteral("mousemove"), QString::number(qRound(global.x() * dpr)),
         QString::number(qRound(global.y() * dpr))});
    WaitFor([] { return false; }, 300); // the window settles at its size
    const QPointF spot = ImageSpot(pView, pView->viewport()->mapFromGlobal(QCursor::pos()));
    Xdo({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
         QStringLiteral("keyup"), QStringLiteral("ctrl")});
    ASSERT_TRUE(WaitFor([&] { return pView->GetZoom() == 2.0f; })) << pView->GetZoom();
    const QPointF after = ImageSpot(pView, pView->viewport()->mapFromGlobal(QCursor::pos()));
    EXPECT_NEAR(after.x(), spot.x(), 1.0);
    EXPECT_NEAR(after.y(), spot.y(), 1.0);
    // Without Ctrl the wheel scrolls.
    const QPoint scrolled = pView->GetDeviceScrollPosition();
    Xdo({QStringLiteral("click"), QStringLiteral("5")});
    EXPECT_TRUE(WaitFor([&] { return pView->GetDeviceScrollPosition() != scrolled; }));
    EXPECT_EQ(pView->GetZoom(), 2.0f);
}

// The desktop's conventions on a real display: drags pan, Home and End, the readout over the grey, and
// Ctrl+F4 and Ctrl+Q.
class XDesktopTest : public XZoomTest {
protected:
    void MoveTo(QWidget* w, QPoint at) {
        const QPoint global = w->mapToGlobal(at);
        const qreal dpr = w->devicePixelRatioF();
        Xdo({QStringLiteral("mousemove"), QString::number(qRound(global.x() * dpr)),
             QString::number(qRound(global.y() * dpr))});
        WaitFor([&] { return w->mapFromGlobal(QCursor::pos()) == at; }, 1000);
    }
};

TEST_F(XDesktopTest, DragsPanHomeAndEndScrollAndTheKeysCloseAndQuit) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display: tests/ui/xvfb_view.sh runs it";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool missing";
    Profile("Control", "LabelDialog", "FALSE");
    Profile("Control", "BrightDialog", "FALSE");
    Profile("Options", "FitLargeImages", "FALSE");
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("C2064910.IMQ"))}));
    Frame().activateWindow();
    Frame().raise();
    ASSERT_TRUE(WaitFor([&] { return Frame().isActiveWindow(); }));
    auto* pView = qobject_cast<CKeldanView*>(Docs().GetActiveView());
    ASSERT_NE(pView, nullptr);
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+plus")}); // 1600 x 1600: larger than any window
    ASSERT_TRUE(WaitFor([&] { return pView->GetZoom() == 2.0f; }));
    WaitFor([] { return false; }, 300);
    ASSERT_GT(pView->horizontalScrollBar()->maximum(), 200);
    ASSERT_GT(pView->verticalScrollBar()->maximum(), 200);

    // A drag with the left button (zoom mode off) and one with the middle button move the picture along.
    const qreal dpr = pView->devicePixelRatioF();
    for (const char* button : {"1", "2"}) {
        SCOPED_TRACE(button);
        pView->ScrollToDevicePosition(QPoint(300, 300));
        const QPoint from(pView->viewport()->width() / 2, pView->viewport()->height() / 2);
        MoveTo(pView->viewport(), from);
        Xdo({QStringLiteral("mousedown"), QString::fromLatin1(button)});
        MoveTo(pView->viewport(), from - QPoint(120, 90));
        Xdo({QStringLiteral("mouseup"), QString::fromLatin1(button)});
        WaitFor([&] { return pView->GetDeviceScrollPosition() != QPoint(300, 300); }, 2000);
        WaitFor([] { return false; }, 100); // the last moves arrive
        const QPoint moved = pView->GetDeviceScrollPosition() - QPoint(300, 300);
        EXPECT_NEAR(moved.x(), 120, 2.0 / dpr + 1) << moved.x() << "," << moved.y();
        EXPECT_NEAR(moved.y(), 90, 2.0 / dpr + 1) << moved.x() << "," << moved.y();
        EXPECT_EQ(pView->GetZoom(), 2.0f); // a drag is no zoom
    }

    // Home and End: the start and the end of the picture.
    pView->setFocus();
    Xdo({QStringLiteral("key"), QStringLiteral("End")});
    EXPECT_TRUE(WaitFor([&] {
        return pView->GetDeviceScrollPosition() ==
               QPoint(pView->horizontalScrollBar()->maximum(), pView->verticalScrollBar()->maximum());
    }));
    Xdo({QStringLiteral("key"), QStringLiteral("Home")});
    EXPECT_TRUE(WaitFor([&] { return pView->GetDeviceScrollPosition() == QPoint(0, 0); }));

    // The readout is empty over the grey around a picture smaller than its window.
    QMdiSubWindow* child = Frame().GetMdiArea()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    for (int i = 0; i < 4; ++i)
        Xdo({QStringLiteral("key"), QStringLiteral("ctrl+minus")}); // 1/8: 100 x 100
    ASSERT_TRUE(WaitFor([&] { return pView->GetZoom() == 0.125f; }));
    WaitFor([] { return false; }, 300);
    const QPoint offset = pView->GetContentOffset();
    ASSERT_GT(offset.x(), 20);
    QLabel* pReadout = Frame().GetTools()->GetReadoutPane();
    ASSERT_NE(pReadout, nullptr);
    MoveTo(pView->viewport(), offset + QPoint(50, 50)); // over the picture
    EXPECT_TRUE(WaitFor([&] { return !pReadout->text().isEmpty(); }));
    MoveTo(pView->viewport(), QPoint(offset.x() / 2, offset.y() + 50)); // over the grey beside it
    EXPECT_TRUE(WaitFor([&] { return pReadout->text().isEmpty(); })) << pReadout->text().toStdString();
    MoveTo(pView->viewport(), offset + QPoint(100 + 5, 50)); // just right of it
    EXPECT_TRUE(WaitFor([&] { return pReadout->text().isEmpty(); })) << pReadout->text().toStdString();

    // Ctrl+F4 closes the image window; Ctrl+Q quits.
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+F4")});
    EXPECT_TRUE(WaitFor([&] { return Docs().GetDocuments().empty(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    EXPECT_TRUE(WaitFor([&] { return !Frame().isVisible(); }));
}

// No window scrolls what it shows whole: the workspace has no scroll bar of its own beside an image
// window that it holds whole, at a large image, after a fit and at 1:1 of a small one.
TEST_F(XDesktopTest, TheWorkspaceShowsNoScrollBarBesideAWindowItHoldsWhole) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display: tests/ui/xvfb_view.sh runs it";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool missing";
    Profile("Control", "LabelDialog", "FALSE");
    Profile("Control", "BrightDialog", "FALSE");
    Profile("Options", "FitLargeImages", "FALSE");
    ASSERT_TRUE(Start({QString::fromStdString(SamplePath("F427A03.IMQ"))}));
    Frame().activateWindow();
    ASSERT_TRUE(WaitFor([&] { return Frame().isActiveWindow(); }));
    auto* pView = qobject_cast<CKeldanView*>(Docs().GetActiveView());
    ASSERT_NE(pView, nullptr);
    QMdiArea* area = Frame().GetMdiArea();
    const char* steps[] = {"", "ctrl+9", "ctrl+0", "ctrl+minus", "ctrl+minus"};
    for (const char* keys : steps) {
        SCOPED_TRACE(keys);
        if (*keys)
            Xdo({QStringLiteral("key"), QString::fromLatin1(keys)});
        WaitFor([] { return false; }, 400);
        QMdiSubWindow* child = area->activeSubWindow();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(QRect(QPoint(0, 0), area->viewport()->size()).contains(child->geometry()))
            << child->geometry().right() << "," << child->geometry().bottom() << " in "
            << area->viewport()->width() << "x" << area->viewport()->height();
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        // And the view scrolls only where the picture is larger than it.
        const QSize total = pView->GetTotalSize(), client = pView->viewport()->size();
        EXPECT_EQ(pView->verticalScrollBar()->isVisible(), total.height() > client.height());
        EXPECT_EQ(pView->horizontalScrollBar()->isVisible(), total.width() > client.width());
    }
}

} // namespace
