#include "formats/pds4/PDS4Format.h"

#include "formats/pds4/PDS4File.h"
#include "raster/Raster.h"

#include <cctype>
#include <filesystem>

namespace {

// A PDS4 label's name: NAME.xml, or NAME.lblx (the other extension PDS4 approves), any letter case.
bool HasXmlExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xml" || ext == ".lblx";
}

std::string Joined(const std::vector<std::string>& list) {
    std::string s;
    for (const std::string& v : list)
        s += (s.empty() ? "" : ", ") + v;
    return s;
}

// The last branch of each kind takes every width not named before it, so a new width in the
// element types needs its own branch here.
ESampleType SampleTypeOf(const CPDS4ElementType& t) {
    switch (t.kind) {
    case EPDS4Kind::Unsigned:
        return t.nBytes == 1   ? ESampleType::UInt8
               : t.nBytes == 2 ? ESampleType::UInt16
               : t.nBytes == 4 ? ESampleType::UInt32
                               : ESampleType::UInt64;
    case EPDS4Kind::Signed:
        return t.nBytes == 1   ? ESampleType::Int8
               : t.nBytes == 2 ? ESampleType::Int16
               : t.nBytes == 4 ? ESampleType::Int32
                               : ESampleType::Int64;
    case EPDS4Kind::Real:
        return t.nBytes == 4 ? ESampleType::Float32 : ESampleType::Float64;
    }
    return ESampleType::UInt8;
}

// The label of a data file: NAME.xml beside it, a PDS4 product with an array in that file.
std::string LabelNamingDataFile(const std::string& dataPath, CPDS4Product& product) {
    const std::string label = FindPDS4LabelFor(dataPath);
    if (label.empty() || ReadPDS4LabelFile(label, product).m_status != EPDS4Read::Ok)
        return {};
    const std::string self = std::filesystem::path(dataPath).filename().string();
    // Resolved paths are compared, not names: the lookup may ignore case, so a label that names
    // A.IMG still matches an opened a.img.
    for (const CPDS4Array& a : product.m_arrays)
        if (FindPDS4File(label, a.m_strFileName) == FindPDS4File(label, self))
            return label;
    return {};
}

// A product read from the path: the label itself, or the label beside a data file.
std::string ReadProduct(const std::string& path, CPDS4Product& product) {
    // For a label opened itself the parser's own message reaches the user; for a data file every
    // failure ends in the one general message below.
    if (HasXmlExtension(path)) {
        const CPDS4Result r = ReadPDS4LabelFile(path, product);
        if (r.m_status != EPDS4Read::Ok)
            throw CRasterError(r.m_strError);
        return path;
    }
    std::string label = LabelNamingDataFile(path, product);
    if (label.empty())
        throw CRasterError("No PDS4 label describes this file");
    return label;
}

} // namespace

RasterLayout PDS4LayoutOf(const CPDS4Product& product, size_t nArray, const std::string& labelPath) {
    if (nArray >= product.m_arrays.size())
        throw CRasterError("The product holds " + std::to_string(product.m_arrays.size()) + " image array" +
                           (product.m_arrays.size() == 1 ? "" : "s") + ", no array " +
                           std::to_string(nArray + 1));
    const CPDS4Array& a = product.m_arrays[nArray];
    RasterLayout l;
    l.m_strFormat = "pds4";
    l.m_strLabelFile = AbsolutePath(labelPath);
    std::string outside;
    const std::string data = FindPDS4File(labelPath, a.m_strFileName, &outside);
    if (!outside.empty())
        throw CRasterError(outside);
    if (data.empty())
        throw CRasterError("The data file " + a.m_strFileName + " is missing");
    l.m_strDataFile = data;
    l.m_nOffset = static_cast<uint64_t>(a.m_nOffset);
    l.m_eType = SampleTypeOf(*a.m_pType);
    l.m_eOrder = a.m_pType->bMSB ? EByteOrder::Msb : EByteOrder::Lsb;
    // An array stored sample by sample is read as stored: its slower axis (Sample) gives the raster's
    // lines, so the values keep the label's storage order, and the picture is turned back so that
    // the display direction holds for the label's axes.
    const bool bSampleFirst = a.IsSampleAxisFirst();
    l.m_nLines = bSampleFirst ? a.GetSamples() : a.GetLines();
    l.m_nSamples = bSampleFirst ? a.GetLines() : a.GetSamples();
    l.m_nBands = a.GetBands();
    const std::string storage = a.GetBandStorage();
    if (storage == "bsq")
        l.m_eStorage = EBandStorage::Bsq;
    else if (storage == "bil")
        l.m_eStorage = EBandStorage::Bil;
    else if (storage == "bip")
        l.m_eStorage = EBandStorage::Bip;
    else {
        std::string order;
        for (const CPDS4Axis& ax : a.m_axes)
            order += (order.empty() ? "" : ", ") + ax.m_strName;
        throw CRasterError(a.m_strElement + ": the axis order " + order + " names no band axis");
    }
    l.m_fScalingFactor = a.m_dScalingFactor;
    l.m_fOffsetValue = a.m_dValueOffset;
    l.m_strUnit = a.m_strUnit;
    for (const CPDS4Constant& k : a.m_specials) {
        l.m_vecSpecial.push_back(k.m_dValue);
        l.m_vecSpecialNames.push_back(SpecialValueName(k.m_strName));
    }
    if (a.m_validMinimum)
        l.m_fValidMin = a.m_validMinimum->m_dValue;
    if (a.m_validMaximum)
        l.m_fValidMax = a.m_validMaximum->m_dValue;
    // The spectral bins name the bands when there is one per band.
    if (l.m_nBands > 1 && int64_t(product.m_bandBins.size()) == l.m_nBands)
        for (const CPDS4BandBin& b : product.m_bandBins)
            l.m_vecBandInfo.push_back({b.m_fCenter, b.m_fWidth, b.m_strUnit, b.m_strName});

    const CPDS4Info& i = product.m_info;
    l.m_info.m_strSpacecraft = Joined(i.m_instrumentHosts);
    l.m_info.m_strInstrument = Joined(i.m_instruments);
    l.m_info.m_strTarget = Joined(i.m_targets);
    l.m_info.m_strStartTime = i.m_strStartTime;
    l.m_info.m_strProductId = i.m_strLogicalIdentifier;
    l.m_info.m_strTitle = i.m_strTitle;
    l.m_info.m_strProductClass = i.m_strProductClass;
    l.m_info.m_strMission = Joined(i.m_missions);
    l.m_info.m_strStopTime = i.m_strStopTime;
    l.m_bRightToLeft = a.m_bRightToLeft;
    l.m_bBottomToTop = a.m_bBottomToTop;
    l.m_bTransposed = a.m_bTransposed != bSampleFirst;
    for (const CPDS4Array& each : product.m_arrays) {
        RasterArrayEntry entry{each.m_strLocalIdentifier, each.m_strElement, {}};
        for (const CPDS4Axis& ax : each.m_axes)
            entry.m_vecShape.push_back(ax.m_nElements);
        l.m_vecArrays.push_back(std::move(entry));
    }
    l.m_nArray = static_cast<int>(nArray);
    for (const CPDS4Entry& e : product.m_entries)
        l.m_vecLabelItems.emplace_back(e.m_strKeyword, e.m_strValue);

    if (const std::string error = CheckRasterLayout(l); !error.empty())
        throw CRasterError(error);
    return l;
}

bool CPDS4Format::Accepts(const std::string& path, const std::string& head) const {
    if (HasXmlExtension(path))
        return m_eEntry == Label && LooksLikeXml(head);
    if (m_eEntry != DataFile)
        return false;
    CPDS4Product product;
    return !LabelNamingDataFile(path, product).empty();
}

RasterLayout CPDS4Format::ReadLayout(const std::string& path, const std::string&) const {
    CPDS4Product product;
    const std::string label = ReadProduct(path, product);
    size_t index = 0;
    // A data file opened itself shows its own first array.
    if (label != path) {
        const std::string self = FindPDS4File(label, std::filesystem::path(path).filename().string());
        // The last array is taken without a comparison, because ReadProduct has already found one
        // that names this file. With arrays in files A, A, B and B opened, index goes from 0 to 2
        // and stops there.
        while (index + 1 < product.m_arrays.size() &&
               FindPDS4File(label, product.m_arrays[index].m_strFileName) != self)
            ++index;
    }
    return PDS4LayoutOf(product, index, label);
}

RasterLayout CPDS4Format::ReadArrayLayout(const std::string& path, const std::string&, int nArray) const {
    CPDS4Product product;
    const std::string label = ReadProduct(path, product);
    // Tested before the cast, which would turn -1 into a huge index.
    if (nArray < 0)
        throw CRasterError("There is no array " + std::to_string(nArray + 1));
    return PDS4LayoutOf(product, static_cast<size_t>(nArray), label);
}
