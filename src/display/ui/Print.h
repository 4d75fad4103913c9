// Printing the image on one page: the page layout and the bitmap drawing used for it.
#pragma once

#include "platform/Types.h"

#include <QRect>
#include <cstddef>

class CKeldanDoc;
class QPainter;
class QPaintDevice;
class QPrinter;

// The application's printer, used by Print, Print Preview and the main frame's Print Setup.
QPrinter& AfxGetPrinter();

// What a page offers: the printable area in device pixels and the pixel densities.
struct PrinterMetrics {
    int nHorzRes = 0;
    int nVertRes = 0;
    int nLogPixelsX = 0;
    int nLogPixelsY = 0;
};
PrinterMetrics GetPrinterMetrics(const QPaintDevice& device);

// The image across the full printable width, in its proportions on paper; its height is not fitted to
// the page (a tall image is cut at the bottom). Empty for an empty image or zero densities.
QRect PrintPageRect(CSize sizeImage, const PrinterMetrics& metrics);

// Draws the display buffer's src rectangle (top-down image coordinates) onto dst, nearest-neighbour
// when the sizes differ. The palette needs no selection on a true-colour device: the colour table
// carries it. Answers the number of lines drawn, 0 when there is no buffer.
int DrawDIB(QPainter& dc, const QRect& dst, const BITMAPINFOHEADER* lpbi, const QRect& src,
            const CPalette* pPalette, size_t blockSize = 0);

// Step of the view's drawing on a printer or in print preview: the document's image on the page.
void DrawPrintedPage(QPainter& dc, QPrinter& printer, const CKeldanDoc& doc);
