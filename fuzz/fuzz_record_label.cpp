// Record-label reading: the bytes as a compressed image file (or, split at a "--IMAGE--" line, as a
// detached label and its image) read record by record into the label store.
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::ReadLabelInput<CPDSCmprsDoc>(data, size);
}
