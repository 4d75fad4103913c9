// The compressed open: the bytes as a compressed image file (or, split at a "--IMAGE--" line, as a
// detached label and its image) opened, then re-opened in place as Next and Previous do, with
// automatic brightness on.
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Services services;
    const std::string image = fuzz::WriteImageInput(data, size);
    CPDSCmprsDoc doc;
    doc.OnOpenDocument(image);
    doc.OnOpenDocument(image);
    return 0;
}
