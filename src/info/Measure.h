// Measurements of an image's values: the spectrum of a pixel across the bands, the values along a
// line, the statistics of a region. They read the values as stored (bit mask applied) through
// CMeasureSource, leave special values out (a gap in a plot, never a zero) and give physical values
// where the label scales. The viewer's Spectrum, Profile and Statistics windows and keldan-cli
// spectrum, profile and stats call the same functions.
#pragma once

#include "info/MapProjection.h"
#include "raster/RasterLayout.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CKeldanDoc;
class IRasterSource;

// The values of a document's image in stored order (lines and samples 0-based here): every band of
// an image of the modern path, read by region through the document's raster source, and the one
// band of an SFDU image (its 8-bit pixels or 16-bit samples).
class CMeasureSource {
public:
    explicit CMeasureSource(const CKeldanDoc& doc);

    int64_t Lines() const { return m_nLines; }
    int64_t Samples() const { return m_nSamples; }
    int64_t Bands() const { return m_nBands; }
    bool IsInteger() const { return m_bInteger; }
    // count values of a line from sample0 into out, as stored (bit mask applied).
    void ReadLine(int64_t band, int64_t line, int64_t sample0, int64_t count, double* out) const;
    double Value(int64_t band, int64_t line, int64_t sample) const;
    // Empty for a valid value, else its kind: the label's name of a special constant ("MISSING",
    // "NULL", "LOW SATURATION" ...), "NaN", "INFINITY", or "INVALID" (outside the valid range, or a
    // special constant the label names otherwise).
    std::string SpecialKind(double value) const;
    bool IsSpecial(double value) const { return !SpecialKind(value).empty(); }

    // physical = stored x factor + offset, when the label scales.
    bool IsScaled() const { return m_bScaled; }
    double Scale(double stored) const { return stored * m_fFactor + m_fOffset; }
    double GetFactor() const { return m_fFactor; }
    double GetOffset() const { return m_fOffset; }
    const std::string& GetUnit() const { return m_strUnit; }
    // What the label tells about band b (0-based), or none.
    const RasterBandInfo* BandInfo(int64_t band) const;
    // The map scale in metres per pixel along samples and along lines, when the label has a projection.
    const std::optional<std::pair<double, double>>& PixelSizeMetres() const { return m_pixelMetres; }
    const CKeldanDoc& GetDocument() const { return m_doc; }

private:
    const CKeldanDoc& m_doc;
    const IRasterSource* m_pSource = nullptr;
    const RasterLayout* m_pLayout = nullptr;
    std::optional<uint64_t> m_nMask; // applied to integers, when it leaves out a bit of the type
    mutable std::vector<uint8_t> m_vecBuffer;
    int64_t m_nLines = 0, m_nSamples = 0, m_nBands = 0;
    bool m_bInteger = true;
    bool m_bScaled = false;
    double m_fFactor = 1.0, m_fOffset = 0.0;
    std::string m_strUnit;
    std::optional<std::pair<double, double>> m_pixelMetres;
};

// ---- Spectrum ----------------------------------------------------------------------------------------

struct CSpectrumPoint {
    int64_t band = 1;                  // 1-based
    std::optional<double> wavelength;  // the band's centre where the label gives it
    std::string unit;                  // of the wavelength
    std::optional<double> value;       // as stored: the pixel's value, or the box's mean; none: a gap
    std::optional<double> scaled;      // the same in physical units, when the label scales
    std::optional<double> sigma;       // box only: population standard deviation (as stored)
    std::optional<double> scaledSigma; // box only: in physical units
    int64_t n = 0;                     // valid values that went into it
    std::string special;               // single pixel: the kind of a special value
};

struct CSpectrum {
    int64_t line = 0, sample = 0; // 1-based centre
    int64_t boxLines = 1, boxSamples = 1;
    // The lines and samples read (1-based, inclusive): the box clipped to the image.
    int64_t firstLine = 0, lastLine = 0, firstSample = 0, lastSample = 0;
    std::vector<CSpectrumPoint> bands;
};

// The values of every band at 1-based (line, sample); with a box of boxLines x boxSamples (both at
// least 1) around it: the mean, population sigma and count of the valid values of each band. The box
// runs from line - (boxLines - 1) / 2 (integer division) over boxLines lines, the same for samples,
// clipped to the image. None when the pixel lies outside the image.
std::optional<CSpectrum> MeasureSpectrum(const CMeasureSource& src, int64_t line, int64_t sample,
                                         int64_t boxLines = 1, int64_t boxSamples = 1);

// ---- Line profile ------------------------------------------------------------------------------------

struct CProfilePoint {
    int64_t line = 0, sample = 0; // 1-based: the nearest pixel to the step's point on the line
    double distancePx = 0;        // from the start to the step's point along the line
    std::optional<double> distanceM;
    std::optional<double> value; // as stored; none for a special value
    std::optional<double> scaled;
    std::string special;
};

// One point per step along the longer axis from (line1, sample1) to (line2, sample2), both ends
// included (1-based, inside the image): step i of n = max(|dL|, |dS|) lies at t = i / n on the
// line, and its pixel is the nearest one (halves rounded away from zero). Distances are along the
// line, in pixels and, where the label gives a map scale, in metres. Empty when an end lies outside.
std::vector<CProfilePoint> MeasureProfile(const CMeasureSource& src, int64_t band, int64_t line1,
                                          int64_t sample1, int64_t line2, int64_t sample2);

// ---- Region statistics -------------------------------------------------------------------------------

struct CValueStats {
    double min = 0, max = 0, mean = 0, std = 0;
    std::optional<double> median; // none when the memory to sort the values was refused
};

struct CRegionStats {
    int64_t band = 1;                        // 1-based
    int64_t line = 1, sample = 1;            // 1-based first line and sample of the region
    int64_t lines = 0, samples = 0;          // its size
    int64_t valid = 0;                       // values that are data
    std::map<std::string, int64_t> specials; // count of each kind of special value
    std::optional<CValueStats> stored;       // none when no value is valid
    std::optional<CValueStats> scaled;       // in physical units, when the label scales
    std::string unit;
};

// Statistics of the valid values of band (0-based) over lines x samples from 1-based (line, sample):
// min, max, mean, population standard deviation, median (of an even count the mean of the two middle
// values). Mean and deviation are summed in two passes in long double. None when the region is empty
// or reaches outside the image.
std::optional<CRegionStats> MeasureStats(const CMeasureSource& src, int64_t band, int64_t line,
                                         int64_t sample, int64_t lines, int64_t samples);

// CSV text (header line, one line per row, "\n" line ends; empty fields for no value):
// band,wavelength,unit,value,sigma,n,scaled,scaled_sigma,special
std::string SpectrumCsv(const CSpectrum& s, bool bInteger);
// line,sample,distance_px,distance_m,value,scaled,special
std::string ProfileCsv(const std::vector<CProfilePoint>& points, bool bInteger);
// statistic,stored,scaled: min, max, mean, std, median, then valid and each kind of special value.
std::string StatsCsv(const CRegionStats& r, bool bInteger);
// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text);

// Numbers for CSV and text: whole numbers of integer data as integers, others as the shortest text
// that reads back as the same double.
std::string MeasureNumber(double value, bool bInteger);
