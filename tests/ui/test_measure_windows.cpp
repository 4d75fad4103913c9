// The measuring windows in the running viewer: Tools > Spectrum follows the pointer and a click fixes
// it, Tools > Profile takes a line dragged on the image and Tools > Statistics a box (the whole image
// until then); each shows what keldan-cli spectrum, profile and stats --csv write for the same file
// (the program run here), plots the values it lists (gaps for special values), follows the active
// image and exports its plot as PNG and SVG.
#include "E2ESupport.h"

#include "info/Measure.h"
#include "info/ui/MeasureWindows.h"
#include "shell/ui/FrameMeasure.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

namespace {

std::string FixturePath(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// What keldan-cli writes for these arguments.
std::string Cli(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELDAN_CLI_PATH), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

class MeasureWindowsTest : public E2ETest {
protected:
    CFrameMeasure& Measure() { return *Frame().GetMeasure(); }

    QPoint At(CKeldanView* pView, int column, int row) {
        const double z = pView->GetZoom();
        return QPoint(int((column + 0.5) * z), int((row + 0.5) * z)) + pView->GetContentOffset() -
               pView->GetDeviceScrollPosition();
    }
    void Mouse(CKeldanView* pView, QEvent::Type type, int column, int row, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
        const QPoint at = At(pView, column, row);
        QMouseEvent e(type, at, pView->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(pView->viewport(), &e);
        Pump();
    }
    void PointAt(CKeldanView* pView, int column, int row) {
        Mouse(pView, QEvent::MouseMove, column, row, Qt::NoButton, Qt::NoButton);
    }
    void Drag(CKeldanView* pView, int c0, int r0, int c1, int r1) {
        Mouse(pView, QEvent::MouseButtonPress, c0, r0, Qt::LeftButton, Qt::LeftButton);
        Mouse(pView, QEvent::MouseMove, (c0 + c1) / 2, (r0 + r1) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(pView, QEvent::MouseMove, c1, r1, Qt::NoButton, Qt::LeftButton);
        Mouse(pView, QEvent::MouseButtonRelease, c1, r1, Qt::LeftButton, Qt::NoButton);
    }
    CKeldanView* OpenShown(const std::string& path) {
        CKeldanDoc* pDoc = Open(path);
        EXPECT_NE(pDoc, nullptr);
        CKeldanView* pView = pDoc ? ViewOf(pDoc) : nullptr;
        if (pView && pView->GetZoom() < 1.0f)
            Execute(ID_VIEW_ACTUALSIZE);
        Pump();
        return pView;
    }
    // The points of the chart's solid series, in order.
    static std::vector<QPointF> SolidPoints(QChart* chart) {
        std::vector<QPointF> out;
        for (QAbstractSeries* s : chart->series()) {
            auto* line = qobject_cast<QLineSeries*>(s);
            if (line && line->pen().style() == Qt::SolidLine)
                for (const QPointF& p : line->points())
                    out.push_back(p);
        }
        return out;
    }
};

// The CSV of a spectrum window without its leading line and sample columns.
std::string WithoutPixel(const std::string& csv) {
    std::string out;
    size_t at = 0;
    while (at < csv.size()) {
        const size_t end = csv.find('\n', at);
        std::string row = csv.substr(at, end - at);
        at = end + 1;
        for (int i = 0; i < 2; ++i)
            row.erase(0, row.find(',') + 1);
        out += row + "\n";
    }
    return out;
}

} // namespace

TEST_F(MeasureWindowsTest, SpectrumFollowsThePointerAndAClickFixesIt) {
    ASSERT_TRUE(StartViewer());
    const std::string path = SamplePath("modern/pds3_3bands.IMG");
    CKeldanView* pView = OpenShown(path);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(State(ID_TOOLS_SPECTRUM), (std::pair<bool, int>{true, 0}));
    Execute(ID_TOOLS_SPECTRUM);
    CSpectrumWindow* w = Measure().GetSpectrumWindow();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(State(ID_TOOLS_SPECTRUM).second, 1);

    PointAt(pView, 3, 2); // line 3, sample 4
    ASSERT_TRUE(w->GetCurrent());
    EXPECT_EQ(w->GetCurrent()->line, 3);
    EXPECT_EQ(w->GetCurrent()->sample, 4);
    EXPECT_EQ(WithoutPixel(w->CsvText()), Cli({"spectrum", QString::fromStdString(path), "3", "4", "--csv"}));
    // The plot holds the band values at band numbers (the label gives no wavelengths).
    const std::vector<QPointF> points = SolidPoints(w->GetChart());
    ASSERT_EQ(points.size(), 3u);
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(points[b].x(), double(b + 1));
        EXPECT_EQ(points[b].y(), *w->GetCurrent()->bands[b].value);
    }

    // A click fixes the pixel: the pointer no longer moves it.
    Mouse(pView, QEvent::MouseButtonPress, 6, 8, Qt::LeftButton, Qt::LeftButton);
    Mouse(pView, QEvent::MouseButtonRelease, 6, 8, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w->IsFollowing());
    PointAt(pView, 1, 1);
    EXPECT_EQ(w->GetCurrent()->line, 9);
    EXPECT_EQ(w->GetCurrent()->sample, 7);

    // A box: mean, sigma and N as keldan-cli spectrum --box gives them; kept spectra stay beside it.
    w->Keep();
    w->SetBox(3, 5);
    Pump();
    EXPECT_EQ(w->GetKept().size(), 1u);
    const std::string csv = w->CsvText();
    const std::string box =
        Cli({"spectrum", QString::fromStdString(path), "9", "7", "--box", "3", "5", "--csv"});
    EXPECT_NE(WithoutPixel(csv).find(box.substr(box.find('\n') + 1)), std::string::npos) << csv << box;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7); // header, 3 kept rows, 3 present rows
    w->ClearKept();
    EXPECT_TRUE(w->GetKept().empty());
}

TEST_F(MeasureWindowsTest, SpecialValuesAreGapsInThePlot) {
    ASSERT_TRUE(StartViewer());
    const std::string path = FixturePath("map/map_cylindrical.img");
    CKeldanView* pView = OpenShown(path);
    ASSERT_NE(pView, nullptr);
    Execute(ID_TOOLS_PROFILE);
    CProfileWindow* w = Measure().GetProfileWindow();
    ASSERT_TRUE(w->isVisible());
    // Along line 2 from sample 1 to 6: sample 3 holds MISSING.
    Drag(pView, 0, 1, 5, 1);
    ASSERT_EQ(w->GetPoints().size(), 6u);
    EXPECT_EQ(w->CsvText(), Cli({"profile", QString::fromStdString(path), "2", "1", "2", "6", "--csv"}));
    EXPECT_FALSE(w->GetPoints()[2].value);
    // Scaled values in the plot, the missing one left out: two runs, five points.
    const std::vector<QPointF> points = SolidPoints(w->GetChart());
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].y(), *w->GetPoints()[0].scaled);
    int solid = 0;
    for (QAbstractSeries* s : w->GetChart()->series())
        solid += qobject_cast<QLineSeries*>(s) ? 1 : 0;
    EXPECT_EQ(solid, 2);
    // The map scale gives metres: 10 km a pixel.
    EXPECT_EQ(w->GetPoints()[5].distanceM, 50000.0);
}

TEST_F(MeasureWindowsTest, StatisticsOfTheWholeImageThenOfTheBoxDragged) {
    ASSERT_TRUE(StartViewer());
    const std::string flb = SamplePath("modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG");
    const std::string map = FixturePath("map/map_cylindrical.img");
    CKeldanView* pMapView = OpenShown(map);
    ASSERT_NE(pMapView, nullptr);
    Execute(ID_TOOLS_STATISTICS);
    CStatsWindow* w = Measure().GetStatsWindow();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->CsvText(), Cli({"stats", QString::fromStdString(map), "--csv"}));
    // The table shows the same rows; physical values with the unit.
    ASSERT_GE(w->GetTable()->topLevelItemCount(), 6);
    EXPECT_EQ(w->GetTable()->topLevelItem(0)->text(0), QStringLiteral("min"));
    EXPECT_TRUE(w->GetTable()->topLevelItem(0)->text(2).endsWith(QStringLiteral(" KELVIN")));

    // A box from line 2 sample 5 back to line 1 sample 2 (dragged right to left).
    Drag(pMapView, 4, 1, 1, 0);
    ASSERT_TRUE(w->GetStats());
    EXPECT_EQ(w->CsvText(),
              Cli({"stats", QString::fromStdString(map), "--region", "1", "2", "2", "4", "--csv"}));

    // Another image becomes active: the window follows it with its whole image.
    CKeldanView* pFlbView = OpenShown(flb);
    ASSERT_NE(pFlbView, nullptr);
    Pump();
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("FLB_431397159EDR")));
    EXPECT_EQ(w->CsvText(), Cli({"stats", QString::fromStdString(flb), "--csv"}));
    Activate(pMapView->GetDocument());
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("map_cylindrical")));
    EXPECT_EQ(w->CsvText(), Cli({"stats", QString::fromStdString(map), "--csv"}));
}

TEST_F(MeasureWindowsTest, PlotsExportAsPngAndSvg) {
    ASSERT_TRUE(StartViewer());
    CKeldanView* pView = OpenShown(SamplePath("modern/pds3_3bands.IMG"));
    ASSERT_NE(pView, nullptr);
    Execute(ID_TOOLS_SPECTRUM);
    CSpectrumWindow* w = Measure().GetSpectrumWindow();
    PointAt(pView, 4, 4);
    ASSERT_TRUE(w->GetCurrent());
    QTemporaryDir dir;
    const QString png = dir.filePath("s.png"), svg = dir.filePath("s.svg");
    QString error;
    ASSERT_TRUE(w->ExportTo(png, &error)) << error.toStdString();
    ASSERT_TRUE(w->ExportTo(svg, &error)) << error.toStdString();
    QImage image(png);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_FALSE(w->ExportTo(dir.filePath("no/such/folder/s.png"), &error));
    EXPECT_FALSE(error.isEmpty());
}
