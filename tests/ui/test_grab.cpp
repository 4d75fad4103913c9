// keldan --grab: the files open as windows, the picture is the main window with its shown tool windows
// at their places, failures end with status 1 and their message, and the run saves no settings.
#include "FrameTestSupport.h"
#include "ViewPicture.h"

#include "brightness/ui/BCDialog.h"
#include "display/ui/KeldanView.h"
#include "info/ui/ImageInfoDlg.h"
#include "platform/ui/SingleInstance.h"
#include "shell/ui/Grab.h"

#include <QImage>
#include <QMdiArea>
#include <set>

namespace {

// Both corners go through global coordinates, since a tool window may be a window of its own, for
// which mapTo() to the frame would not do. The result counts from the frame's top left, as the
// pixels of the grabbed PNG do, and has the widget's own size, without any window border.
QRect RectInFrame(QWidget* pWidget, QWidget* pFrame) {
    return QRect(pWidget->mapToGlobal(QPoint(0, 0)) - pFrame->mapToGlobal(QPoint(0, 0)), pWidget->size());
}

} // namespace

// Runs a grab in steps on an application that stays alive afterwards, so that a test can compare
// the PNG with the windows it was taken from. Tests that need the whole run, its end included,
// call RunGrab with an interface of their own instead.
class GrabAppTest : public AppTest {
protected:
    // Written to the profile for an application started later, so the tests call it before they
    // make one.
    void ShowTools(bool bShow) {
        Profile("Control", "LabelDialog", bShow ? "TRUE" : "FALSE");
        Profile("Control", "BrightDialog", bShow ? "TRUE" : "FALSE");
    }
    // Start-up as RunGrab does it, then the rest of the run on this application.
    int Grab(const QStringList& files) {
        app = std::make_unique<CKeldanApp>();
        // The interface and the listening switch are set before InitInstance, so that start-up
        // already runs with them; messages then gather in grabUI.m_messages.
        app->SetUserInterface(&grabUI);
        app->SetListenForShell(false);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns an int.
        EXPECT_TRUE(app->InitInstance({}));
        CGrabRequest request;
        request.outPath = out;
        request.files = files;
        return GrabWindows(*app, request, grabUI);
    }
    QString Sample(const char* name) { return QString::fromStdString(SamplePath(name)); }

    // Stands before out, which is built from it: members are initialised in the order of their
    // declaration.
    TempDir dir;
    QString out = QString::fromStdString(dir / "out.png");
    CSilentUserInterface grabUI{"keldan"};
};

// A switch after the first argument makes no request. A bare switch does make one, with an empty
// outPath, and it is the run that turns this into a failure.
TEST(GrabRequest, OnlyALeadingSwitchCounts) {
    EXPECT_FALSE(ParseGrabRequest({}));
    EXPECT_FALSE(ParseGrabRequest({"a.img", "--grab", "x.png"}));
    const auto bare = ParseGrabRequest({"--grab"});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->outPath.isEmpty());
    const auto request = ParseGrabRequest({"--grab", "o.png", "a.img", "b c.imq"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->outPath, "o.png");
    EXPECT_EQ(request->files, QStringList({"a.img", "b c.imq"})); // one window each, names kept whole
}

TEST(GrabRequest, ZoomAndAtAreTakenFromAmongTheFiles) {
    const auto request =
        ParseGrabRequest({"--grab", "o.png", "a.img", "--zoom", "0.25", "--at", "10", "20", "b.img"});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->files, QStringList({"a.img", "b.img"}));
    EXPECT_EQ(request->placement.zoom, 0.25f);
    EXPECT_EQ(request->placement.at, (std::pair<int64_t, int64_t>{10, 20}));
    EXPECT_TRUE(request->badOption.isEmpty());
    EXPECT_TRUE(ParseGrabRequest({"--grab", "o.png", "--zoom", "fit", "a.img"})->placement.bFit);
    // A bad value still gives a request, with the switch at fault named in badOption. The second
    // case has only one of the two numbers that --at takes.
    EXPECT_EQ(ParseGrabRequest({"--grab", "o.png", "a.img", "--zoom", "-1"})->badOption, "--zoom");
    EXPECT_EQ(ParseGrabRequest({"--grab", "o.png", "a.img", "--at", "3"})->badOption, "--at");
}

// Starts the application by hand, because Grab() has no way to pass a placement.
TEST_F(GrabAppTest, ZoomAndAtPutTheStoredPixelAtTheMiddleOfTheWindow) {
    ShowTools(false);
    app = std::make_unique<CKeldanApp>();
    app->SetUserInterface(&grabUI);
    app->SetListenForShell(false);
    ASSERT_TRUE(app->InitInstance({}));
    CGrabRequest request;
    request.outPath = out;
    request.files = {QString::fromStdString(SamplePath("modern/FF01.IMG"))};
    request.placement.zoom = 4.0f;
    request.placement.at = std::pair<int64_t, int64_t>{700, 300};
    ASSERT_EQ(GrabWindows(*app, request, grabUI), 0);
    auto* pView = qobject_cast<CKeldanView*>(Frame().GetMdiArea()->subWindowList().front()->widget());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetZoom(), 4.0f);
    // Sample 300, line 700 (from 1) at the middle: its pixel's centre is (299.5, 699.5) x 4.
    const QSize client = pView->viewport()->size();
    const QPoint scroll = pView->GetDeviceScrollPosition();
    // Scroll position plus half the viewport is the point of the zoomed image at the middle of the
    // window: 299.5 * 4 = 1198 across and 699.5 * 4 = 2798 down. The tolerance of 2 is half a
    // stored pixel at this zoom.
    EXPECT_NEAR(scroll.x() + client.width() / 2.0, 299.5 * 4, 2.0);
    EXPECT_NEAR(scroll.y() + client.height() / 2.0, 699.5 * 4, 2.0);
}

TEST_F(GrabAppTest, PictureHasTheImageAndTheToolWindowsAtTheirPlaces) {
    ShowTools(true);
    Profile("Options", "FitLargeImages", "FALSE"); // at zoom 1, as the comparison below needs
    ASSERT_EQ(Grab({Sample("C2064910.IMQ")}), 0);
    EXPECT_TRUE(grabUI.m_messages.empty());
    const QImage png(out, "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), Frame().size());

    CImageInfoDlg* pInfo = Frame().GetInfoDialog();
    CBCDialog* pBright = Frame().GetBrightnessDialog();
    ASSERT_TRUE(pInfo->isVisible() && pBright->isVisible());
    const QRect info = RectInFrame(pInfo, &Frame());
    const QRect bright = RectInFrame(pBright, &Frame());
    const QRect whole(QPoint(0, 0), png.size());
    ASSERT_TRUE(whole.intersects(info) && whole.intersects(bright));

    // The view's pixels where no tool window lies over them (the image is drawn at zoom 1 from the
    // top left of the view, not scrolled).
    auto* pView = qobject_cast<CKeldanView*>(Docs().GetActiveView());
    ASSERT_TRUE(pView);
    ASSERT_EQ(pView->GetDeviceScrollPosition(), QPoint(0, 0));
    const QImage picture = ShownPicture(pView);
    // Cut to the picture's size so that p - origin below stays inside the picture. With origin at
    // x = 10 and a picture 800 wide, x ends at 799 at the latest and reads column 789; the last
    // columns may go unchecked, but no read falls outside.
    const QRect viewport = RectInFrame(pView->viewport(), &Frame()) & QRect(QPoint(0, 0), picture.size());
    const QPoint origin = pView->viewport()->mapTo(&Frame(), QPoint(0, 0));
    int nChecked = 0;
    std::set<QRgb> values;
    for (int y = viewport.top(); y <= viewport.bottom(); y += 7)
        for (int x = viewport.left(); x <= viewport.right(); x += 7) {
            const QPoint p(x, y);
            if (info.contains(p) || bright.contains(p) || !whole.contains(p))
                continue;
            // ASSERT stops at the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(png.pixel(p), picture.pixel(p - origin)) << x << "," << y;
            values.insert(png.pixel(p));
            ++nChecked;
        }
    // Without this an empty or wholly covered viewport would pass with nothing compared.
    EXPECT_GT(nChecked, 1000);
    EXPECT_GT(values.size(), 50u); // the frame of Europa, not a blank

    // Each tool window as it paints itself; the brightness dialog, made later, lies on top.
    const QImage brightImage = pBright->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage infoImage = pInfo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int nTool = 0;
    for (int y = 0; y < png.height(); y += 5)
        for (int x = 0; x < png.width(); x += 5) {
            const QPoint p(x, y);
            // The brightness dialog is asked first because it lies on top: where the two overlap,
            // the PNG holds its pixels and not those of the info window.
            if (bright.contains(p)) {
                ASSERT_EQ(png.pixel(p), brightImage.pixel(p - bright.topLeft())) << x << "," << y;
                ++nTool;
            } else if (info.contains(p)) {
                ASSERT_EQ(png.pixel(p), infoImage.pixel(p - info.topLeft())) << x << "," << y;
                ++nTool;
            }
        }
    EXPECT_GT(nTool, 500);
}

TEST_F(GrabAppTest, HiddenToolWindowsLeaveTheMainWindowAlone) {
    ShowTools(false);
    ASSERT_EQ(Grab({Sample("C2064910.IMQ")}), 0);
    EXPECT_FALSE(Frame().GetInfoDialog()->isVisible());
    // Both sides are brought to one format, as QImage's == takes images of different formats for
    // unequal.
    EXPECT_EQ(QImage(out, "PNG").convertToFormat(QImage::Format_RGB32),
              Frame().grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(GrabAppTest, EachFileOpensInItsOwnWindowAndEveryOneHasDrawn) {
    ShowTools(false);
    std::set<QWidget*> drawn;
    app = std::make_unique<CKeldanApp>();
    app->SetUserInterface(&grabUI);
    app->SetListenForShell(false);
    ASSERT_TRUE(app->InitInstance({}));
    // Connected once InitInstance has made the frame and before the files open, so that no drawing
    // is missed. Grab() does both in one call and leaves no room for this.
    QObject::connect(&Frame(), &CMainFrame::viewDrawn, [&](QWidget* p) { drawn.insert(p); });
    CGrabRequest request;
    request.outPath = out;
    request.files = {Sample("C2064910.IMQ"), Sample("F427A03.IMQ")};
    ASSERT_EQ(GrabWindows(*app, request, grabUI), 0);
    const QList<QMdiSubWindow*> windows = Frame().GetMdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    for (QMdiSubWindow* pWindow : windows)
        EXPECT_TRUE(drawn.count(pWindow));
}

// A run without files is no failure: it ends with 0 and still writes a picture.
TEST_F(GrabAppTest, RunTakesNoOpenRequestsFromTheShell) {
    ShowTools(false);
    ASSERT_EQ(Grab({}), 0);
    EXPECT_FALSE(app->GetSingleInstance()->IsListening());
    EXPECT_FALSE(QImage(out, "PNG").isNull()); // the empty frame
}

// One failing run. Each entry of messages is a part of the text expected at the same position, and
// their number must match exactly.
struct GrabFailureCase {
    const char* what;
    bool bOut;           // OUT given
    const char* outName; // inside the temporary directory
    std::vector<std::string> files;
    std::vector<std::string> messages; // in order
};

// In the "one of two" case the first file is a good one, yet a single missing file fails the whole
// run and no PNG is left.
TEST_F(GrabAppTest, FailuresEndWithStatusOneAndTheirMessage) {
    const GrabFailureCase cases[] = {
        {"no OUT", false, "", {}, {"--grab needs the PNG to write"}},
        {"missing file", true, "a.png", {"nothere.IMQ"}, {"Cannot find this file."}},
        {"label not ended",
         true,
         "b.png",
         {"ff17_cropped.img"},
         {"Unexpected End Of File", "An unexpected error occurred while reading"}},
        {"one of two", true, "c.png", {"C2064910.IMQ", "nothere.img"}, {"Cannot find this file."}},
        {"unwritable OUT", true, "no/such/dir/d.png", {"C2064910.IMQ"}, {"cannot write"}},
    };
    for (const GrabFailureCase& c : cases) {
        CGrabRequest request;
        if (c.bOut)
            request.outPath = QString::fromStdString(dir / c.outName);
        for (const std::string& f : c.files)
            request.files << QString::fromStdString(SamplePath(f));
        // Made anew for each case, so that the count below holds only this run's messages.
        CSilentUserInterface runUI{"keldan"};
        EXPECT_EQ(RunGrab(request, runUI), 1) << c.what;
        // Must be an ASSERT, since the loop below indexes m_messages by the expected count.
        ASSERT_EQ(runUI.m_messages.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_NE(runUI.m_messages[i].text.find(c.messages[i]), std::string::npos) << c.what;
        EXPECT_FALSE(c.bOut && std::filesystem::exists(dir / c.outName)) << c.what;
    }
}

TEST_F(GrabAppTest, RunSavesNoSettingsWhenItEnds) {
    ShowTools(true);
    CSilentUserInterface runUI{"keldan"};
    CGrabRequest request;
    request.outPath = out;
    request.files = {Sample("C2064910.IMQ")};
    ASSERT_EQ(RunGrab(request, runUI), 0);
    EXPECT_FALSE(QImage(out, "PNG").isNull());
    EXPECT_EQ(ProfileValue("Placement", "Maximized"), "<missing>");
    EXPECT_EQ(ProfileValue("Control", "StatusBar"), "<missing>");
    // Still the value ShowTools wrote, which also shows that the profile can be read and that the
    // missing entries above really are absent.
    EXPECT_EQ(ProfileValue("Control", "LabelDialog"), "TRUE");
    // The open itself puts the file on the recent-file list, as the command line's open does.
    EXPECT_NE(ProfileValue("Recent File List", "File1").find("C2064910.IMQ"), std::string::npos);
    EXPECT_TRUE(runUI.m_messages.empty());
}
