// Dialog data exchange of an unsigned integer field with its range check, by the rule of
// ValidateIntegerField: a text that is not an integer is refused with "Please enter an integer.", one
// outside the range with "Please enter an integer between %1 and %2."; the field then gets the focus
// with its text selected.
#pragma once

#include "platform/IntegerField.h"

class QLineEdit;

// bSaveAndValidate FALSE: writes value into the field. TRUE: reads it back, checks it and answers
// FALSE (after the message) when it is refused; value is then unchanged.
bool DDX_UInt(QLineEdit* pEdit, bool bSaveAndValidate, unsigned& value, unsigned nMin, unsigned nMax);
