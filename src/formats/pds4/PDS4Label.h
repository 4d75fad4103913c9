// PDS4 products: the XML label of a Product_Observational read into the image arrays it describes,
// the label's elements as a flat list, and the fields the Image Info window shows. Reads from memory;
// finding the label and the data files on disk is PDS4File's part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The core namespace every PDS4 product lives in; elements are matched by this URI, not by prefix.
inline constexpr const char* kPDS4Namespace = "http://pds.nasa.gov/pds4/pds/v1";
inline constexpr const char* kPDS4DisplayNamespace = "http://pds.nasa.gov/pds4/disp/v1";

enum class EPDS4Kind { Unsigned, Signed, Real };

// One Element_Array data_type an image can hold.
struct CPDS4ElementType {
    const char* pszName; // data_type as written in labels: "SignedLSB2"
    EPDS4Kind kind;
    int nBytes;                // 1, 2, 4 or 8
    bool bMSB;                 // most significant byte first (meaningless for 1 byte)
    const char* pszSampleType; // "uint8" ... "float64"
};

// The type named by a data_type text, or none for unknown and non-image types (complex, bit strings).
const CPDS4ElementType* FindPDS4ElementType(std::string_view dataType);

// A value of Special_Constants, in the element type of its array. m_nPattern is the stored value's bit
// pattern in the element's width (two's complement for integers, IEEE 754 for reals), so comparisons
// can be exact for every type; m_bInType is FALSE for a decimal integer outside the type's range,
// which no stored value can equal.
struct CPDS4Constant {
    std::string m_strName; // the element's local name: "missing_constant"
    std::string m_strText; // as written
    double m_dValue = 0;
    uint64_t m_nPattern = 0;
    bool m_bInType = true;
};

// Parses a constant written in decimal or as a bit pattern (0x.., 16#..#, 0o.., 8#..#, 0b.., 2#..#).
// Answers FALSE with the reason when the text is no number or the pattern is wider than the type.
bool ParsePDS4Constant(std::string_view text, const CPDS4ElementType& type, CPDS4Constant& out,
                       std::string& strError);

enum class EPDS4Axis { Line, Sample, Band };

struct CPDS4Axis {
    EPDS4Axis axis;
    std::string m_strName; // as written
    int64_t m_nElements = 0;
};

// One image array of a file area: where its elements lie and how they are ordered and typed.
struct CPDS4Array {
    std::string m_strElement;         // Array_2D_Image, Array_3D, ...
    std::string m_strLocalIdentifier; // may be empty
    std::string m_strFileName;        // File/file_name of its file area, as written
    int m_nFileArea = 0;              // 0-based among the File_Area_Observational elements
    int64_t m_nOffset = 0;            // bytes from the start of the file
    std::vector<CPDS4Axis> m_axes;    // storage order: slowest first (sequence_number 1)
    const CPDS4ElementType* m_pType = nullptr;
    std::optional<double> m_dScalingFactor;
    std::optional<double> m_dValueOffset;
    std::optional<std::string> m_strUnit;
    std::vector<CPDS4Constant> m_specials; // the constants that mark values, in label order
    std::optional<CPDS4Constant> m_validMinimum;
    std::optional<CPDS4Constant> m_validMaximum;
    // Display_Direction: element 0 of the sample axis at the right, of the line axis at the bottom;
    // horizontal axis = Line.
    bool m_bRightToLeft = false;
    bool m_bBottomToTop = false;
    bool m_bTransposed = false;

    int64_t GetLines() const { return Count(EPDS4Axis::Line); }
    int64_t GetSamples() const { return Count(EPDS4Axis::Sample); }
    int64_t GetBands() const { return Count(EPDS4Axis::Band); }
    // Distance in elements between neighbours along the axis (the product of all faster axes).
    int64_t Stride(EPDS4Axis axis) const;
    // TRUE when the Sample axis varies slower than the Line axis (stored sample by sample).
    bool IsSampleAxisFirst() const;
    // "bsq", "bil", "bip" by where the band axis stands: slowest, between the two image axes, fastest
    // (for either order of Line and Sample).
    const char* GetBandStorage() const;

private:
    int64_t Count(EPDS4Axis axis) const;
};

// The label's elements with text, in document order: keyword = the path of local names below the root
// (Identification_Area/title), value = the trimmed text.
struct CPDS4Entry {
    std::string m_strKeyword;
    std::string m_strValue;
};

// What the Image Info window shows; empty where the label has nothing.
struct CPDS4Info {
    std::string m_strProductClass; // the root element: Product_Observational, Product_Ancillary ...
    std::string m_strTitle;
    std::vector<std::string> m_targets;
    std::vector<std::string> m_missions;        // Investigation_Area/name
    std::vector<std::string> m_instrumentHosts; // Observing_System_Component of a host or spacecraft type
    std::vector<std::string> m_instruments;
    std::string m_strStartTime;
    std::string m_strStopTime;
    std::string m_strLogicalIdentifier;
};

// One bin of the spectral dictionary's Axis_Bin_Set: a band's centre and width with their unit.
struct CPDS4BandBin {
    std::optional<double> m_fCenter, m_fWidth;
    std::string m_strUnit;
    std::string m_strName;
};

struct CPDS4Product {
    std::vector<CPDS4Entry> m_entries;
    // Spectral_Characteristics / Axis_Bin_Set / Bin in document order (empty without one).
    std::vector<CPDS4BandBin> m_bandBins;
    std::vector<CPDS4Array> m_arrays; // every image array, in document order
    CPDS4Info m_info;
};

enum class EPDS4Read {
    Ok,
    NotXml,   // the bytes are not well-formed XML
    NotPDS4,  // XML, but its root is no PDS4 Product_Observational
    Unusable, // a PDS4 product whose image arrays cannot be read
};

struct CPDS4Result {
    EPDS4Read m_status = EPDS4Read::Ok;
    std::string m_strError; // what is wrong, for the user; empty when Ok
};

// Reads a label held in memory. On success the product has at least one image array.
CPDS4Result ReadPDS4Label(std::string_view xml, CPDS4Product& product);
