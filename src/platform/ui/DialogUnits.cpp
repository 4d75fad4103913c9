#include "platform/ui/DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int nAlphabet =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nBaseX = qMax(1, (nAlphabet / 26 + 1) / 2);
    m_nBaseY = qMax(1, fm.height());
}

void CDialogUnits::Place(QWidget* pControl, int x, int y, int cx, int cy) const {
    pControl->setGeometry(Rect(x, y, cx, cy));
}
