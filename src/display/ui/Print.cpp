#include "display/ui/Print.h"

#include "display/ui/DibImage.h"
#include "document/KeldanDoc.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>

namespace {
QPrinter* g_pPrinter = nullptr;
void DeletePrinter() {
    delete g_pPrinter;
    g_pPrinter = nullptr;
}
} // namespace

QPrinter& AfxGetPrinter() {
    if (!g_pPrinter) {
        g_pPrinter = new QPrinter(QPrinter::HighResolution);
        // Gone with the application object, while the print system is still there.
        qAddPostRoutine(DeletePrinter);
    }
    return *g_pPrinter;
}

PrinterMetrics GetPrinterMetrics(const QPaintDevice& device) {
    PrinterMetrics m;
    m.nHorzRes = device.width();
    m.nVertRes = device.height();
    m.nLogPixelsX = device.logicalDpiX();
    m.nLogPixelsY = device.logicalDpiY();
    return m;
}

QRect PrintPageRect(CSize sizeImage, const PrinterMetrics& m) {
    if (sizeImage.cx <= 0 || sizeImage.cy <= 0 || m.nLogPixelsX <= 0 || m.nLogPixelsY <= 0 || m.nHorzRes <= 0)
        return QRect();
    double bottom = double(m.nLogPixelsY) * double(m.nHorzRes) * double(sizeImage.cy) /
                    (double(m.nLogPixelsX) * double(sizeImage.cx));
    if (bottom > 0x7FFFFFFF)
        bottom = 0x7FFFFFFF;
    return QRect(0, 0, m.nHorzRes, static_cast<int>(bottom));
}

int DrawDIB(QPainter& dc, const QRect& dst, const BITMAPINFOHEADER* lpbi, const QRect& src,
            const CPalette* pPalette, size_t blockSize) {
    (void)pPalette;
    if (!lpbi)
        return 0;
    // Drawn from the buffer's own rows, as the view draws them: a page of a large image makes no
    // second copy of its pixels.
    CDibImage image;
    image.Rebuild(lpbi, blockSize);
    if (image.Image().isNull())
        return 0;
    QRect rcSrc = src & image.Image().rect();
    if (rcSrc.isEmpty() || dst.isEmpty())
        return 0;
    // Colour on colour: no blending. Unscaled when the sizes agree.
    image.Draw(dc, dst.size() == src.size() ? QRectF(dst.topLeft(), rcSrc.size()) : QRectF(dst), rcSrc);
    return rcSrc.height();
}

void DrawPrintedPage(QPainter& dc, QPrinter& printer, const CKeldanDoc& doc) {
    CSize size = doc.GetImageSize();
    QRect rcPage = PrintPageRect(size, GetPrinterMetrics(printer));
    const CMemBlock* block = doc.GetHDIB();
    DrawDIB(dc, rcPage, doc.GetDIB(), QRect(0, 0, size.cx, size.cy), doc.GetPalette(),
            block ? block->Size() : 0);
}
