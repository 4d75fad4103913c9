/*
 * Draws measurements of the shown image in three tool windows: a spectrum of a pixel or box, a
 * profile along a dragged line, and a table of statistics for a region. The two plotting windows
 * share a base that holds the chart, axes, note line, CSV copy and export; their Replot clears the
 * chart, adds curves with AddBrokenLine and then calls SetAxes, in that order. SetSource hands a
 * window its image, and the Show methods measure from it inside Guarded, store the result and
 * redraw. Both the drawing and the CSV text come from that stored result. The windows keep the
 * source as a bare pointer, so it must stay valid until SetSource replaces it.
 */
#include "info/ui/MeasureWindows.h"

#include "raster/Raster.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Runs a measurement; a file that changed under the reading, or memory refused, leaves the reason
// in the label and FALSE.
template <class F> bool Guarded(QLabel* pNote, F&& measure) {
    // When the measurement throws, the assignment inside it has not happened, so the caller's
    // member still holds its former result. The caller decides whether to keep or reset it.
    try {
        measure();
        return true;
    } catch (const CRasterError& e) {
        pNote->setText(Q(e.what()));
    } catch (const std::bad_alloc&) {
        pNote->setText(QStringLiteral("Not enough memory for the measurement"));
    }
    return false;
}

// The colours of successive spectra: distinct on white, in the order a reader tells them apart.
QColor SeriesColour(size_t i) {
    static const QColor colours[] = {QColor(31, 119, 180),  QColor(214, 39, 40),   QColor(44, 160, 44),
                                     QColor(255, 127, 14),  QColor(148, 103, 189), QColor(140, 86, 75),
                                     QColor(227, 119, 194), QColor(23, 190, 207)};
    // The palette has eight entries and wraps: index 8 gets the blue of index 0 again.
    return colours[i % (sizeof colours / sizeof colours[0])];
}

// The title has to match what Replot plots: physical values where the source is scaled, stored
// ones otherwise. A null source falls through to the stored title, as an empty window needs some
// axis text.
QString ValueTitle(const CMeasureSource* src) {
    if (src && src->IsScaled())
        return src->GetUnit().empty() ? QStringLiteral("Value (physical)")
                                      : QStringLiteral("Value (%1)").arg(Q(src->GetUnit()));
    return QStringLiteral("Value (as stored)");
}

} // namespace

// ---- CPlotWindow -------------------------------------------------------------------------------------

CPlotWindow::CPlotWindow(const QString& title, QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(title);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Showing the window must not take the keyboard focus from the image.
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_pChart = new QChart;
    m_pChart->legend()->setAlignment(Qt::AlignBottom);
    m_pChart->setMargins(QMargins(4, 4, 4, 4));
    m_pAxisX = new QValueAxis;
    m_pAxisY = new QValueAxis;
    // The axes are added to the chart once, here. ClearPlot removes only series, so the axes last
    // as long as the chart, which the view below takes over.
    m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);
    m_pView = new QChartView(m_pChart, this);
    m_pView->setRenderHint(QPainter::Antialiasing);
    m_pNote = new QLabel(this);
    // Plain text, so that characters such as "<" in an error message are shown and not read as
    // markup.
    m_pNote->setTextFormat(Qt::PlainText);
    m_pCopy = new QPushButton(QStringLiteral("Copy as &CSV"), this);
    m_pExport = new QPushButton(QStringLiteral("&Export..."), this);

    // Left empty here; the constructors of the derived windows put their own controls into this
    // row above the chart.
    m_pControls = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pNote, 1);
    bottom->addWidget(m_pCopy);
    bottom->addWidget(m_pExport);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_pControls);
    layout->addWidget(m_pView, 1);
    layout->addLayout(bottom);
    resize(560, 400);

    connect(m_pCopy, &QPushButton::clicked, this, [this] { CopyCsv(); });
    connect(m_pExport, &QPushButton::clicked, this, [this] { OnExport(); });
}

CPlotWindow::~CPlotWindow() = default;

// The text comes from the derived window. With nothing measured it is empty, and the clipboard
// keeps what it had.
void CPlotWindow::CopyCsv() const {
    const std::string text = CsvText();
    if (!text.empty())
        QApplication::clipboard()->setText(Q(text));
}

// The file name alone picks the format: ".svg" in any letter case gives a drawing, any other name
// gives PNG data. The picture has the view's present size. On failure the reason goes to pError,
// which may be null.
bool CPlotWindow::ExportTo(const QString& path, QString* pError) const {
    const QSize size = m_pView->size();
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        // View box and size are equal, so one drawing unit is one logical pixel of the view.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&svg)) {
            if (pError)
                *pError = QStringLiteral("Cannot write %1").arg(path);
            return false;
        }
        m_pView->render(&painter);
        // Ending the painter completes the SVG output, so it comes before the return that reports
        // success.
        painter.end();
        return true;
    }
    // The image has device pixels while painting stays in logical ones: a 560 x 400 view at ratio
    // 2 gives 1120 x 800 pixels, as sharp as on the screen.
    QImage image(size * m_pView->devicePixelRatioF(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(m_pView->devicePixelRatioF());
    // A new QImage holds uninitialised memory, so it needs a background before anything is
    // painted.
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before save
        // reads it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        m_pView->render(&painter);
    }
    if (!image.save(path, "PNG")) {
        if (pError)
            *pError = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

void CPlotWindow::OnExport() {
    // Cancelling the dialog returns an empty path, which ends the export without a message.
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export Plot"), QString(),
                                     QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!ExportTo(path, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

void CPlotWindow::ClearPlot() {
    // This deletes the series too, so no pointer to one may be kept across a replot. The axes
    // stay, but new series must be attached to them again, which SetAxes does.
    m_pChart->removeAllSeries();
}

// Each unbroken run of points becomes a series of its own, so the line is not drawn across a gap.
// Points a, b, none, c give two series: a-b, and c alone. An empty list, or one of gaps only, adds
// nothing.
void CPlotWindow::AddBrokenLine(const std::vector<std::optional<std::pair<double, double>>>& points,
                                const QString& name, const QColor& colour, Qt::PenStyle style, bool bLegend) {
    bool bNamed = false;
    size_t i = 0;
    while (i < points.size()) {
        if (!points[i]) {
            ++i;
            continue;
        }
        auto* series = new QLineSeries;
        while (i < points.size() && points[i]) {
            series->append(points[i]->first, points[i]->second);
            ++i;
        }
        QPen pen(colour, style == Qt::SolidLine ? 1.5 : 1.0, style);
        series->setPen(pen);
        series->setName(name);
        // A line through one point draws nothing, so a lone value between two gaps is shown as a
        // dot.
        if (series->count() == 1)
            series->setPointsVisible(true);
        m_pChart->addSeries(series);
        // All runs carry the same name, so just the first one keeps its legend entry; without this
        // a curve with two gaps would be listed three times.
        const bool bShow = bLegend && !bNamed;
        bNamed = bNamed || bShow;
        // The legend makes its markers when the series joins the chart, so they can be hidden only
        // after addSeries.
        for (QLegendMarker* marker : m_pChart->legend()->markers(series))
            marker->setVisible(bShow);
    }
}

// Attaches the series now in the chart and fits the ranges to their points. Call it after the last
// AddBrokenLine: a series added later would be neither attached nor counted in the range.
void CPlotWindow::SetAxes(const QString& xTitle, const QString& yTitle) {
    QValueAxis* x = m_pAxisX;
    QValueAxis* y = m_pAxisY;
    x->setTitleText(xTitle);
    y->setTitleText(yTitle);
    // The bounds start reversed, lowest at plus infinity and highest at minus infinity, so the
    // first point replaces both.
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    for (QAbstractSeries* s : m_pChart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
        // The cast holds because AddBrokenLine adds line series, which are QXYSeries. Another kind
        // of series in this chart would break it.
        for (const QPointF& p : static_cast<QXYSeries*>(s)->points()) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    }
    // Still reversed means there was no point at all; the empty chart then shows 0 to 1 on both
    // axes.
    if (!(x0 <= x1)) {
        x0 = 0;
        x1 = 1;
        y0 = 0;
        y1 = 1;
    }
    // A single x position gets a range one unit wide: band 5 alone shows 4.5 to 5.5.
    if (x0 == x1) {
        x0 -= 0.5;
        x1 += 0.5;
    }
    if (y0 == y1) {
        // A flat curve gets 5 % of its value on either side, at least 0.5: 200 shows 190 to 210
        // before rounding, and 0 shows -0.5 to 0.5.
        const double d = std::max(std::fabs(y0) * 0.05, 0.5);
        y0 -= d;
        y1 += d;
    }
    x->setRange(x0, x1);
    y->setRange(y0, y1);
    // Only y is widened to round numbers. x keeps the exact range of the data, on which the
    // spectrum's one tick per band depends.
    y->applyNiceNumbers();
    x->setLabelFormat(QStringLiteral("%.6g"));
}

// ---- CSpectrumWindow ---------------------------------------------------------------------------------

CSpectrumWindow::CSpectrumWindow(QWidget* pParent) : CPlotWindow(QStringLiteral("Spectrum"), pParent) {
    setObjectName(QStringLiteral("SpectrumWindow"));
    m_pFollow = new QCheckBox(QStringLiteral("&Follow pointer"), this);
    m_pFollow->setChecked(true);
    m_pBoxLines = new QSpinBox(this);
    m_pBoxSamples = new QSpinBox(this);
    for (QSpinBox* box : {m_pBoxLines, m_pBoxSamples}) {
        box->setRange(1, 99);
        box->setValue(1);
    }
    auto* keep = new QPushButton(QStringLiteral("&Keep"), this);
    auto* clear = new QPushButton(QStringLiteral("C&lear"), this);
    m_pControls->addWidget(m_pFollow);
    m_pControls->addStretch(1);
    m_pControls->addWidget(new QLabel(QStringLiteral("Box"), this));
    m_pControls->addWidget(m_pBoxLines);
    m_pControls->addWidget(new QLabel(QStringLiteral("x"), this));
    m_pControls->addWidget(m_pBoxSamples);
    m_pControls->addWidget(keep);
    m_pControls->addWidget(clear);
    connect(keep, &QPushButton::clicked, this, [this] { Keep(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearKept(); });
    // A changed box size measures the present pixel again. Passing false leaves the Follow box as
    // it is, and kept spectra stay as they were measured.
    auto again = [this] {
        if (m_current)
            ShowPixel(m_current->line, m_current->sample, false);
    };
    connect(m_pBoxLines, &QSpinBox::valueChanged, this, again);
    connect(m_pBoxSamples, &QSpinBox::valueChanged, this, again);
    Replot();
}

// Kept spectra go together with the present one: Replot draws all of them by this source's scaling
// and value unit, which would be wrong for curves of another image.
void CSpectrumWindow::SetSource(const CMeasureSource* pSource, const QString& name) {
    m_pSource = pSource;
    m_bInteger = pSource && pSource->IsInteger();
    m_current.reset();
    m_vecKept.clear();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Spectrum") : QStringLiteral("Spectrum - %1").arg(name));
    Replot();
}

bool CSpectrumWindow::IsFollowing() const {
    return m_pFollow->isChecked();
}

// The spin boxes limit both numbers to 1 ... 99. Each one that really changes measures the present
// pixel again through its signal.
void CSpectrumWindow::SetBox(int lines, int samples) {
    m_pBoxLines->setValue(lines);
    m_pBoxSamples->setValue(samples);
}

// With bFix the pointer is no longer followed, and this takes effect even when there is no image
// to measure.
void CSpectrumWindow::ShowPixel(int64_t line, int64_t sample, bool bFix) {
    if (bFix)
        m_pFollow->setChecked(false);
    if (!m_pSource)
        return;
    // Redraws on success only: Replot writes the note itself and would wipe out the reason Guarded
    // left there. After a failure the former curve stays.
    if (Guarded(GetNote(), [&] {
            m_current =
                MeasureSpectrum(*m_pSource, line, sample, m_pBoxLines->value(), m_pBoxSamples->value());
        }))
        Replot();
}

// The present spectrum is copied and stays present as well, so until another pixel is measured it
// is drawn twice, the second time in the next colour.
void CSpectrumWindow::Keep() {
    if (m_current)
        m_vecKept.push_back(*m_current);
    Replot();
}

void CSpectrumWindow::ClearKept() {
    m_vecKept.clear();
    Replot();
}

std::string CSpectrumWindow::CsvText() const {
    // The kept spectra and the present one, each as keldan-cli spectrum --csv writes it, with its
    // pixel in front.
    std::vector<const CSpectrum*> all;
    // These pointers lead into m_vecKept and m_current, so neither may change while the list is in
    // use.
    for (const CSpectrum& s : m_vecKept)
        all.push_back(&s);
    if (m_current)
        all.push_back(&*m_current);
    if (all.empty())
        return {};
    std::string out;
    for (const CSpectrum* s : all) {
        const std::string csv = SpectrumCsv(*s, m_bInteger);
        size_t at = 0;
        bool bHeader = true;
        while (at < csv.size()) {
            // The loop steps to just past the newline it finds, so the CSV text must end its last
            // row with one too.
            const size_t end = csv.find('\n', at);
            const std::string row = csv.substr(at, end - at);
            at = end + 1;
            if (bHeader) {
                bHeader = false;
                if (out.empty())
                    out += "line,sample," + row + "\n";
                continue;
            }
            out += std::to_string(s->line) + "," + std::to_string(s->sample) + "," + row + "\n";
        }
    }
    return out;
}

void CSpectrumWindow::Replot() {
    ClearPlot();
    std::vector<const CSpectrum*> all;
    for (const CSpectrum& s : m_vecKept)
        all.push_back(&s);
    if (m_current)
        all.push_back(&*m_current);
    // One x axis serves all curves, so wavelengths are used only if every band of every spectrum
    // has one. A single band without it puts all curves on band numbers.
    bool bWavelengths = !all.empty();
    std::string unit;
    for (const CSpectrum* s : all)
        for (const CSpectrumPoint& p : s->bands) {
            bWavelengths = bWavelengths && p.wavelength;
            if (unit.empty())
                unit = p.unit;
        }
    const bool bScaled = m_pSource && m_pSource->IsScaled();
    // Kept spectra come first and their position picks the colour, so they keep their colours as
    // more are added; the present one takes the next.
    for (size_t i = 0; i < all.size(); ++i) {
        const CSpectrum& s = *all[i];
        const bool bBox = s.boxLines > 1 || s.boxSamples > 1;
        std::vector<std::optional<std::pair<double, double>>> mid, lo, hi;
        for (const CSpectrumPoint& p : s.bands) {
            // The dereference relies on the loop above, which has found a wavelength in every
            // point when bWavelengths is set.
            const double x = bWavelengths ? *p.wavelength : double(p.band);
            const std::optional<double> v = bScaled ? p.scaled : p.value;
            const std::optional<double> sd = bScaled ? p.scaledSigma : p.sigma;
            // A band without a valid value goes in as a gap, not as zero. The sigma curves also
            // break where there is a value but no deviation.
            mid.push_back(v ? std::optional(std::pair{x, *v}) : std::nullopt);
            lo.push_back(v && sd ? std::optional(std::pair{x, *v - *sd}) : std::nullopt);
            hi.push_back(v && sd ? std::optional(std::pair{x, *v + *sd}) : std::nullopt);
        }
        QString name = QStringLiteral("L %1 S %2").arg(s.line).arg(s.sample);
        if (bBox)
            name += QStringLiteral(" (%1 x %2, mean +- sigma)").arg(s.boxLines).arg(s.boxSamples);
        const QColor colour = SeriesColour(i);
        AddBrokenLine(mid, name, colour, Qt::SolidLine, true);
        if (bBox) {
            AddBrokenLine(lo, name, colour, Qt::DotLine, false);
            AddBrokenLine(hi, name, colour, Qt::DotLine, false);
        }
    }
    const QString xTitle = bWavelengths ? (unit.empty() ? QStringLiteral("Wavelength")
                                                        : QStringLiteral("Wavelength (%1)").arg(Q(unit)))
                                        : QStringLiteral("Band");
    SetAxes(xTitle, ValueTitle(m_pSource));
    // Band numbers are whole: one tick a band where there are few of them.
    const int64_t bands = m_pSource ? m_pSource->Bands() : 0;
    // With N ticks over the range 1 ... N the step is one band: 4 bands give ticks at 1, 2, 3 and
    // 4. This holds when the first and last band both have a value, since the range follows the
    // plotted points.
    GetAxisX()->setTickCount(!bWavelengths && bands >= 2 && bands <= 16 ? int(bands) : 5);
    // N of the present box, and the gaps.
    QString note;
    if (m_current) {
        note = QStringLiteral("L %1 S %2").arg(m_current->line).arg(m_current->sample);
        if (m_current->boxLines > 1 || m_current->boxSamples > 1) {
            // The count may differ from band to band: counts from 7 to 9 give "N 7-9", equal ones
            // a single "N 9".
            int64_t nMin = std::numeric_limits<int64_t>::max(), nMax = 0;
            for (const CSpectrumPoint& p : m_current->bands) {
                nMin = std::min(nMin, p.n);
                nMax = std::max(nMax, p.n);
            }
            note += nMin == nMax ? QStringLiteral("  N %1").arg(nMax)
                                 : QStringLiteral("  N %1-%2").arg(nMin).arg(nMax);
        }
        // Gaps are counted in the present spectrum alone; kept ones do not enter the note.
        int gaps = 0;
        for (const CSpectrumPoint& p : m_current->bands)
            gaps += p.value ? 0 : 1;
        if (gaps)
            note += QStringLiteral("  %1 band%2 without a valid value").arg(gaps).arg(gaps == 1 ? "" : "s");
    } else if (!m_pSource) {
        note = QStringLiteral("No image");
    }
    GetNote()->setText(note);
}

// ---- CProfileWindow ----------------------------------------------------------------------------------

CProfileWindow::CProfileWindow(QWidget* pParent) : CPlotWindow(QStringLiteral("Profile"), pParent) {
    setObjectName(QStringLiteral("ProfileWindow"));
    m_pMetres = new QCheckBox(QStringLiteral("Distance in &metres"), this);
    m_pMetres->setEnabled(false);
    m_pControls->addWidget(new QLabel(QStringLiteral("Drag a line on the image"), this));
    m_pControls->addStretch(1);
    m_pControls->addWidget(m_pMetres);
    connect(m_pMetres, &QCheckBox::toggled, this, [this] { Replot(); });
    // Replot reads the metres box, so the first call has to wait until that box exists.
    Replot();
}

// The line last drawn is measured again on the new band or image, so stepping through bands keeps
// the profile in view.
void CProfileWindow::SetSource(const CMeasureSource* pSource, int64_t band, const QString& name) {
    m_pSource = pSource;
    m_nBand = band;
    m_bInteger = pSource && pSource->IsInteger();
    const bool bMetres = pSource && pSource->PixelSizeMetres();
    m_pMetres->setEnabled(bMetres);
    // Unticking fires toggled and so replots at once with the old points; the Replot at the end
    // replaces that picture.
    if (!bMetres)
        m_pMetres->setChecked(false);
    setWindowTitle(name.isEmpty() ? QStringLiteral("Profile") : QStringLiteral("Profile - %1").arg(name));
    m_vecPoints.clear();
    if (m_ends && pSource)
        Guarded(GetNote(), [&] {
            m_vecPoints =
                MeasureProfile(*pSource, band, (*m_ends)[0], (*m_ends)[1], (*m_ends)[2], (*m_ends)[3]);
        });
    // Ends without points are forgotten, so that the legend and the note do not describe a line
    // that has no profile.
    if (m_vecPoints.empty())
        m_ends.reset();
    Replot();
}

void CProfileWindow::ShowLine(int64_t line1, int64_t sample1, int64_t line2, int64_t sample2) {
    if (!m_pSource)
        return;
    // After a failure the former profile, its ends and its picture all stay, and the note shows
    // the reason.
    if (!Guarded(GetNote(),
                 [&] { m_vecPoints = MeasureProfile(*m_pSource, m_nBand, line1, sample1, line2, sample2); }))
        return;
    // Set after the points, so ends and points belong to the same line. SetSource uses them to
    // repeat the measurement.
    m_ends = m_vecPoints.empty() ? std::nullopt : std::optional(std::array{line1, sample1, line2, sample2});
    Replot();
}

std::string CProfileWindow::CsvText() const {
    return m_vecPoints.empty() ? std::string() : ProfileCsv(m_vecPoints, m_bInteger);
}

void CProfileWindow::Replot() {
    ClearPlot();
    const bool bMetres = m_pMetres->isChecked();
    const bool bScaled = m_pSource && m_pSource->IsScaled();
    std::vector<std::optional<std::pair<double, double>>> points;
    int gaps = 0;
    for (const CProfilePoint& p : m_vecPoints) {
        const double x = bMetres && p.distanceM ? *p.distanceM : p.distancePx;
        const std::optional<double> v = bScaled ? p.scaled : p.value;
        points.push_back(v ? std::optional(std::pair{x, *v}) : std::nullopt);
        // A gap is judged by the value plotted, so on a scaled source a point without a physical
        // value counts.
        gaps += v ? 0 : 1;
    }
    QString name;
    // m_nBand counts from 0 and the legend from 1: band index 0 reads "band 1".
    if (m_ends)
        name = QStringLiteral("L %1 S %2 to L %3 S %4, band %5")
                   .arg((*m_ends)[0])
                   .arg((*m_ends)[1])
                   .arg((*m_ends)[2])
                   .arg((*m_ends)[3])
                   .arg(m_nBand + 1);
    AddBrokenLine(points, name, SeriesColour(0), Qt::SolidLine, true);
    SetAxes(bMetres ? QStringLiteral("Distance (m)") : QStringLiteral("Distance (pixels)"),
            ValueTitle(m_pSource));
    QString note = m_ends ? QStringLiteral("%1 points").arg(m_vecPoints.size()) : QString();
    if (gaps)
        note += QStringLiteral(", %1 without a valid value").arg(gaps);
    GetNote()->setText(note);
}

// ---- CStatsWindow ------------------------------------------------------------------------------------

CStatsWindow::CStatsWindow(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("StatsWindow"));
    setWindowTitle(QStringLiteral("Statistics"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_pRegion = new QLabel(this);
    m_pRegion->setTextFormat(Qt::PlainText);
    m_pTable = new QTreeWidget(this);
    m_pTable->setColumnCount(3);
    m_pTable->setHeaderLabels(
        {QStringLiteral("Statistic"), QStringLiteral("As stored"), QStringLiteral("Physical")});
    m_pTable->setRootIsDecorated(false);
    m_pTable->setUniformRowHeights(true);
    // Rows cannot be selected because Copy takes the whole table.
    m_pTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_pCopy = new QPushButton(QStringLiteral("&Copy"), this);
    m_pWhole = new QPushButton(QStringLiteral("&Whole Image"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Drag a box on the image"), this), 1);
    bottom->addWidget(m_pWhole);
    bottom->addWidget(m_pCopy);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pRegion);
    layout->addWidget(m_pTable, 1);
    layout->addLayout(bottom);
    resize(420, 330);
    connect(m_pCopy, &QPushButton::clicked, this, [this] { Copy(); });
    // An extent of zero asks ShowRegion for the whole image, whose size is looked up at the click.
    connect(m_pWhole, &QPushButton::clicked, this, [this] { ShowRegion(1, 1, 0, 0); });
    Refill();
}

void CStatsWindow::SetSource(const CMeasureSource* pSource, int64_t band, const QString& name) {
    m_pSource = pSource;
    m_nBand = band;
    m_bInteger = pSource && pSource->IsInteger();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Statistics")
                                  : QStringLiteral("Statistics - %1").arg(name));
    // The same region of the new band where it fits, else the whole image.
    bool bRead = Guarded(m_pRegion, [&] {
        // The old result serves as the memory of the region: its place and size are read from
        // m_stats before the new figures replace it.
        if (m_stats && pSource)
            m_stats = MeasureStats(*pSource, band, m_stats->line, m_stats->sample, m_stats->lines,
                                   m_stats->samples);
        else
            m_stats.reset();
        if (!m_stats && pSource)
            m_stats = MeasureStats(*pSource, band, 1, 1, pSource->Lines(), pSource->Samples());
    });
    // A read that threw may have left the figures of the former band in m_stats; they must not
    // appear under the new one.
    if (!bRead)
        m_stats.reset();
    Refill(bRead);
}

void CStatsWindow::ShowRegion(int64_t line, int64_t sample, int64_t lines, int64_t samples) {
    if (!m_pSource)
        return;
    // Lines and samples count from 1, so the whole image starts at 1, 1.
    if (lines <= 0 || samples <= 0) {
        line = sample = 1;
        lines = m_pSource->Lines();
        samples = m_pSource->Samples();
    }
    const bool bRead = Guarded(
        m_pRegion, [&] { m_stats = MeasureStats(*m_pSource, m_nBand, line, sample, lines, samples); });
    if (!bRead)
        m_stats.reset();
    Refill(bRead);
}

std::string CStatsWindow::CsvText() const {
    return m_stats ? StatsCsv(*m_stats, m_bInteger) : std::string();
}

void CStatsWindow::Copy() const {
    const std::string text = CsvText();
    if (!text.empty())
        QApplication::clipboard()->setText(Q(text));
}

// With bTellRegion false the region label is left alone, since Guarded has just put the reason for
// a failed read there.
void CStatsWindow::Refill(bool bTellRegion) {
    m_pTable->clear();
    if (!m_stats) {
        if (bTellRegion)
            m_pRegion->setText(m_pSource ? QString() : QStringLiteral("No image"));
        return;
    }
    const CRegionStats& r = *m_stats;
    m_pRegion->setText(QStringLiteral("Band %1  lines %2-%3  samples %4-%5  (%6 x %7)")
                           .arg(r.band)
                           .arg(r.line)
                           .arg(r.line + r.lines - 1)
                           .arg(r.sample)
                           .arg(r.sample + r.samples - 1)
                           .arg(r.lines)
                           .arg(r.samples));
    // The rows of the CSV text, which keldan-cli stats --csv writes too.
    const std::string csv = CsvText();
    // Starts after the header row, as the table has its own column titles.
    size_t at = csv.find('\n') + 1;
    while (at < csv.size()) {
        const size_t end = csv.find('\n', at);
        const QStringList fields = Q(csv.substr(at, end - at)).split(',');
        at = end + 1;
        // A row without a third field gives an empty string here, and the Physical column stays
        // blank.
        QString physical = fields.value(2);
        // The unit is added to physical figures that exist, except in the "valid" row.
        if (!physical.isEmpty() && !r.unit.empty() && fields.value(0) != QStringLiteral("valid"))
            physical += QStringLiteral(" ") + Q(r.unit);
        new QTreeWidgetItem(m_pTable, {fields.value(0), fields.value(1), physical});
    }
    m_pTable->resizeColumnToContents(0);
    m_pTable->resizeColumnToContents(1);
}
