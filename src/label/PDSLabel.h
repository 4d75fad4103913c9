// The label store: the entries of one PDS label in label order, the lookups every reader and tool uses,
// and the image layout computed from the keywords.
#pragma once

#include "label/PDSKeyword.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum PDSProduct : int16_t {
    PRODUCT_NONE = 0,
    PRODUCT_VOYAGER = 1,
    PRODUCT_VO_EDR = 2,
    PRODUCT_VO_DIM = 3,
    PRODUCT_VO_DTM = 4,
    PRODUCT_GO_SSI_REDR = 5,
    PRODUCT_MGN_MIDR = 6,
    PRODUCT_MGN_GDR_EMISSIVITY = 7,
    PRODUCT_MGN_GDR_REFLECTIVITY = 8,
    PRODUCT_MGN_GDR_TOPOGRAPHIC = 9,
    PRODUCT_MGN_GDR_SLOPE = 10,
    PRODUCT_IHW_COMET = 11,
};

class CPDSLabel {
public:
    CPDSLabel() = default;
    virtual ~CPDSLabel() = default;
    CPDSLabel(const CPDSLabel&) = delete;
    CPDSLabel& operator=(const CPDSLabel&) = delete;

    // Parse one line into a new entry, or join it to the last entry when it continues a quoted value.
    virtual void AddLine(const char* line);
    // FALSE when the image the label describes cannot be shown.
    virtual bool ComputeLayout();

    virtual int16_t GetRecordBytes() const { return m_nRecordBytes; }
    virtual int16_t GetImageHistogramRecord() const { return m_nImageHistogramRecord; }
    virtual int16_t GetEncodingHistogramRecord() const { return m_nEncodingHistogramRecord; }
    virtual int16_t GetEngineeringTableRecord() const { return m_nEngineeringTableRecord; }
    virtual int16_t GetLineHeaderTableRecord() const { return m_nLineHeaderTableRecord; }
    virtual int16_t GetImageRecord() const { return m_nImageRecord; }
    virtual int16_t GetLines() const { return m_nLines; }
    virtual int16_t GetLineSamples() const { return m_nLineSamples; }
    virtual int16_t GetSampleBits() const { return m_nSampleBits; }
    virtual int16_t GetLineSuffixBytes() const { return m_nLineSuffixBytes; }
    virtual int16_t GetLineBytes() const { return m_nLineBytes; }
    virtual int16_t GetColors() const { return m_nColors; }
    virtual int16_t GetLinePrefixBytes() const { return m_nLinePrefixBytes; }

    // Value text of the first entry whose keyword equals the argument exactly; a shared empty text
    // when there is none.
    virtual const std::string& Lookup(const char* keyword) const;
    virtual PDSProduct GetProduct() const { return m_nProduct; }
    // Lookup converted as a decimal integer (leading blanks, one sign, digits); 0 without digits.
    virtual int32_t LookupLong(const char* keyword) const;

    // The open-quote state of the label being read: TRUE while a quoted value goes on in the next line.
    bool IsQuoteOpen() const { return m_bOpenQuote; }
    bool IsPointerForm() const { return m_bPointerForm; }
    const std::vector<std::unique_ptr<CPDSKeyword>>& GetEntries() const { return m_entries; }

    // Decimal conversion used by LookupLong, for texts that are not whole values.
    static int32_t ParseLong(const char* text);

private:
    std::vector<std::unique_ptr<CPDSKeyword>> m_entries;
    bool m_bOpenQuote = false;

    int16_t m_nRecordBytes = 0;
    int16_t m_nImageHistogramRecord = 0;
    int16_t m_nEncodingHistogramRecord = 0;
    int16_t m_nEngineeringTableRecord = 0;
    int16_t m_nLineHeaderTableRecord = 0;
    int16_t m_nImageRecord = 0;
    bool m_bPointerForm = false;
    int16_t m_nLines = 0;
    int16_t m_nLineSamples = 0;
    int16_t m_nSampleBits = 0;
    int16_t m_nLinePrefixBytes = 0;
    int16_t m_nLineSuffixBytes = 0;
    int16_t m_nLineBytes = 0;
    int16_t m_nColors = 0;
    PDSProduct m_nProduct = PRODUCT_NONE;
};
