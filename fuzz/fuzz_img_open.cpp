// The uncompressed open: the bytes as an image file (or, split at a "--IMAGE--" line, as a detached
// label and its image) opened as an uncompressed and as a browse document, each also re-opened in
// place as Next and Previous do, with automatic brightness on. Labels that claim more than a fuzzing
// run's memory are only read for their labels (ClaimsTooMuch), as in the modern targets.
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Services services;
    const std::string image = fuzz::WriteImageInput(data, size);
    if (fuzz::ClaimsTooMuch<CPDSImgDoc>(image))
        return 0;
    {
        CPDSImgDoc doc;
        if (doc.OnOpenDocument(image))
            doc.OnOpenDocument(image);
    }
    {
        CPDSBrowseDoc doc;
        doc.OnOpenDocument(image);
    }
    return 0;
}
