// Text-label reading: the bytes as an uncompressed image file (or, split at a "--IMAGE--" line, as a
// detached label and its image) read line by line into the label store, which is then summarised
// and given to the automatic stretch as the Image Info window and the dialog would.
#include "support/FuzzSupport.h"

#include "brightness/AutoStretch.h"
#include "info/LabelSummary.h"

#include <array>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Services services;
    const std::string image = fuzz::WriteImageInput(data, size);
    CPDSImgDoc doc;
    CFile file;
    if (!file.Open(image, CFile::modeRead | CFile::shareDenyNone))
        std::abort();
    try {
        if (auto label = doc.ReadLabel(image, &file)) {
            (void)BuildLabelSummary(label.get());
            // The label's own stretch limits, or the tail search with the product's settings.
            static const auto kHistogram = [] {
                std::array<uint32_t, 256> h{};
                for (size_t i = 0; i < h.size(); ++i)
                    h[i] = static_cast<uint32_t>(1 + i % 7);
                return h;
            }();
            (void)ComputeAutoStretch(kHistogram.data(), label.get());
        }
    } catch (const std::exception&) {
        // Reported and refused, as the open does.
    }
    return 0;
}
