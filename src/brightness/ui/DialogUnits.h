// Dialog-template coordinates and the dialog colours of the brightness/contrast tool windows.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QWidget>

// The dialog base units of a font: the average width of the 52 letters, as the dialog manager
// measures it (half the width of 26 letters, rounded), and the character height.
inline QSize DialogBaseUnits(const QFont& font) {
    QFontMetrics fm(font);
    const int letters =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, fm.height());
}

// Dialog units to pixels: x in quarters of the average character width, y in eighths of the
// character height; each corner converted with rounding.
inline QRect MapDialogRect(const QFont& font, int x, int y, int cx, int cy) {
    const QSize base = DialogBaseUnits(font);
    const int bx = base.width(), by = base.height();
    auto mx = [bx](int v) { return (v * bx + (v >= 0 ? 2 : -2)) / 4; };
    auto my = [by](int v) { return (v * by + (v >= 0 ? 4 : -4)) / 8; };
    const int left = mx(x), top = my(y);
    return QRect(left, top, mx(x + cx) - left, my(y + cy) - top);
}

// Light grey RGB(192,192,192) behind black text; edit fields stay white.
inline void SetDialogColours(QWidget* pDialog) {
    QPalette pal = pDialog->palette();
    const QColor grey(192, 192, 192);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        pal.setColor(role, grey);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(role, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    pDialog->setPalette(pal);
    pDialog->setAutoFillBackground(true);
}
