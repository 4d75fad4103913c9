/*
 * Reads from a finished label how stored samples turn into physical values, and which stored
 * values are no data. Each text goes through Number, which yields none for anything but a finite
 * number with an optional unit, so absent and unusable keywords look the same to the caller. The
 * special values and their names are kept in two parallel lists, which SfduSpecialName searches by
 * index.
 */
#include "label/SfduPhysical.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

std::string Trimmed(const std::string& text) {
    size_t a = 0, b = text.size();
    // The cast is needed because isspace is undefined for negative char values.
    while (a < b && (std::isspace(static_cast<unsigned char>(text[a])) || text[a] == '"'))
        ++a;
    while (b > a && (std::isspace(static_cast<unsigned char>(text[b - 1])) || text[b - 1] == '"'))
        --b;
    return text.substr(a, b - a);
}

// "0.2 <DB>": the number, and the unit in angle brackets when there is one. None when the text does
// not start with a number (N/A, UNK).
std::optional<double> Number(const std::string& text, std::string* pUnit = nullptr) {
    const std::string t = Trimmed(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod also accepts "inf" and "nan", which are refused here.
    if (end == t.c_str() || !std::isfinite(v))
        return std::nullopt;
    const std::string rest = Trimmed(end);
    // Anything but a bracketed unit behind the number voids it: "7 8" gives none, not 7.
    if (!rest.empty() && (rest.front() != '<' || rest.back() != '>'))
        return std::nullopt;
    if (pUnit && rest.size() > 2)
        *pUnit = Trimmed(rest.substr(1, rest.size() - 2));
    return v;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

SfduPhysical ReadSfduPhysical(const CPDSLabel& label) {
    SfduPhysical p;
    std::string unitWritten;
    p.m_fScalingFactor = Number(label.Lookup("SCALING_FACTOR"), &unitWritten);
    // The offset's unit is taken only when the factor brought none.
    p.m_fOffsetValue = Number(label.Lookup("OFFSET"), unitWritten.empty() ? &unitWritten : nullptr);
    // The UNIT keyword wins over a unit written with a number, unless it is empty, N/A or UNK in
    // any letter case.
    if (const std::string unit = Trimmed(label.Lookup("UNIT"));
        !unit.empty() && Upper(unit) != "N/A" && Upper(unit) != "UNK")
        p.m_strUnit = unit;
    else if (!unitWritten.empty())
        p.m_strUnit = unitWritten;
    const struct {
        const char* keyword;
        const char* name;
    } specials[] = {{"MISSING_CONSTANT", "MISSING"},
                    {"MISSING", "MISSING"},
                    {"INVALID_CONSTANT", "INVALID"},
                    {"NULL", "NULL"},
                    {"CORE_NULL", "NULL"},
                    {"LOW_REPR_SATURATION", "LOW SATURATION"},
                    {"LOW_INSTR_SATURATION", "LOW SATURATION"},
                    {"HIGH_INSTR_SATURATION", "HIGH SATURATION"},
                    {"HIGH_REPR_SATURATION", "HIGH SATURATION"}};
    // Table order settles the name: with MISSING_CONSTANT = 7 and NULL = 7, the value 7 is listed
    // once, as MISSING.
    for (const auto& s : specials) {
        const std::optional<double> v = Number(label.Lookup(s.keyword));
        if (!v)
            continue;
        bool known = false;
        for (double k : p.m_vecSpecial)
            known = known || k == *v;
        if (!known) {
            // Both lists must grow together, or names would shift to other values.
            p.m_vecSpecial.push_back(*v);
            p.m_vecSpecialNames.emplace_back(s.name);
        }
    }
    return p;
}

// Expects the raw sample before factor and offset, as the comparison is exact.
std::string SfduSpecialName(const SfduPhysical& physical, double stored) {
    for (size_t i = 0; i < physical.m_vecSpecial.size(); ++i)
        if (physical.m_vecSpecial[i] == stored)
            return physical.m_vecSpecialNames[i];
    return {};
}
