// The one rule by which the dialogs read a whole number typed into a field, and the validation that
// follows it. Every numeric field of the application holds a small unsigned range (brightness and
// contrast 0 ... 100, the scan pause 0 ... 99), so the rule answers two questions only: is the text an
// integer at all ("Please enter an integer."), and is it inside the range ("Please enter an integer
// between %1 and %2.").
#pragma once

#include <optional>
#include <string>

// The value of a field's text: blanks (space or tab, what the framework's field scanner skips) may
// stand before and after it, then an optional sign, then decimal digits and nothing else. A negative
// value or one past 32 bits parses, so that it is refused by the range check rather than taken for
// a non-number; digits beyond that only keep it out of range (the value saturates, it never wraps).
// None for anything else: empty text, a lone sign, inner blanks, "0x10", "1.5", other white space.
std::optional<long long> ParseIntegerField(const std::string& text);

// Reads the text as ParseIntegerField does and checks it against nMin ... nMax. When it is refused,
// the matching message is shown (exclamation icon) and FALSE is answered with value unchanged.
bool ValidateIntegerField(const std::string& text, long long nMin, long long nMax, long long& value);
