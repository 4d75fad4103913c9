// The measuring tool windows (Tools > Spectrum, Profile, Statistics): plots with Qt Charts of what
// the core's measurements give, Copy as CSV (the same text as keldan-cli --csv) and export of the
// plot as PNG or SVG. The main frame's measuring tools feed them from the active image.
#pragma once

#include "info/Measure.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QHBoxLayout;
class QValueAxis;
class QXYSeries;

// A tool window with a chart, a row of controls above it, and Copy as CSV and Export below.
class CPlotWindow : public QDialog {
    Q_OBJECT
public:
    CPlotWindow(const QString& title, QWidget* pParent);
    ~CPlotWindow() override;

    QChart* GetChart() const { return m_pChart; }
    QChartView* GetChartView() const { return m_pView; }
    QLabel* GetNote() const { return m_pNote; }
    // What Copy as CSV puts on the clipboard; empty when there is nothing to copy.
    virtual std::string CsvText() const = 0;
    void CopyCsv() const;
    // The plot as drawn, to a .png or .svg file (by its extension); FALSE with a reason when it failed.
    bool ExportTo(const QString& path, QString* pError = nullptr) const;

protected:
    // Adds the points as lines broken at the gaps (none = a special value): one series per run of
    // values, the first named in the legend, isolated points drawn as markers.
    void AddBrokenLine(const std::vector<std::optional<std::pair<double, double>>>& points,
                       const QString& name, const QColor& colour, Qt::PenStyle style, bool bLegend);
    // Axes fitted to the series, with these titles.
    void SetAxes(const QString& xTitle, const QString& yTitle);
    void ClearPlot();
    QValueAxis* GetAxisX() const { return m_pAxisX; }

    QHBoxLayout* m_pControls = nullptr;

private:
    void OnExport();

    QChart* m_pChart = nullptr;
    QChartView* m_pView = nullptr;
    QValueAxis* m_pAxisX = nullptr; // owned by the chart
    QValueAxis* m_pAxisY = nullptr;
    QLabel* m_pNote = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pExport = nullptr;
};

// The values of every band at a pixel: following the pointer, or fixed by a click; with a box of
// H x W pixels the mean with +- sigma and N; spectra kept for comparison, each named by its line and
// sample in the legend.
class CSpectrumWindow : public CPlotWindow {
    Q_OBJECT
public:
    explicit CSpectrumWindow(QWidget* pParent);

    // The image the spectra come from (none: nothing to show); its name titles the window.
    void SetSource(const CMeasureSource* pSource, const QString& name);
    // The spectrum at 1-based stored line and sample (from the pointer, or a click when bFix).
    void ShowPixel(int64_t line, int64_t sample, bool bFix);
    bool IsFollowing() const;
    void SetBox(int lines, int samples);
    // Keeps the present spectrum beside the next ones; Clear forgets the kept ones.
    void Keep();
    void ClearKept();

    const std::optional<CSpectrum>& GetCurrent() const { return m_current; }
    const std::vector<CSpectrum>& GetKept() const { return m_vecKept; }
    std::string CsvText() const override;

private:
    void Replot();

    const CMeasureSource* m_pSource = nullptr;
    bool m_bInteger = true;
    std::optional<CSpectrum> m_current;
    std::vector<CSpectrum> m_vecKept;
    QCheckBox* m_pFollow = nullptr;
    QSpinBox* m_pBoxLines = nullptr;
    QSpinBox* m_pBoxSamples = nullptr;
};

// The values along a line dragged on the image.
class CProfileWindow : public CPlotWindow {
    Q_OBJECT
public:
    explicit CProfileWindow(QWidget* pParent);

    void SetSource(const CMeasureSource* pSource, int64_t band, const QString& name);
    // The profile between two 1-based stored pixels of the source's band.
    void ShowLine(int64_t line1, int64_t sample1, int64_t line2, int64_t sample2);
    const std::vector<CProfilePoint>& GetPoints() const { return m_vecPoints; }
    // The ends of the line shown, or none.
    const std::optional<std::array<int64_t, 4>>& GetEnds() const { return m_ends; }
    std::string CsvText() const override;

private:
    void Replot();

    const CMeasureSource* m_pSource = nullptr;
    int64_t m_nBand = 0;
    bool m_bInteger = true;
    std::optional<std::array<int64_t, 4>> m_ends;
    std::vector<CProfilePoint> m_vecPoints;
    QCheckBox* m_pMetres = nullptr;
};

// The statistics of a box dragged on the image (the whole image until then).
class CStatsWindow : public QDialog {
    Q_OBJECT
public:
    explicit CStatsWindow(QWidget* pParent);

    void SetSource(const CMeasureSource* pSource, int64_t band, const QString& name);
    // The region: 1-based first line and sample and its size; the whole image when lines is 0.
    void ShowRegion(int64_t line, int64_t sample, int64_t lines, int64_t samples);
    const std::optional<CRegionStats>& GetStats() const { return m_stats; }
    QTreeWidget* GetTable() const { return m_pTable; }
    std::string CsvText() const;
    void Copy() const;

private:
    // bTellRegion FALSE: the region label keeps the reason a reading failed.
    void Refill(bool bTellRegion = true);

    const CMeasureSource* m_pSource = nullptr;
    int64_t m_nBand = 0;
    bool m_bInteger = true;
    std::optional<CRegionStats> m_stats;
    QLabel* m_pRegion = nullptr;
    QTreeWidget* m_pTable = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pWhole = nullptr;
};
