#include "platform/ui/DataExchange.h"

#include "platform/Services.h"
#include "platform/Strings.h"

#include <QLineEdit>
#include <cctype>

std::optional<long long> ParseIntegerField(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [&](size_t k) { return std::isspace(static_cast<unsigned char>(text[k])) != 0; };
    while (i < n && blank(i))
        ++i;
    bool bNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    const size_t nFirstDigit = i;
    long long value = 0;
    for (; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (value <= 0xFFFFFFFFLL) // further digits only keep it out of range
            value = value * 10 + (text[i] - '0');
    if (i == nFirstDigit)
        return std::nullopt;
    while (i < n && blank(i))
        ++i;
    if (i != n)
        return std::nullopt;
    return bNegative ? -value : value;
}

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
    const std::optional<long long> parsed = ParseIntegerField(pEdit->text().toStdString());
    if (!parsed) {
        AfxMessageBox(AFX_IDP_PARSE_INT, MB_OK | MB_ICONEXCLAMATION);
        return fail();
    }
    if (*parsed < static_cast<long long>(nMin) || *parsed > static_cast<long long>(nMax)) {
        AfxMessageBox(AfxFormatString2(AFX_IDP_PARSE_INT_RANGE, std::to_string(nMin), std::to_string(nMax)),
                      MB_OK | MB_ICONEXCLAMATION);
        return fail();
    }
    value = static_cast<unsigned>(*parsed);
    return true;
}
