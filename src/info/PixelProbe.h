// What a pixel is: its line and sample (1-based, as PDS counts), the value the image stores, the
// physical value when the label scales, the name of a special value, the grey level it is shown with
// and, when the label describes a map projection, where it lies on the body. The status bar's readout
// and keldan-cli probe both read pixels through CPixelProbe.
#pragma once

#include "label/SfduPhysical.h"

#include "info/LabelTree.h"
#include "info/MapProjection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CKeldanDoc;

struct CProbeResult {
    int64_t line = 0;   // 1-based, in the image's stored order
    int64_t sample = 0; // 1-based
    int64_t band = 1;   // 1-based
    double raw = 0.0;   // as stored: the unsigned 16-bit sample of a 16-bit SFDU image
    bool bRawInteger = true;
    std::optional<double> scaled; // stored value x factor + offset, when the label scales
    std::string unit;             // of the scaled value; may be empty
    std::string special;          // "MISSING", "INVALID", "NULL", "LOW SATURATION", "HIGH SATURATION",
                                  // "MISSING LINE" (a line the data file did not hold: no raw value)
    bool bNoValue = false;        // no stored value at all (a missing line); raw means nothing
    int level = 0;                // grey level 0 ... 255 under the grey palette, as displayed now
    std::optional<CGeoPoint> geo;
    bool bPositiveWest = false; // the longitude counts westwards
};

class CPixelProbe {
public:
    // Reads what the document's label says about coordinates once; the pixels are read at each call.
    explicit CPixelProbe(const CKeldanDoc& doc);

    // The pixel at 1-based line and sample of the stored image (the shown band); none outside it.
    std::optional<CProbeResult> At(int64_t line, int64_t sample) const;
    // The stored line and sample (1-based) drawn at 0-based row and column of the shown picture,
    // which a label's display direction may have turned; none outside it.
    std::optional<std::pair<int64_t, int64_t>> StoredAt(int64_t row, int64_t column) const;

    const std::optional<CMapProjection>& GetProjection() const { return m_projection; }
    const CKeldanDoc& GetDocument() const { return m_doc; }

private:
    // At() on the picture as the display buffer holds it (the whole image, or the document's window).
    std::optional<CProbeResult> AtShown(int64_t line, int64_t sample) const;
    const CKeldanDoc& m_doc;
    std::optional<CMapProjection> m_projection;
    SfduPhysical m_sfdu; // the SFDU label's scaling and special values
};

// The readout pane's text: "L 12 S 34  raw 1234  scaled 5.6 K  MISSING  level 128  lat -1.5 lon 20.25 E".
std::string ProbeText(const CProbeResult& r);

// The map projection the document's label describes: the IMAGE_MAP_PROJECTION object (or the Magellan
// IMAGE_MAP_PROJECTION_CATALOG) of SFDU and PDS3 labels, PDS4 Cartography; none otherwise.
std::optional<CMapProjection> DocumentProjection(const CKeldanDoc& doc);

// The name of the map projection the label describes, also one CMapProjection cannot hold
// ("LAMBERT_CONFORMAL"); empty when the label describes none.
std::string DocumentProjectionName(const CKeldanDoc& doc);

// PDS4 Cartography of an XML label file (Equirectangular, Polar Stereographic, Sinusoidal with its
// Geo_Transformation); none when the label has none of them, or cannot be read.
std::optional<CMapProjection> Pds4Projection(const std::string& labelPath);
std::optional<CMapProjection> Pds4ProjectionFromText(const std::string& xml);
// The IMAGE_MAP_PROJECTION (or IMAGE_MAP_PROJECTION_CATALOG) object of a PDS3 label's text.
std::optional<CMapProjection> OdlProjectionFromText(const std::string& label);

// Every entry of the document's label for the Label window: SFDU entries as read, PDS3 objects and
// groups as OBJECT ... END_OBJECT around their keywords, PDS4 elements by path.
std::vector<CLabelEntry> DocumentLabelEntries(const CKeldanDoc& doc);
