/*
 * Converts dialog-template units to pixels from the measured size of a font, and places controls
 * by them. Place stores the control ID as a dynamic property, which FindDlgItem later reads back.
 * The dialog colours are separate from this and go through the application's palette for QDialog.
 */
#include "platform/ui/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    // An alphabet 364 pixels wide gives 364 / 26 = 14, then (14 + 1) / 2 = 7 pixels.
    const int nAlphabet =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Half the width of 26 letters, rounded.
    m_nBaseX = qMax(1, (nAlphabet / 26 + 1) / 2);
    m_nBaseY = qMax(1, fm.height());
}

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const {
    const int left = X(x), top = Y(y);
    // With a base width of 7, x = 2 and cx = 1 give the edges 4 and 5, so a width of 1, where X(1)
    // alone would give 2.
    return QRect(left, top, X(x + cx) - left, Y(y + cy) - top);
}

void CDialogUnits::Place(QWidget* pControl, unsigned nID, int x, int y, int cx, int cy) const {
    if (nID)
        pControl->setProperty("controlId", nID);
    pControl->setGeometry(Rect(x, y, cx, cy));
}

QPushButton* CDialogUnits::AddButton(QWidget* pDialog, const QString& text, unsigned nID, int x, int y,
                                     int cx, int cy) const {
    auto* pButton = new QPushButton(text, pDialog);
    pButton->setAutoDefault(false);
    Place(pButton, nID, x, y, cx, cy);
    return pButton;
}

QWidget* FindDlgItem(const QWidget* pDialog, unsigned nID) {
    // Controls nested inside another control are not searched.
    for (QWidget* pControl : pDialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const QVariant id = pControl->property("controlId"); id.isValid() && id.toUInt() == nID)
            return pControl;
    return nullptr;
}

void AfxSetDialogBkColor(const QColor& clrCtlBk, const QColor& clrCtlText) {
    QPalette dialogPalette = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dialogPalette.setColor(group, QPalette::Window, clrCtlBk);
        // Disabled texts keep the style's own colour, so they still look disabled.
        if (group != QPalette::Disabled)
            dialogPalette.setColor(group, QPalette::WindowText, clrCtlText);
    }
    // Widgets take the palette of their class when they are made; controls inherit their dialog's.
    QApplication::setPalette(dialogPalette, "QDialog");
}
