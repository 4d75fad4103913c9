// A document for the brightness/contrast tests: histogram, label and settings set directly.
#pragma once

#include "document/KeldanDoc.h"

#include <memory>
#include <vector>

// Sets the base class's members directly, with no image to load. It allocates 256 bins of 32 bits,
// which Bins hands out, and makes a label only when lines are given, computing the layout after
// the last one.
class TestDoc : public CKeldanDoc {
public:
    explicit TestDoc(std::vector<const char*> labelLines = {}) {
        m_hHistogram.Allocate(256 * sizeof(uint32_t));
        m_pHistogram = reinterpret_cast<uint32_t*>(m_hHistogram.Data());
        if (!labelLines.empty()) {
            m_pLabel = std::make_unique<CPDSLabel>();
            for (const char* line : labelLines)
                m_pLabel->AddLine(line);
            m_pLabel->ComputeLayout();
        }
        m_settings = DisplaySettings{50.0f, 50.0f, 0};
    }
    uint32_t* Bins() { return m_pHistogram; }
    void SetImageSize(CSize size) { m_sizeImage = size; }
};
