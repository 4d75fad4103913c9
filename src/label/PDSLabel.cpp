/*
 * Collects label lines as entries, answers keyword lookups by a linear search, and derives the
 * image layout from them. AddLine must see the lines in label order, as the quote state carries
 * over from one to the next; ComputeLayout comes after the last line. Layout numbers pass through
 * ParseLong and are cut to 16 bits, so a missing keyword, a text and a real zero all arrive as 0,
 * and the checks in ComputeLayout rest on that.
 */
#include "label/PDSLabel.h"

#include <cstring>

namespace {

// The low 16 bits of a label number, as the layout fields keep it.
int16_t Low16(int32_t v) {
    // Going through unsigned keeps the bit pattern: 40000 becomes -25536 and 65536 becomes 0.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

bool StartsWith(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

// The spacecraft name counts only when there is no data set id; an id that matches no row gives
// PRODUCT_NONE whatever the spacecraft. No prefix in the table begins another, so the order of the
// rows does not matter.
PDSProduct ProductOf(const std::string& dataSet, const std::string& spacecraft) {
    if (dataSet.empty())
        return StartsWith(spacecraft, "VOYAGER") ? PRODUCT_VOYAGER : PRODUCT_NONE;
    static const struct {
        const char* prefix;
        PDSProduct product;
    } rows[] = {
        {"VO1/VO2-M-VIS-5-DIM", PRODUCT_VO_DIM},
        {"VO1/VO2-M-VIS-5-DTM", PRODUCT_VO_DTM},
        {"VO1/VO2-M-VIS-2-EDR", PRODUCT_VO_EDR},
        {"GO-V/E-SSI-2-REDR", PRODUCT_GO_SSI_REDR},
        {"MGN-V-RDRS-5-MIDR", PRODUCT_MGN_MIDR},
        {"MGN-V-RDRS-5-GDR-EMISSIVITY", PRODUCT_MGN_GDR_EMISSIVITY},
        {"MGN-V-RDRS-5-GDR-REFLECTIVITY", PRODUCT_MGN_GDR_REFLECTIVITY},
        {"MGN-V-RDRS-5-GDR-SLOPE", PRODUCT_MGN_GDR_SLOPE},
        {"MGN-V-RDRS-5-GDR-TOPOGRAPHIC", PRODUCT_MGN_GDR_TOPOGRAPHIC},
        {"IHW-C", PRODUCT_IHW_COMET},
    };
    for (const auto& row : rows)
        if (StartsWith(dataSet, row.prefix))
            return row.product;
    return PRODUCT_NONE;
}

} // namespace

void CPDSLabel::AddLine(const char* line) {
    auto entry = std::make_unique<CPDSKeyword>();
    // The answer is the quote state before this line, so the line that closes a value is still
    // joined to it.
    bool continues = entry->Parse(line, m_bOpenQuote);
    if (continues && !m_entries.empty())
        m_entries.back()->Append(*entry);
    else
        m_entries.push_back(std::move(entry));
}

// With duplicate keywords the first entry wins. The reference points into the entry or to the
// shared empty text, so it must not outlive the label.
const std::string& CPDSLabel::Lookup(const char* keyword) const {
    static const std::string empty;
    for (const auto& entry : m_entries)
        if (entry->GetKeyword() == keyword)
            return entry->GetValue();
    return empty;
}

// Stops at the first character that is no digit: "800 <BYTES>" gives 800, and a text starting with
// a bracket or a letter gives 0.
int32_t CPDSLabel::ParseLong(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9')
        v = v * 10u + static_cast<uint32_t>(*p++ - '0'); // wraps like the 32-bit original
    if (neg)
        v = 0u - v;
    return static_cast<int32_t>(v);
}

int32_t CPDSLabel::LookupLong(const char* keyword) const {
    return ParseLong(Lookup(keyword).c_str());
}

// On FALSE the fields read so far keep their values, so the getters describe an image only after
// TRUE.
bool CPDSLabel::ComputeLayout() {
    m_nRecordBytes = Low16(LookupLong("RECORD_BYTES"));
    m_nImageHistogramRecord = Low16(LookupLong("^IMAGE_HISTOGRAM"));
    m_nEncodingHistogramRecord = Low16(LookupLong("^ENCODING_HISTOGRAM"));
    m_nEngineeringTableRecord = Low16(LookupLong("^ENGINEERING_TABLE"));
    m_nLineHeaderTableRecord = Low16(LookupLong("^LINE_HEADER_TABLE"));
    m_nImageRecord = Low16(LookupLong("^IMAGE"));
    m_bPointerForm = false;
    m_nLinePrefixBytes = Low16(LookupLong("LINE_PREFIX_BYTES"));

    // Zero means that ^IMAGE is absent or does not start with a usable number; the text tells
    // which.
    if (m_nImageRecord == 0) {
        const std::string& image = Lookup("^IMAGE");
        if (image.empty()) {
            // No pointer: the image follows the label records directly.
            int32_t labelRecords = LookupLong("LABEL_RECORDS");
            // LABEL_RECORDS = 4 puts the image at record 5, as records count from 1. With a
            // histogram pointer in the label this guess is not made.
            if (labelRecords > 0 && m_nImageHistogramRecord == 0)
                m_nImageRecord = Low16(labelRecords + 1);
        } else {
            // ^IMAGE = ("F.IMG", 3): the record after the file name; the name itself is not used,
            // the image is always read from the file that was opened.
            m_bPointerForm = true;
            if (image.size() > 7 && image[0] == '(' && image[1] == '"') {
                size_t quote = image.find('"', 2);
                // In ("F.IMG", 3) the closing quote is at index 7, so q is 8, the comma, and
                // parsing starts behind it and gives 3. Any other form leaves the record at 0,
                // which the check below accepts for a pointer.
                size_t q = quote == std::string::npos ? 2 : quote + 1;
                if (q < image.size() && image[q] == ',' && image.find(')', q) != std::string::npos)
                    m_nImageRecord = Low16(ParseLong(image.c_str() + q + 1));
            }
        }
    }

    m_nLines = Low16(LookupLong("LINES"));
    if (m_nLines == 0)
        m_nLines = Low16(LookupLong("IMAGE_LINES"));
    m_nLineSamples = Low16(LookupLong("LINE_SAMPLES"));
    m_nSampleBits = Low16(LookupLong("SAMPLE_BITS"));
    m_nLineSuffixBytes = Low16(LookupLong("LINE_SUFFIX_BYTES"));
    m_nProduct = ProductOf(Lookup("DATA_SET_ID"), Lookup("SPACECRAFT_NAME"));

    if (m_nSampleBits != 8 && m_nSampleBits != 16 && m_nSampleBits != 4 && m_nSampleBits != 1)
        return false;
    // Widened to 32 bits, the product of two 16-bit numbers cannot overflow; it is 0 when either
    // size is.
    if (static_cast<int32_t>(m_nLines) * static_cast<int32_t>(m_nLineSamples) == 0)
        return false;
    // Negative sizes (numbers above 32767 keep only their low 16 bits) describe no image either.
    if (m_nLines < 0 || m_nLineSamples < 0)
        return false;
    if (m_nRecordBytes == 0)
        return false;
    if (m_nImageRecord == 0 && !m_bPointerForm)
        return false;

    // Line bytes in single precision: 4-bit and 1-bit lines round up to whole bytes.
    float d = 8.0f / static_cast<float>(m_nSampleBits);
    // 801 samples of 4 bits give 400.5, so 401 bytes. The smallest fraction possible is one bit,
    // 0.125, which is above the 0.0625 limit.
    float e = static_cast<float>(m_nLineSamples) / d;
    int32_t whole = static_cast<int32_t>(e);
    int32_t lineBytes = whole + ((e - static_cast<float>(whole)) > 0.0625f ? 1 : 0);
    m_nLineBytes = Low16(lineBytes);
    // Also refuses lines too long for 16 bits: 20000 samples of 16 bits make 40000 bytes, which
    // turn negative.
    if (m_nLineBytes < 1)
        return false;

    // When the label gives neither prefix nor suffix, the rest of the record counts as suffix:
    // records of 836 bytes with lines of 800 leave 36.
    if (m_nLineSuffixBytes == 0 && m_nLinePrefixBytes == 0)
        m_nLineSuffixBytes = Low16(static_cast<int32_t>(m_nRecordBytes) - m_nLineBytes);

    m_nColors = m_nSampleBits == 1 ? 2 : m_nSampleBits == 4 ? 16 : 256;
    return true;
}
