/*
 * Turns the label at the start of a VICAR file into a RasterLayout: sample type and byte order,
 * band organisation, image size, and where each record's pixels begin. No pixel is read here.
 * ReadLayout takes the label size from the head, reads that much text and passes the parsed label
 * to VicarLayoutFromLabel. That function works in a fixed order, since record sizes need the
 * sample type, organisation and counts, and the data offset needs the record size. A label it
 * cannot use is refused by throwing CRasterError.
 */
#include "formats/vicar/VicarFormat.h"

#include "platform/File.h"
#include "raster/Raster.h"

#include <cctype>
#include <cstdio>

namespace {

// A label claiming more than this is read up to here; the items that matter come first.
constexpr long long kMaxLabelBytes = 16ll << 20;

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which a plain char above 127 can be.
std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The fallback stands in only for an absent item; one that is present but no integer throws. Sign
// and range are not checked, so callers must do that.
long long Count(const CVicarLabel& label, const char* key, long long fallback) {
    const CVicarItem* item = label.Find(key);
    if (!item)
        return fallback;
    const auto n = label.FindInteger(key);
    if (!n)
        throw CRasterError(std::string(key) + " is not a whole number (" + item->m_strValue + ")");
    return *n;
}

} // namespace

bool CVicarFormat::Accepts(const std::string&, const std::string& head) const {
    return IsVicarLabelStart(head);
}

RasterLayout CVicarFormat::ReadLayout(const std::string& path, const std::string& head) const {
    const auto size = VicarLabelSize(head);
    if (!size || *size <= 0)
        throw CRasterError("LBLSIZE is not a positive whole number");
    // The minimum is taken before the cast to size_t. Capping the text does not move the pixels:
    // the data offset is computed later from the label's own LBLSIZE.
    const std::string text = ReadFileHead(path, size_t(std::min(*size, kMaxLabelBytes)));
    return VicarLayoutFromLabel(ParseVicarLabel(text), path);
}

RasterLayout VicarLayoutFromLabel(const CVicarLabel& label, const std::string& path) {
    RasterLayout l;
    l.m_strFormat = "vicar";
    l.m_strLabelFile = l.m_strDataFile = AbsolutePath(path);

    const long long lblsize = Count(label, "LBLSIZE", 0);
    if (lblsize <= 0)
        throw CRasterError("LBLSIZE is missing");
    // A missing or empty TYPE passes as an image.
    if (const std::string type = Upper(label.FindText("TYPE")); !type.empty() && type != "IMAGE")
        throw CRasterError("TYPE = '" + type + "' is not an image");
    // Compressed records are not RECSIZE apart and their bytes are no pixels: such a file is refused
    // rather than drawn as noise.
    if (const std::string compress = Upper(label.FindText("COMPRESS"));
        !compress.empty() && compress != "NONE")
        throw CRasterError("COMPRESS = '" + compress +
                           "': the image is compressed, and this reader does not decode VICAR compression");

    // These defaults apply only when the item is absent. INTFMT and REALFMT are checked whatever
    // FORMAT says, so an unknown REALFMT refuses even a BYTE image.
    const std::string format = label.Find("FORMAT") ? Upper(label.FindText("FORMAT")) : "BYTE";
    const std::string intfmt = label.Find("INTFMT") ? Upper(label.FindText("INTFMT")) : "LOW";
    const std::string realfmt = label.Find("REALFMT") ? Upper(label.FindText("REALFMT")) : "VAX";
    if (intfmt != "LOW" && intfmt != "HIGH")
        throw CRasterError("INTFMT = '" + intfmt + "' is not a byte order this reader knows");
    if (realfmt != "IEEE" && realfmt != "RIEEE" && realfmt != "VAX")
        throw CRasterError("REALFMT = '" + realfmt + "' is not a real format this reader knows");
    const EByteOrder intOrder = intfmt == "HIGH" ? EByteOrder::Msb : EByteOrder::Lsb;
    const EByteOrder realOrder = realfmt == "IEEE"    ? EByteOrder::Msb
                                 : realfmt == "RIEEE" ? EByteOrder::Lsb
                                                      : EByteOrder::Vax;
    if (format == "BYTE") {
        l.m_eType = ESampleType::UInt8;
        // One byte has no order, so INTFMT is not consulted.
        l.m_eOrder = EByteOrder::Msb;
    } else if (format == "HALF" || format == "WORD") {
        l.m_eType = ESampleType::Int16;
        l.m_eOrder = intOrder;
    } else if (format == "FULL" || format == "LONG") {
        l.m_eType = ESampleType::Int32;
        l.m_eOrder = intOrder;
    } else if (format == "REAL") {
        l.m_eType = ESampleType::Float32;
        l.m_eOrder = realOrder;
    } else if (format == "DOUB") {
        l.m_eType = ESampleType::Float64;
        l.m_eOrder = realOrder;
    } else {
        throw CRasterError("FORMAT = '" + format + "' is not a sample format this reader knows");
    }

    const std::string org = label.Find("ORG") ? Upper(label.FindText("ORG")) : "BSQ";
    if (org == "BSQ")
        l.m_eStorage = EBandStorage::Bsq;
    else if (org == "BIL")
        l.m_eStorage = EBandStorage::Bil;
    else if (org == "BIP")
        l.m_eStorage = EBandStorage::Bip;
    else
        throw CRasterError("ORG = '" + org + "' is not an organisation this reader knows");

    // NL, NS, NB; failing those N1..N3 in the organisation's order.
    const long long n1 = Count(label, "N1", 0), n2 = Count(label, "N2", 0), n3 = Count(label, "N3", 1);
    // N1 varies fastest and N3 slowest. With ORG = BIL, N1 = 800, N2 = 3 and N3 = 600 give 800
    // samples, 3 bands and 600 lines.
    long long nl = 0, ns = 0, nb = 1;
    switch (l.m_eStorage) {
    case EBandStorage::Bsq:
        ns = n1, nl = n2, nb = n3;
        break;
    case EBandStorage::Bil:
        ns = n1, nb = n2, nl = n3;
        break;
    case EBandStorage::Bip:
        nb = n1, ns = n2, nl = n3;
        break;
    }
    l.m_nLines = Count(label, "NL", nl);
    l.m_nSamples = Count(label, "NS", ns);
    l.m_nBands = Count(label, "NB", nb);
    if (!label.Find("NL") && !label.Find("N2") && !label.Find("N3"))
        throw CRasterError("NL is missing");
    if (!label.Find("NS") && !label.Find("N1") && !label.Find("N2"))
        throw CRasterError("NS is missing");
    const long long nbb = Count(label, "NBB", 0), nlb = Count(label, "NLB", 0);
    if (nbb < 0 || nlb < 0 || nbb > (1ll << 30) || nlb > (1ll << 30))
        throw CRasterError("NBB or NLB is out of range");
    l.m_nLinePrefix = nbb;
    // Checked before the counts are multiplied into byte sizes below, and again at the end, once
    // the suffix, pixel record and offset are filled in.
    if (const std::string problem = CheckRasterLayout(l); !problem.empty())
        throw CRasterError(problem);

    // A record holds the prefix and one band's line (BSQ, BIL; in BIL every band's line is a record
    // of its own) or one pixel's bands (BIP: N1 = NB, NS x NL records).
    const long long width = SampleBytes(l.m_eType);
    const bool bip = l.m_eStorage == EBandStorage::Bip;
    // For 800 HALF samples in BSQ with NBB = 10 this is 10 + 800 * 2 = 1610 bytes; RECSIZE = 1700
    // then leaves a line suffix of 90.
    const long long used = nbb + (bip ? l.m_nBands : l.m_nSamples) * width;
    // Without RECSIZE the records are taken as packed, with nothing after the pixels.
    const long long recsize = Count(label, "RECSIZE", used);
    if (recsize < used)
        throw CRasterError("RECSIZE = " + std::to_string(recsize) + " is smaller than " +
                           (bip ? "a pixel's bands" : "a line of the image") + " (" + std::to_string(used) +
                           " bytes)");
    // Here each pixel is a record, so the prefix moves from the line to the pixel. Three BYTE
    // bands with NBB = 2 and RECSIZE = 8 give a pixel record of 8 and a prefix of 2. Tightly
    // packed BIP takes the other branch with a suffix of 0.
    if (bip && (nbb > 0 || recsize > used)) {
        l.m_nLinePrefix = 0;
        l.m_nPixelRecord = recsize;
        l.m_nPixelPrefix = nbb;
    } else {
        l.m_nLineSuffix = recsize - used;
    }
    l.m_bPrefixPerBandLine = l.m_eStorage == EBandStorage::Bil;
    // Dividing the limit avoids overflowing the product that the next statement needs.
    if (nlb > 0 && recsize > (1ll << 62) / nlb)
        throw CRasterError("NLB is out of range");
    // NLB whole records lie between label and image: LBLSIZE = 2048, NLB = 2 and RECSIZE = 1024
    // put the first image record at 4096.
    l.m_nOffset = uint64_t(lblsize) + uint64_t(nlb) * uint64_t(recsize);

    // Keys are tried in the order given and the first non-empty text wins; none leaves the field
    // empty.
    auto text = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (std::string v = label.FindText(k); !v.empty())
                return v;
        return std::string();
    };
    l.m_info.m_strSpacecraft = text({"SPACECRAFT_NAME", "MISSION_NAME", "INSTRUMENT_HOST_NAME"});
    l.m_info.m_strInstrument = text({"INSTRUMENT_NAME", "INSTRUMENT_ID"});
    l.m_info.m_strTarget = text({"TARGET_NAME"});
    l.m_info.m_strStartTime = text({"START_TIME"});
    l.m_info.m_strProductId = text({"PRODUCT_ID", "IMAGE_ID"});

    // Items are kept in the label's order, including those not interpreted above.
    for (const auto& item : label.m_vecItems)
        l.m_vecLabelItems.emplace_back(item.m_strKey, item.m_strValue);

    if (const std::string problem = CheckRasterLayout(l); !problem.empty())
        throw CRasterError(problem);
    return l;
}
