// Dialog units: dialog templates give positions and sizes in units of the dialog font, x in quarters
// of its average character width and y in eighths of its height. The platform's default UI font stands
// in for the 8-point dialog font.
#pragma once

#include <QFont>
#include <QRect>

class QWidget;

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font = QFont());
    // The average character width (the mean of "A".."Z" and "a".."z") and the height, in pixels.
    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }
    int X(int nUnits) const { return (nUnits * m_nBaseX + 2) / 4; }
    int Y(int nUnits) const { return (nUnits * m_nBaseY + 4) / 8; }
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }
    // Places a control of a dialog template.
    void Place(QWidget* pControl, int x, int y, int cx, int cy) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};
