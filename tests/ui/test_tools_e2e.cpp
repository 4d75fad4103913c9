// The tools in the running viewer: the readout pane as the pointer moves over images of each kind,
// the Label window following the active image, and Color > Stretch recolouring the image.
#include "E2ESupport.h"

#include "brightness/Stretch.h"
#include "info/LabelSummary.h"
#include "info/PixelProbe.h"
#include "info/ui/LabelWindow.h"
#include "resources/CommandIds.h"
#include "shell/ui/FrameTools.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

std::string FixturePath(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/tests/fixtures/" + name;
}

class ToolsTest : public E2ETest {
protected:
    QString Pane() { return Frame().GetTools()->GetReadoutPane()->text(); }

    // The pointer over the picture's pixel (0-based column, row) of the view, shown at its actual size.
    void PointAt(CKeldanView* pView, int column, int row) {
        // At a zoom of 1 or more every pixel has device pixels of its own: aim at its middle.
        const double z = pView->GetZoom();
        ASSERT_GE(z, 1.0);
        const QPoint at = QPoint(int((column + 0.5) * z), int((row + 0.5) * z)) + pView->GetContentOffset() -
                          pView->GetDeviceScrollPosition();
        QMouseEvent move(QEvent::MouseMove, at, pView->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pView->viewport(), &move);
        Pump();
    }
    void Leave(CKeldanView* pView) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(pView->viewport(), &leave);
        Pump();
    }
    // Every row of the tree, depth first, its columns joined by "|".
    static QStringList AllRows(QTreeWidget* tree) {
        QStringList rows;
        std::function<void(QTreeWidgetItem*)> add = [&](QTreeWidgetItem* item) {
            QStringList columns;
            for (int c = 0; c < item->columnCount(); ++c)
                columns << item->text(c);
            rows << columns.join('|');
            for (int i = 0; i < item->childCount(); ++i)
                add(item->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            add(tree->topLevelItem(i));
        return rows;
    }
    QStringList TopRows() {
        QStringList rows;
        QTreeWidget* tree = Frame().GetTools()->GetLabelWindow()->GetTree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            rows << tree->topLevelItem(i)->text(0);
        return rows;
    }
};

} // namespace

TEST_F(ToolsTest, TheReadoutFollowsThePointerWithoutRedrawingTheImage) {
    ASSERT_TRUE(StartViewer());
    struct Point {
        int line, sample;
        const char* text; // what the pane must start with
        const char* also; // and hold further on ("" for nothing more)
    };
    const struct {
        std::string path;
        std::vector<Point> points;
    } files[] = {
        // SFDU Magellan framelet: its map catalogue places the pixel.
        {SamplePath("FF17.IMG"), {{1, 1, "L 1 S 1  raw 85  level ", "lat -28.909229 lon 322.060410 E"}}},
        // Crafted PDS3 map: scaled values with their unit, special values by name, GDAL's coordinates.
        {FixturePath("map/map_cylindrical.img"),
         {{1, 1, "L 1 S 1  raw 101  scaled -49.5 KELVIN  level ", "lat 0.994074 lon 178.059189 E"},
          {2, 3, "L 2 S 3  raw -32768  MISSING  level ", ""},
          {3, 4, "L 3 S 4  raw 32767  HIGH SATURATION  level ", ""}}},
        // Its PDS4 twin: Cartography's coordinates.
        {FixturePath("map/map_polar_pds4.xml"),
         {{21, 41, "L 21 S 41  raw 2141  scaled 970.5  level ", "lat 89.781942 lon 62.878697 E"}}},
        // A 16-bit camera frame: the stored 12-bit sample.
        {SamplePath("modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG"),
         {{500, 500, "L 500 S 500  raw 504  level ", ""}}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        CKeldanDoc* pDoc = Open(f.path);
        ASSERT_NE(pDoc, nullptr);
        CKeldanView* pView = ViewOf(pDoc);
        ASSERT_NE(pView, nullptr);
        if (pView->GetZoom() < 1.0f)
            Execute(ID_VIEW_ACTUALSIZE);
        Pump();
        int draws = 0;
        const QMetaObject::Connection counting =
            QObject::connect(pView, &CKeldanView::drawn, pView, [&draws] { ++draws; });
        for (const Point& p : f.points) {
            PointAt(pView, p.sample - 1, p.line - 1);
            const QString text = Pane();
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(p.text))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(p.also))) << text.toStdString();
            // The level is the grey the pixel is shown with.
            const auto r = CPixelProbe(*pDoc).At(p.line, p.sample);
            ASSERT_TRUE(r);
            EXPECT_EQ(text.toStdString(), ProbeText(*r));
            EXPECT_EQ(qRed(BufferColour(pDoc, p.sample - 1, p.line - 1)), r->level);
        }
        EXPECT_EQ(draws, 0);
        QObject::disconnect(counting); // the window outlives this round's counter
        Leave(pView);
        EXPECT_TRUE(Pane().isEmpty());
    }
}

TEST_F(ToolsTest, TheLabelWindowFollowsTheActiveImage) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pFramelet = Open(SamplePath("FF17.IMG"));
    EXPECT_EQ(State(ID_VIEW_LABEL), (std::pair<bool, int>{true, 0}));
    Execute(ID_VIEW_LABEL);
    CLabelWindow* window = Frame().GetTools()->GetLabelWindow();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(State(ID_VIEW_LABEL).second, 1);
    EXPECT_TRUE(TopRows().contains("IMAGE_MAP_PROJECTION_CATALOG"));

    CKeldanDoc* pMap = Open(FixturePath("map/map_cylindrical.img"));
    EXPECT_TRUE(TopRows().contains("IMAGE_MAP_PROJECTION"));
    EXPECT_FALSE(TopRows().contains("IMAGE_MAP_PROJECTION_CATALOG"));
    // The filter stays while the image changes.
    window->SetFilter("MISSING");
    EXPECT_EQ(TopRows(), QStringList{"IMAGE"});
    Activate(pFramelet);
    EXPECT_TRUE(TopRows().isEmpty()); // the framelet's label has no such keyword
    window->SetFilter("");
    EXPECT_TRUE(TopRows().contains("IMAGE_MAP_PROJECTION_CATALOG"));
    Activate(pMap);
    EXPECT_TRUE(TopRows().contains("IMAGE_MAP_PROJECTION"));

    Execute(ID_VIEW_LABEL);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ToolsTest, TheLabelWindowCopiesItsRowsWithCtrlCAndKeepsItsStateInTheProfile) {
    ASSERT_TRUE(StartViewer());
    ASSERT_NE(Open(SamplePath("FF17.IMG")), nullptr);
    Execute(ID_VIEW_LABEL);
    CLabelWindow* window = Frame().GetTools()->GetLabelWindow();
    ASSERT_TRUE(window->isVisible());
    QTreeWidget* tree = window->GetTree();
    ASSERT_GT(tree->topLevelItemCount(), 2);
    tree->topLevelItem(1)->setSelected(true);
    tree->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    Pump();
    // The rows, as text: not the image.
    EXPECT_EQ(QApplication::clipboard()->text(), window->CopyText());
    EXPECT_FALSE(window->CopyText().isEmpty());
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    // The Value column takes the free width and tells the whole value as a tip.
    const int free =
        tree->viewport()->width() - tree->header()->sectionSize(0) - tree->header()->sectionSize(2);
    EXPECT_NEAR(tree->header()->sectionSize(1), free, 2);
    EXPECT_EQ(tree->topLevelItem(1)->toolTip(1), tree->topLevelItem(1)->text(1));

    // Widths, place and open state come back at the next start.
    window->SetColumnWidths({150, 90});
    window->move(window->pos() + QPoint(7, 5));
    const QRect place = window->geometry();
    Frame().close(); // the frame writes its profile as it closes
    app.reset();
    Pump();
    EXPECT_EQ(ProfileValue("LabelWindow", "Open"), "TRUE");
    ASSERT_TRUE(Start());
    CLabelWindow* again = Frame().GetTools()->GetLabelWindow();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->ColumnWidths(), (QList<int>{150, 90}));
    EXPECT_EQ(again->geometry(), place);
}

// Next reads the new file into the same document, whose new label store, of the same shape as the old
// one, comes to stand at the old one's address: the Label window, Image Info and the readout must each
// show the new file all the same.
TEST_F(ToolsTest, NextWithTheLabelImageInfoAndReadoutOpenShowsTheNewFileInEach) {
    TempDir tree;
    setenv("KELDAN_WALK_TOP", tree.Path().c_str(), 1);
    CopySample("FF17.IMG", tree / "A1.IMG");
    CopySample("FF17.LBL", tree / "A1.LBL");
    // The neighbour: the same framelet with another image id and another first pixel.
    std::string label = ReadBytes(SamplePath("FF17.LBL"));
    for (size_t at; (at = label.find("30S325;301")) != std::string::npos;)
        label.replace(at, 10, "30S325;302");
    WriteBytes(tree / "A2.LBL", label);
    std::string pixels = ReadBytes(SamplePath("FF17.IMG"));
    ASSERT_FALSE(pixels.empty());
    pixels[0] = static_cast<char>(static_cast<uint8_t>(pixels[0]) ^ 0x40);
    WriteBytes(tree / "A2.IMG", pixels);
    ASSERT_TRUE(StartViewer());
    ASSERT_TRUE(Frame().GetInfoDialog()->isVisible());
    CKeldanDoc* pDoc = Open(tree / "A1.IMG");
    ASSERT_NE(pDoc, nullptr);
    Execute(ID_VIEW_LABEL);
    CLabelWindow* window = Frame().GetTools()->GetLabelWindow();
    ASSERT_TRUE(window->isVisible());
    CKeldanView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    if (pView->GetZoom() < 1.0f)
        Execute(ID_VIEW_ACTUALSIZE);
    PointAt(pView, 0, 0);
    const QString paneBefore = Pane();
    ASSERT_EQ(paneBefore.toStdString(), ProbeText(*CPixelProbe(*pDoc).At(1, 1)));
    const QStringList labelBefore = AllRows(window->GetTree());
    ASSERT_TRUE(labelBefore.join('\n').contains("30S325;301"));
    const QString infoBefore = InfoText();
    const uint64_t image = pDoc->GetImageSerial(), content = pDoc->GetContentSerial();

    Execute(ID_FILE_NEXT);
    Pump();
    ASSERT_EQ(ActiveDoc(), pDoc) << "Next reads the neighbour into the same document";
    ASSERT_EQ(pDoc->GetPathName(), tree / "A2.IMG");
    EXPECT_NE(pDoc->GetImageSerial(), image);
    EXPECT_NE(pDoc->GetContentSerial(), content);

    // The Label window: the new label's entries under the new name.
    EXPECT_TRUE(window->windowTitle().endsWith("A2.IMG")) << window->windowTitle().toStdString();
    CLabelWindow fresh(nullptr);
    fresh.SetEntries(DocumentLabelEntries(*pDoc));
    EXPECT_EQ(AllRows(window->GetTree()), AllRows(fresh.GetTree()));
    EXPECT_TRUE(AllRows(window->GetTree()).join('\n').contains("30S325;302"));
    // Image Info: the new label's summary.
    RepaintToolWindows();
    QString summary = QString::fromStdString(BuildLabelSummary(pDoc->GetLabel()));
    summary.replace("\r\n", "\n");
    EXPECT_EQ(InfoText(), summary);
    EXPECT_NE(InfoText(), infoBefore);
    // The readout under the pointer that stayed where it was: the new file's pixel.
    const QString paneAfter = Pane();
    EXPECT_EQ(paneAfter.toStdString(), ProbeText(*CPixelProbe(*pDoc).At(1, 1)));
    EXPECT_NE(paneAfter, paneBefore);
    unsetenv("KELDAN_WALK_TOP");
}

TEST_F(ToolsTest, StretchCommandsRecolourTheImageAndResetReturnsToTheLine) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(FixturePath("map/map_cylindrical.img"));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(State(ID_STRETCH_EQUALIZE), (std::pair<bool, int>{true, 0}));
    EXPECT_EQ(State(ID_STRETCH_LINE).second, 1);
    Execute(ID_STRETCH_EQUALIZE);
    EXPECT_EQ(State(ID_STRETCH_EQUALIZE).second, 1);
    EXPECT_EQ(State(ID_STRETCH_LINE).second, 0);

    // A 16-bit image under a curve: each pixel is the table's entry of its sample's high byte.
    const TransferTable table = *EqualizeTable(pDoc->GetHistogram());
    EXPECT_EQ(Bright().GetTransferTable(), table);
    EXPECT_EQ(Bright().GetGraph()->GetCurve(), table);
    const BITMAPINFOHEADER* lpbi = pDoc->GetDIB();
    const uint8_t* samples = pDoc->GetSamples16();
    int wrong = 0;
    for (int row = 0; row < lpbi->biHeight; ++row)
        for (int x = 0; x < lpbi->biWidth; ++x) {
            const uint8_t pixel = DIBPixels(lpbi)[size_t(row) * DIBStride(lpbi->biWidth, 8) + size_t(x)];
            const uint8_t high = samples[(size_t(row) * size_t(lpbi->biWidth) + size_t(x)) * 2 + 1];
            wrong += pixel != table[high];
        }
    EXPECT_EQ(wrong, 0);

    // The readout of a pixel under a still pointer follows the new mapping.
    // A pixel whose level differs between the curve and the straight line (its sample's high byte).
    CKeldanView* pView = ViewOf(pDoc);
    int line = 1, sample = 1;
    for (int i = 0; i < lpbi->biWidth * lpbi->biHeight; ++i) {
        line = i / lpbi->biWidth + 1;
        sample = i % lpbi->biWidth + 1;
        const size_t at = size_t(lpbi->biHeight - line) * size_t(lpbi->biWidth) + size_t(sample - 1);
        if (CPixelProbe(*pDoc).At(line, sample)->level != samples[2 * at + 1])
            break;
    }
    PointAt(pView, sample - 1, line - 1);
    const QString before = Pane();
    EXPECT_EQ(before.toStdString(), ProbeText(*CPixelProbe(*pDoc).At(line, sample)));
    Button(IDC_RESET)->click();
    Pump();
    EXPECT_EQ(Pane().toStdString(), ProbeText(*CPixelProbe(*pDoc).At(line, sample)));
    EXPECT_NE(Pane(), before);
    EXPECT_EQ(State(ID_STRETCH_LINE).second, 1);
    EXPECT_FALSE(Bright().GetGraph()->GetCurve());

    // Min/max puts the line's ends on the lowest and highest counted level.
    Execute(ID_STRETCH_MINMAX);
    const auto ends = MinMaxEnds(pDoc->GetHistogram());
    ASSERT_TRUE(ends);
    EXPECT_EQ(Bright().GetGraph()->GetLine().GetP0().x, ends->low);
    EXPECT_EQ(Bright().GetGraph()->GetLine().GetP1().x, ends->high);
}
