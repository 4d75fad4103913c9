// Palette files of two outside programs: the Imdisp palette (.pal, a small PDS-labelled table) and
// the Fractint colour map (.map, one colour per line). Palettes are only read, never written.
#pragma once

#include "display/PaletteStore.h"
#include "platform/Types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A palette of nColors entries, or none after the reason was shown (exclamation icon).
std::unique_ptr<CPalette> ReadImdispPalette(const std::string& path, int nColors);
std::unique_ptr<CPalette> ReadFractintPalette(const std::string& path, int nColors);

// The open-file prompt, the per-colour-count cache of the store and the choice of reader. The palette
// stays owned by the store; none when the prompt was cancelled or the file was refused.
const CPalette* LoadPaletteFile(CPaletteStore& store, int nColors);
// The palette of a chosen file for nColors: from the cache, else read (by the extension: .pal in any case
// is Imdisp, anything else Fractint) and cached; none after the reader's message. path is made absolute.
const CPalette* LoadPaletteFromPath(CPaletteStore& store, std::string& path, int nColors);

// The prompt's filter text split into (display name, pattern) pairs at each "|", keeping the blanks
// around them; an empty display name ends the list.
std::vector<std::pair<std::string, std::string>> SplitFilterPairs(const std::string& filter);

// The filter text of the palette prompt.
inline constexpr const char* kPaletteFilter = "Imdisp (*.pal) | *.pal | Fractint (*.map) | *.map ||";
