// The owner-drawn expand button of the Brightness/Contrast dialog (control 209): it shows the
// bitmaps named by its own text followed by "U" (normal) and "D" (pressed). "EXPANDT..." carry a
// right-pointing arrowhead (the window is collapsed: pressing expands it), "EXPANDF..." a left one.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

// One of the four expand-button bitmaps, drawn at the given size (the resource size is 16 x 30) for
// a screen of device-pixel ratio dpr: the pixmap has size x dpr device pixels and borders one screen
// pixel wide; a null pixmap for any other name.
QPixmap LoadExpandBitmap(const QString& name, QSize size = QSize(16, 30), qreal dpr = 1.0);

class CExpandButton : public QAbstractButton {
    Q_OBJECT
public:
    CExpandButton(QWidget* pParent, unsigned nID);
    // Takes the bitmaps named by the button's text.
    void LoadBitmaps();
    const QString& GetBitmapName(bool bPressed) const { return bPressed ? m_strDown : m_strUp; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_strUp, m_strDown;
};
