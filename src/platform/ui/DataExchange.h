// Dialog data exchange of an unsigned integer field with its range check: a text that is not an
// integer is refused with "Please enter an integer.", one outside the range with "Please enter an
// integer between %1 and %2."; the field then gets the focus with its text selected.
#pragma once

#include <optional>
#include <string>

class QLineEdit;

// The value of a field's text: blanks around it allowed, an optional sign, decimal digits. Values
// beyond 32 bits and negative ones parse (they then fail the range check); none for anything else.
std::optional<long long> ParseIntegerField(const std::string& text);

// bSaveAndValidate FALSE: writes value into the field. TRUE: reads it back, checks it and answers
// FALSE (after the message) when it is refused; value is then unchanged.
bool DDX_UInt(QLineEdit* pEdit, bool bSaveAndValidate, unsigned& value, unsigned nMin, unsigned nMax);
