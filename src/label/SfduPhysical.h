// What an SFDU label tells about the physical meaning of its samples: SCALING_FACTOR, OFFSET and
// UNIT (or the unit written with the factor, `SCALING_FACTOR = 0.2 <DB>`), and the stored values
// that are no data (MISSING = 7). The readout, the probe and the CLI's data member use them; the
// display of the SFDU images does not.
#pragma once

#include "label/PDSLabel.h"

#include <optional>
#include <string>
#include <vector>

struct SfduPhysical {
    std::optional<double> m_fScalingFactor; // physical = stored * factor + offset
    std::optional<double> m_fOffsetValue;
    std::optional<std::string> m_strUnit;
    std::vector<double> m_vecSpecial;           // stored values that are not data
    std::vector<std::string> m_vecSpecialNames; // "MISSING", "INVALID", "NULL", ... per value
};

SfduPhysical ReadSfduPhysical(const CPDSLabel& label);
// The readout's name of a stored value that is no data, or empty when it is data.
std::string SfduSpecialName(const SfduPhysical& physical, double stored);
