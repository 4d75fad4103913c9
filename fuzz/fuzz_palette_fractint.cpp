// The Fractint colour map (one colour per line) reader: the bytes as a palette file, read for every colour
// count an image can have. A palette that is given must have exactly that many entries.
#include "support/FuzzSupport.h"

#include "display/PaletteFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Services services;
    const std::string path = fuzz::WritePaletteInput(data, size, "map");
    for (int n : {2, 16, 256}) {
        if (auto p = ReadFractintPalette(path, n); p && p->GetEntryCount() != n)
            __builtin_trap();
    }
    return 0;
}
