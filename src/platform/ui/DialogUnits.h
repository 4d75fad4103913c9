// Dialog templates on Qt: the dialog-unit conversion, the template's controls, and the dialog colours.
//
// Templates give positions and sizes in units of the dialog font, x in quarters of its average
// character width and y in eighths of its height. The platform's default UI font stands in for the
// 8-point dialog font.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font = QFont());
    // The average character width and the character height, in pixels. The width is the mean of the
    // 52 letters "A".."Z", "a".."z", as the dialog manager measures it: the font's own average
    // character width is narrower and clips short captions such as "Auto" and "Help".
    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }
    // One coordinate or length, rounded to the nearest pixel.
    int X(int nUnits) const { return Scale(nUnits, m_nBaseX, 4); }
    int Y(int nUnits) const { return Scale(nUnits, m_nBaseY, 8); }
    // A rectangle with each of its edges converted: controls that touch in the template touch on the
    // screen, and one that reaches the dialog's edge ends there.
    QRect Rect(int x, int y, int cx, int cy) const;
    // The pixel size of a dialog (or control) cx by cy units.
    QSize Size(int cx, int cy) const { return Rect(0, 0, cx, cy).size(); }

    // Places a control of the template and gives it its control ID (0: none, as for static texts).
    void Place(QWidget* pControl, unsigned nID, int x, int y, int cx, int cy) const;
    // A push button of the template. It is not the dialog's default unless made so: Enter in a
    // field presses only the default button.
    QPushButton* AddButton(QWidget* pDialog, const QString& text, unsigned nID, int x, int y, int cx,
                           int cy) const;

private:
    static int Scale(int nUnits, int nBase, int nDivisor) {
        const int n = nUnits * nBase;
        return (n + (n >= 0 ? nDivisor / 2 : -nDivisor / 2)) / nDivisor;
    }

    int m_nBaseX;
    int m_nBaseY;
};

// The control of a dialog with this control ID, or none.
QWidget* FindDlgItem(const QWidget* pDialog, unsigned nID);

// Every dialog of the application, message boxes and the platform's file and print dialogs included,
// takes this background and text colour (light grey and black unless given). Set once at start-up,
// before the first dialog is made.
void AfxSetDialogBkColor(const QColor& clrCtlBk = QColor(192, 192, 192),
                         const QColor& clrCtlText = Qt::black);
