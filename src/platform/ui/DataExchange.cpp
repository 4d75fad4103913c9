/*
 * Moves an unsigned value between a line edit and a variable, and sends the user back to the field
 * when the text is refused.
 */
#include "platform/ui/DataExchange.h"

#include <QLineEdit>

bool DDX_UInt(QLineEdit* pEdit, bool bSaveAndValidate, unsigned& value, unsigned nMin, unsigned nMax) {
    if (!bSaveAndValidate) {
        pEdit->setText(QString::number(value));
        return true;
    }
    auto fail = [pEdit] {
        pEdit->setFocus();
        pEdit->selectAll();
        return false;
    };
    long long parsed = 0;
    if (!ValidateIntegerField(pEdit->text().toStdString(), nMin, nMax, parsed))
        return fail();
    // The accepted range has unsigned bounds, so the narrowing loses nothing.
    value = static_cast<unsigned>(parsed);
    return true;
}
