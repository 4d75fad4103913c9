// Text-label reading: the bytes as an uncompressed image file (or, split at a "--IMAGE--" line, as a
// detached label and its image) read line by line into the label store.
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::ReadLabelInput<CPDSImgDoc>(data, size);
}
