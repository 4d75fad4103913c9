/*
 * Paints the toolbar pictures and the application icon in code on transparent pixmaps.
 * ToolbarImage maps a button index to one Draw function, which builds its picture in fixed pixel
 * coordinates from small shared helpers and direct painter calls. Shapes are painted back to
 * front, so the order of calls decides what stays visible. Pen and brush carry over from one call
 * to the next, so code that draws lines or ellipses sets them first. The icon is drawn in a
 * 32-unit square and scaled to the size asked for.
 */
#include "shell/ui/ToolbarImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kDarkGrey(128, 128, 128);
const QColor kGrey(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kDarkYellow(128, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kTeal(0, 128, 128);

// One-pixel drawing on the 16 x 15 grid: rectangles are filled cell by cell.
void Fill(QPainter& p, int x, int y, int w, int h, const QColor& c) {
    p.fillRect(x, y, w, h, c);
}
// The whole rectangle is filled in the line colour and the inner part laid over it, which leaves a
// one-pixel frame. A 5 x 3 box keeps an inside of 3 x 1.
void Box(QPainter& p, int x, int y, int w, int h, const QColor& line, const QColor& inside) {
    Fill(p, x, y, w, h, line);
    Fill(p, x + 1, y + 1, w - 2, h - 2, inside);
}
// The outline runs through the corner points themselves, so corners at x and x + 7 span 8 pixels,
// unlike the widths given to Fill.
void Poly(QPainter& p, const QPolygon& poly, const QColor& line, const QColor& inside) {
    p.setPen(line);
    p.setBrush(inside);
    p.drawPolygon(poly);
}

void DrawOpen(QPainter& p) {
    // The folder's back with its tab, then the open front leaning forward.
    Box(p, 1, 3, 5, 3, kBlack, kYellow);
    // The body starts at row 4 and covers the lower two rows of the tab, so just row 3 of the tab
    // shows above it.
    Box(p, 1, 4, 11, 9, kBlack, kYellow);
    Poly(p, QPolygon({QPoint(2, 12), QPoint(5, 7), QPoint(15, 7), QPoint(12, 12)}), kBlack, kDarkYellow);
    // The arrow of opening.
    p.setPen(kBlack);
    p.drawLine(10, 1, 12, 1);
    p.drawLine(13, 2, 14, 3);
    p.drawPoint(14, 4);
    p.drawLine(13, 4, 15, 4);
}

void DrawSave(QPainter& p) {
    Box(p, 1, 1, 14, 14, kBlack, kNavy);
    Box(p, 3, 1, 10, 6, kBlack, kWhite); // the label
    Fill(p, 4, 3, 8, 1, kDarkGrey);
    Box(p, 4, 9, 8, 6, kBlack, kGrey); // the shutter
    Fill(p, 9, 10, 2, 4, kNavy);
}

void DrawPage(QPainter& p, int x, int y) {
    Poly(p,
         QPolygon(
             {QPoint(x, y), QPoint(x + 5, y), QPoint(x + 7, y + 2), QPoint(x + 7, y + 9), QPoint(x, y + 9)}),
         kBlack, kWhite);
    p.setPen(kDarkGrey);
    for (int row = y + 3; row < y + 9; row += 2)
        p.drawLine(x + 2, row, x + 5, row);
}

void DrawCopy(QPainter& p) {
    DrawPage(p, 1, 1);
    // This page takes columns 7 to 14 and rows 5 to 14; it comes second to hide the lower right
    // corner of the first.
    DrawPage(p, 7, 5);
}

void DrawPrint(QPainter& p) {
    Box(p, 4, 1, 8, 6, kBlack, kWhite);   // paper going in
    Box(p, 1, 6, 14, 6, kBlack, kGrey);   // the printer's body
    Fill(p, 11, 8, 2, 1, kYellow);        // its lamp
    Box(p, 3, 10, 10, 5, kBlack, kWhite); // the printed page
    Fill(p, 5, 12, 6, 1, kDarkGrey);
}

void DrawQuestion(QPainter& p, int x, int y, const QColor& c) {
    // A bold question mark 6 wide and 11 high.
    Fill(p, x + 1, y, 4, 2, c);
    Fill(p, x, y + 1, 2, 3, c);
    Fill(p, x + 4, y + 1, 2, 4, c);
    Fill(p, x + 3, y + 4, 2, 2, c);
    Fill(p, x + 2, y + 5, 2, 3, c);
    Fill(p, x + 2, y + 9, 2, 2, c);
}

void DrawAbout(QPainter& p) {
    Poly(p,
         QPolygon({QPoint(1, 1), QPoint(14, 1), QPoint(14, 10), QPoint(7, 10), QPoint(4, 13), QPoint(4, 10),
                   QPoint(1, 10)}),
         kBlack, kYellow);
    // Starting at row 0, the mark puts its dot on rows 9 and 10. The yellow strip then takes back
    // row 9, which widens the gap above the dot from one row to two.
    DrawQuestion(p, 5, 0, kNavy);
    Fill(p, 7, 9, 2, 1, kYellow); // room above the dot in a bubble this small
}

void DrawContextHelp(QPainter& p) {
    // The arrow pointer, then the question mark beside it.
    Poly(p,
         QPolygon({QPoint(1, 1), QPoint(1, 12), QPoint(4, 9), QPoint(6, 13), QPoint(8, 12), QPoint(6, 8),
                   QPoint(9, 8)}),
         kBlack, kWhite);
    DrawQuestion(p, 10, 2, kNavy);
}

void DrawZoom(QPainter& p) {
    p.setPen(kBlack);
    p.setBrush(QColor(200, 255, 255));
    p.drawEllipse(1, 1, 8, 8);
    p.setPen(kWhite);
    p.drawLine(3, 4, 4, 3);
    // The handle towards the lower right.
    for (int i = 0; i < 5; ++i)
        Fill(p, 9 + i, 9 + i, 2, 2, kDarkRed);
}

void DrawInfo(QPainter& p) {
    p.setPen(kNavy);
    p.setBrush(kBlue);
    p.drawEllipse(1, 0, 13, 13);
    Fill(p, 7, 3, 2, 2, kWhite);
    Fill(p, 6, 6, 3, 1, kWhite);
    Fill(p, 7, 6, 2, 5, kWhite);
    Fill(p, 6, 10, 4, 1, kWhite);
}

void DrawBrightness(QPainter& p) {
    p.setPen(kDarkYellow);
    const QPoint c(7, 7);
    const QPoint rays[] = {{0, -7}, {5, -5}, {7, 0}, {5, 5}, {0, 7}, {-5, 5}, {-7, 0}, {-5, -5}};
    // The product comes before the division, since 5 / 7 alone is 0 in integers. The ray (5, -5)
    // becomes (25, -25) and rounds to (4, -4), so it runs from (11, 3) to (12, 2), clear of the
    // disc.
    for (const QPoint& r : rays)
        p.drawLine(c + r * 5 / 7, c + r);
    p.setPen(kDarkYellow);
    p.setBrush(kYellow);
    p.drawEllipse(4, 4, 6, 6);
}

// Arrow heads for the stepping buttons: a filled triangle pointing left or right.
void Arrow(QPainter& p, int x, bool bRight, const QColor& c) {
    for (int i = 0; i < 5; ++i) {
        // The columns are 9, 7, 5, 3 and 1 pixels high, centred on row 7. Counting down from x + 4
        // puts the tip of a left arrow at x.
        const int col = bRight ? x + i : x + 4 - i;
        Fill(p, col, 3 + i, 1, 9 - 2 * i, c);
    }
}

void DrawScanBack(QPainter& p) {
    // The bar takes columns 1 and 2, the arrows 3 to 7 and 8 to 12. DrawScanForward is the mirror
    // image across the 16 columns, so the two should change together.
    Fill(p, 1, 3, 2, 9, kTeal);
    Arrow(p, 3, false, kTeal);
    Arrow(p, 8, false, kTeal);
}

void DrawPrevious(QPainter& p) {
    Arrow(p, 4, false, kTeal);
    Fill(p, 9, 6, 4, 3, kTeal);
}

void DrawStop(QPainter& p) {
    Box(p, 3, 3, 10, 10, kDarkRed, kRed);
}

void DrawNext(QPainter& p) {
    Fill(p, 3, 6, 4, 3, kTeal);
    Arrow(p, 7, true, kTeal);
}

void DrawScanForward(QPainter& p) {
    Arrow(p, 3, true, kTeal);
    Arrow(p, 8, true, kTeal);
    Fill(p, 13, 3, 2, 9, kTeal);
}

} // namespace

QPixmap ToolbarImage(int nIndex) {
    QPixmap pixmap(kToolbarImageWidth, kToolbarImageHeight);
    // A new pixmap has undefined contents, so it is cleared first. An index outside 0 to 13
    // returns it fully transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (nIndex) {
    case 0:
        DrawOpen(p);
        break;
    case 1:
        DrawSave(p);
        break;
    case 2:
        DrawCopy(p);
        break;
    case 3:
        DrawPrint(p);
        break;
    case 4:
        DrawAbout(p);
        break;
    case 5:
        DrawContextHelp(p);
        break;
    case 6:
        DrawZoom(p);
        break;
    case 7:
        DrawInfo(p);
        break;
    case 8:
        DrawBrightness(p);
        break;
    case 9:
        DrawScanBack(p);
        break;
    case 10:
        DrawPrevious(p);
        break;
    case 11:
        DrawStop(p);
        break;
    case 12:
        DrawNext(p);
        break;
    case 13:
        DrawScanForward(p);
        break;
    default:
        break;
    }
    return pixmap;
}

QPixmap AppIconPixmap(int nSize) {
    QPixmap pixmap(nSize, nSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 32.0 keeps the fraction: size 48 scales by 1.5, where integer division would
    // give 1.
    p.scale(nSize / 32.0, nSize / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 64));
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 4, 4);
    // The ring's far half, the planet, then the ring's near half over it.
    const QRectF ring(2, 12, 28, 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 200, 150), 2));
    // Arc angles are in sixteenths of a degree, anticlockwise from three o'clock, so this is the
    // upper half of the ring. The later arc starts at 180 degrees and crosses in front of the
    // planet.
    p.drawArc(ring, 0, 180 * 16);
    QRadialGradient shade(QPointF(12, 11), 12);
    shade.setColorAt(0, QColor(255, 220, 160));
    shade.setColorAt(1, QColor(170, 100, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(QRectF(8, 7, 16, 16));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 200, 150), 2));
    p.drawArc(ring, 180 * 16, 180 * 16);
    p.setPen(Qt::white);
    for (const QPointF& star : {QPointF(4, 4), QPointF(27, 6), QPointF(25, 27), QPointF(6, 26)})
        p.drawPoint(star);
    return pixmap;
}

QIcon AppIcon() {
    QIcon icon;
    // Each size is drawn from the shapes themselves, so the small ones are not shrunken copies of
    // a large one.
    for (int n : {16, 32, 48, 64})
        icon.addPixmap(AppIconPixmap(n));
    return icon;
}
