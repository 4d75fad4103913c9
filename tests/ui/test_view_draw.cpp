// The image view's pictures: pixels at zoom 1, 2 and 0.5 for 8-, 4- and 1-bit buffers, colour-table
// changes, Copy and printing.
#include "ViewTestDoc.h"
#include "display/ui/Clipboard.h"
#include "display/ui/DibImage.h"
#include "display/ui/Print.h"
#include "resources/CommandIds.h"

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Draws known pixel values through the image view and checks what comes out on screen, on the
// clipboard and on paper. Most tests fill a document from a function of x and y, open it in an
// MdiHost, then compare the grabbed client area with that same function. ColorOf turns a pixel
// value into the expected colour through the document's colour table as it stands at the call, so
// expectations follow a table change. The image has to be in the document before the host is
// built, because the window takes its size and zoom from it.
QRgb ColorOf(const CKeldanDoc& doc, int v) {
    const RGBQUAD& q = DIBColors(doc.GetDIB())[v];
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

class ViewDrawTest : public ::testing::Test {
protected:
    FakeUI ui;
    FakeFrame frame;
    // Declared after ui and frame because it takes their addresses: members are destroyed in
    // reverse order, so the two outlive it.
    ScopedServices services{&ui, &frame};
    CViewTestDoc doc;
    // Test images are sized from this width, since a much narrower one opens enlarged and would
    // not start at zoom 1.
    int minWidth = CKeldanView::MinimumImageWidth();

    // The client area as the view draws it, in device pixels; its device-pixel ratio kept.
    static QImage Shot(CKeldanView* view) {
        // The grab covers the whole widget, frame and scroll bars included, so the client area has
        // to be cut out of it.
        QImage shot = view->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        const QRect rect(view->viewport()->pos(), view->viewport()->size());
        // Widget geometry is in logical pixels and the grabbed image in device pixels. At ratio 2
        // a viewport at (2, 2) of 100 x 50 is cut from (4, 4) at 200 x 100.
        QImage part =
            shot.copy(QRect((QPointF(rect.topLeft()) * dpr).toPoint(), (QSizeF(rect.size()) * dpr).toSize()));
        // ExpectDevicePixels divides by this ratio to get back to logical pixels.
        part.setDevicePixelRatio(dpr);
        return part;
    }
    // The same at one pixel per logical pixel (one device pixel of each whole-ratio block).
    static QImage LogicalShot(CKeldanView* view) {
        QImage shot = Shot(view);
        // Fast transformation picks existing pixels; a smooth one would mix neighbours and break
        // the exact colour comparisons.
        QImage logical = shot.scaled(view->viewport()->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        logical.setDevicePixelRatio(1);
        return logical;
    }
    // Every device pixel of the client area shows the image pixel that maps onto it: where a device
    // pixel straddles two image pixels (fractional ratios), one of those, never a blend.
    void ExpectPicture(CKeldanView* view, const std::function<int(int, int)>& pixel) {
        ExpectDevicePixels(Shot(view), view->GetDeviceScrollPosition(), view->GetZoom(), pixel);
    }
    // Takes the ratio from the picture, and scroll position and zoom as arguments, so it can also
    // check a picture rendered at a ratio the screen does not have. A device pixel passes if it
    // equals one of the image pixels its span touches.
    void ExpectDevicePixels(const QImage& shot, QPoint pos, float z,
                            const std::function<int(int, int)>& pixel) {
        const double dpr = shot.devicePixelRatio();
        const QSize image(doc.GetImageSize().cx, doc.GetImageSize().cy);
        // The image pixels a device pixel's span d .. d + 1 reaches, along one direction.
        auto span = [&](int d, int scroll, int extent) {
            // Device to logical pixels, plus the scroll offset, then divided by the zoom. At ratio
            // 1.25, zoom 1 and no scroll, device pixel 3 spans 2.4 to 3.2, so image pixels 2 and 3
            // are both accepted.
            int first = int(std::floor((d / dpr + scroll) / z));
            // The small subtraction keeps a span that ends exactly on a boundary from claiming the
            // next pixel: at ratio 1 and zoom 1, device pixel 4 ends at 5.0 and yields 4.
            int last = int(std::floor(((d + 1) / dpr + scroll) / z - 1e-9));
            // Rounded sizes can reach slightly past the image; clamping keeps the coordinates
            // given to the pixel function inside it.
            return std::pair(std::clamp(first, 0, extent - 1), std::clamp(last, 0, extent - 1));
        };
        // Both loops stop at five mismatches, so a wholly wrong picture does not flood the log.
        int bad = 0;
        for (int y = 0; y < shot.height() && bad < 5; ++y)
            for (int x = 0; x < shot.width() && bad < 5; ++x) {
                auto [x0, x1] = span(x, pos.x(), image.width());
                auto [y0, y1] = span(y, pos.y(), image.height());
                bool ok = false;
                for (int iy = y0; iy <= y1 && !ok; ++iy)
                    for (int ix = x0; ix <= x1 && !ok; ++ix)
                        ok = shot.pixel(x, y) == ColorOf(doc, pixel(ix, iy));
                if (!ok) {
                    // Coordinates, zoom and ratio are written before std::hex takes effect, so
                    // just the two colours appear in hexadecimal.
                    ADD_FAILURE() << "at " << x << "," << y << " (image " << x0 << "," << y0 << ") zoom " << z
                                  << " ratio " << dpr << std::hex << ": " << shot.pixel(x, y)
                                  << " != " << ColorOf(doc, pixel(x0, y0));
                    ++bad;
                }
            }
    }
};

TEST_F(ViewDrawTest, EightBitBufferAtZoomOneAndTwo) {
    // A step of 7 across and 13 down, modulo 256, gives direct neighbours different values, so a
    // picture shifted by one pixel is caught.
    auto pixel = [](int x, int y) { return (x * 7 + y * 13) & 255; };
    int w = minWidth + 61, h = 203; // odd width: the rows are padded
    doc.MakeImage(w, h, 8, pixel);
    MdiHost host(&doc);
    // With the window exactly as large as the image, the comparison covers the picture from edge
    // to edge.
    ASSERT_EQ(host.view->viewport()->size(), QSize(w, h));
    ExpectPicture(host.view, pixel);

    host.view->SetZoomMode(true);
    SendClick(host.view->viewport(), Qt::LeftButton, QPoint(w / 2 + 3, h / 2 + 1));
    ASSERT_EQ(host.view->GetZoom(), 2.0f);
    // Without a scroll offset the next comparison would not exercise the scrolled case.
    ASSERT_NE(host.view->GetDeviceScrollPosition(), QPoint(0, 0));
    ExpectPicture(host.view, pixel);
    // Scrolled to an odd position the pixels stay in their places.
    host.view->ScrollToDevicePosition(host.view->GetDeviceScrollPosition() + QPoint(3, 5));
    // An odd offset at zoom 2 starts inside a doubled pixel: at offset 3 the first logical pixel
    // shows image pixel 1 and the next shows 2.
    ExpectPicture(host.view, pixel);
}

TEST_F(ViewDrawTest, FourAndOneBitBuffersAreDrawnRight) {
    // The 1-bit pattern inverts column 0 against its neighbours: row 0 starts 1, 0, 0, 1. Bits
    // shifted or taken in the wrong order within a byte therefore show.
    struct Case {
        int bits;
        std::function<int(int, int)> pixel;
    } cases[] = {{4, [](int x, int y) { return (x + 3 * y) & 15; }},
                 {1, [](int x, int y) { return ((x / 3) + (y / 2) + (x == 0)) & 1; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // A full table for the depth, 16 or 2 entries. RGBQUAD starts with blue, so entry 1 is
        // blue 10, green 191, red 239; the channels differ, which exposes a swap. Entry 15 still
        // fits a byte in all three.
        std::vector<RGBQUAD> colors;
        for (int j = 0; j < (1 << c.bits); ++j)
            colors.push_back(RGBQUAD{uint8_t(10 * j), uint8_t(200 - 9 * j), uint8_t(255 - 16 * j), 0});
        doc.MakeImage(minWidth + 13, 37, c.bits, c.pixel, colors);
        // The host lives for one pass, so its window is gone before the next pass replaces the
        // document's image.
        MdiHost host(&doc);
        ExpectPicture(host.view, c.pixel);
        host.view->ZoomBy(2.0f, QPoint(0, 0));
        ExpectPicture(host.view, c.pixel);
    }
}

TEST_F(ViewDrawTest, EveryDevicePixelShowsOneImagePixelAtEachRatio) {
    // Drawn onto pictures of 1, 1.25, 1.5 and 2 device pixels per logical pixel, as on screens of
    // those scales: nearest neighbour, one image pixel per logical pixel at zoom 1, no blending.
    auto pixel = [](int x, int y) { return (x * 37 + y * 101) & 255; };
    doc.MakeImage(2 * minWidth + 41, 77, 8, pixel); // wide enough to be shown at half
    MdiHost host(&doc);
    for (float zoom : {1.0f, 2.0f, 0.5f}) {
        // The view opens at zoom 1, so the first pass has no change to make and skips the ZoomTo
        // that is asserted to succeed.
        if (zoom != host.view->GetZoom()) {
            ASSERT_TRUE(host.view->ZoomTo(zoom, QPoint(0, 0)));
            // Zooming can resize the window; this lets it finish before the client size is read.
            MdiHost::Settle();
        }
        for (double dpr : {1.0, 1.25, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " ratio " << dpr);
            const QSize client = host.view->viewport()->size();
            // The page is sized in device pixels: a client 101 wide at ratio 1.25 gives 126.25,
            // rounded to 126.
            QImage page((QSizeF(client) * dpr).toSize(), QImage::Format_RGB32);
            page.setDevicePixelRatio(dpr);
            // What the view leaves unpainted keeps the fill colour, so a gap counts as a mismatch
            // unless the colour table holds magenta.
            page.fill(Qt::magenta);
            host.view->viewport()->render(&page);
            ExpectDevicePixels(page, host.view->GetDeviceScrollPosition(), zoom, pixel);
        }
    }
}

TEST_F(ViewDrawTest, HalfZoomShowsEveryOtherPixel) {
    auto pixel = [](int x, int y) { return (x * 5 + y * 11) & 255; };
    // Both sizes are even, so halving is exact, and half the width is still above the minimum that
    // zooming out must respect.
    int w = 2 * minWidth + 40, h = 120;
    doc.MakeImage(w, h, 8, pixel);
    MdiHost host(&doc);
    host.view->ZoomBy(0.5f, QPoint(0, 0));
    ASSERT_EQ(host.view->GetZoom(), 0.5f);
    MdiHost::Settle();
    QImage shot = LogicalShot(host.view);
    ASSERT_EQ(shot.size(), QSize(w / 2, h / 2));
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QRgb got = shot.pixel(x, y);
            bool ok = false;
            // A pixel at half zoom stands for a 2 x 2 block: (3, 1) may show any of columns 6 and
            // 7 in rows 2 and 3, but not their average.
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    ok = ok || got == ColorOf(doc, pixel(2 * x + dx, 2 * y + dy));
            ASSERT_TRUE(ok) << x << "," << y;
        }
}

TEST_F(ViewDrawTest, ColourTableChangeSwapsOnlyTheTable) {
    doc.MakeImage(minWidth + 20, 50, 8, [](int, int) { return 7; });
    MdiHost host(&doc);
    // One copy of the pixels: the picture is the display buffer's own memory, before and after.
    const uchar* bits = host.view->GetImage().constBits();
    // Equal addresses mean the image wraps the document's memory instead of copying it. constBits
    // is used because it never detaches, while bits() could make a private copy.
    EXPECT_EQ(bits, DIBPixels(doc.GetDIB()));
    doc.SetColor(7, 250, 10, 20);
    doc.SetPixel8(0, 0, 8); // shown as the buffer has it
    // The view is told after both changes; the pixel written above needs no transfer, as the
    // memory is shared.
    host.view->OnUpdate(0);
    EXPECT_EQ(host.view->GetImage().constBits(), bits);
    QImage shot = LogicalShot(host.view);
    EXPECT_EQ(shot.pixel(5, 5), qRgb(250, 10, 20));
    EXPECT_EQ(shot.pixel(0, 0), ColorOf(doc, 8));
}

TEST_F(ViewDrawTest, SixteenBitImageTakesItsNewPixelsOnAMappingChange) {
    doc.MakeImage(minWidth + 20, 50, 8, [](int, int) { return 7; });
    // Marked before the host is built, so the view meets the image as a 16-bit one from the start.
    doc.Mark16Bit(true);
    MdiHost host(&doc);
    doc.SetPixel8(3, 2, 8);
    host.view->OnUpdate(0);
    QImage shot = LogicalShot(host.view);
    EXPECT_EQ(shot.pixel(3, 2), ColorOf(doc, 8));
    // The untouched neighbour keeps its old colour, so the new pixel landed in its exact place.
    EXPECT_EQ(shot.pixel(4, 2), ColorOf(doc, 7));
}

TEST(DibImage, RefusesBuffersItCannotDraw) {
    CViewTestDoc doc;
    doc.MakeGrey(10, 10);
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    // The size lets DibToImage check that header, colour table and pixels all lie inside the
    // block.
    size_t size = doc.GetHDIB()->Size();
    EXPECT_FALSE(DibToImage(lpbi, size).isNull());
    EXPECT_TRUE(DibToImage(lpbi, size - 1).isNull()); // pixels beyond the block
    EXPECT_TRUE(DibToImage(nullptr).isNull());
    BITMAPINFOHEADER h = *lpbi;
    for (auto change : std::vector<std::function<void(BITMAPINFOHEADER&)>>{
             [](BITMAPINFOHEADER& b) { b.biBitCount = 24; },
             [](BITMAPINFOHEADER& b) { b.biCompression = BI_RLE8; },
             [](BITMAPINFOHEADER& b) { b.biWidth = 0; }, [](BITMAPINFOHEADER& b) { b.biClrUsed = 300; },
             [](BITMAPINFOHEADER& b) { b.biHeight = 0; }}) {
        // A fresh copy of the good header for each change, so the alterations do not add up.
        BITMAPINFOHEADER bad = h;
        change(bad);
        EXPECT_TRUE(DibToImage(&bad, sizeof bad).isNull());
    }
    // Fewer colours than the depth allows: the others are black, never read from beyond the table.
    CViewTestDoc few;
    // Pixel values are 0, 60, 120 and 180 against a table of two colours, so all but the first
    // point past its end.
    few.MakeImage(4, 1, 8, [](int x, int) { return x * 60; }, {RGBQUAD{1, 2, 3, 0}, RGBQUAD{4, 5, 6, 0}});
    QImage image = DibToImage(few.GetDIB(), few.GetHDIB()->Size());
    ASSERT_EQ(image.colorCount(), 256);
    // The quad {1, 2, 3} lists blue first, so it reads back as red 3, green 2, blue 1.
    EXPECT_EQ(image.pixel(0, 0), qRgb(3, 2, 1));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
}

TEST_F(ViewDrawTest, RealSampleShowsItsDecodedPixels) {
    // Voyager's Europa frame, 800 x 800, with the grey ramp the document builds without a palette.
    CPDSCmprsDoc sample;
    ASSERT_TRUE(sample.OnOpenDocument(KELDAN_SOURCE_DIR "/samples/C2064910.IMQ"));
    QImage expected(KELDAN_SOURCE_DIR "/samples/expected/C2064910.pgm");
    ASSERT_EQ(expected.size(), QSize(800, 800));
    // The larger sizes leave room for the whole 800 x 800 image without scrolling, which the next
    // line asserts.
    MdiHost host(&sample, QSize(900, 900), QSize(1000, 1000));
    ASSERT_EQ(host.view->viewport()->size(), QSize(800, 800));
    QImage shot = LogicalShot(host.view);
    int bad = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x) {
            // The reference grey is used as an index into the document's table, not as a colour,
            // so the test checks the decoded values whatever ramp displays them.
            QRgb want = ColorOf(sample, qGray(expected.pixel(x, y)));
            // Mismatches are counted, giving one failure with a total instead of up to 640,000
            // messages.
            bad += shot.pixel(x, y) != want;
        }
    EXPECT_EQ(bad, 0);
}

// ---- Copy ------------------------------------------------------------------------------------------

TEST_F(ViewDrawTest, CopyPutsTheExactBlockAndAnImageOfTheSameSize) {
    auto pixel = [](int x, int y) { return (x + y) & 15; };
    doc.MakeImage(minWidth + 3, 21, 4, pixel);
    MdiHost host(&doc);
    CCmdUI cmdUI(ID_EDIT_COPY);
    ASSERT_TRUE(host.view->OnCmdMsg(ID_EDIT_COPY, &cmdUI));
    EXPECT_TRUE(cmdUI.m_bEnabled);
    ASSERT_TRUE(host.view->OnCmdMsg(ID_EDIT_COPY, nullptr));

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    QByteArray file = data->data("image/bmp");
    const CMemBlock* block = doc.GetHDIB();
    ASSERT_EQ(size_t(file.size()), 14 + block->Size());
    EXPECT_EQ(file.left(2), "BM");
    EXPECT_EQ(std::memcmp(file.constData() + 14, block->Data(), block->Size()), 0);
    // The header's little-endian fields, byte by byte (GCC under the sanitizers takes a copy out of the
    // array's data for one out of its shared empty array).
    const auto le32 = [&file](int at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(file.at(at + i));
        return v;
    };
    const uint32_t fileSize = le32(2), offBits = le32(10);
    EXPECT_EQ(fileSize, uint32_t(file.size()));
    EXPECT_EQ(offBits, 14u + 40u + 16u * 4u); // a 4-bit bitmap with its 16 colours as displayed
    ASSERT_TRUE(data->hasImage());
    QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(minWidth + 3, 21));
    EXPECT_EQ(image.pixel(5, 0), ColorOf(doc, pixel(5, 0)));
    EXPECT_EQ(image.pixel(2, 20), ColorOf(doc, pixel(2, 20)));
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(ViewDrawTest, CopyIsDisabledWithoutAnImage) {
    doc.MakeGrey(minWidth + 3, 21);
    MdiHost host(&doc);
    // Emptied after the window opens, so the view is alive but has nothing to copy.
    doc.Empty();
    CCmdUI cmdUI(ID_EDIT_COPY);
    // The view still answers for the command when it is disabled; a false return, as for the file
    // command below, means it is not handled here.
    ASSERT_TRUE(host.view->OnCmdMsg(ID_EDIT_COPY, &cmdUI));
    EXPECT_FALSE(cmdUI.m_bEnabled);
    EXPECT_TRUE(CopyGlobalBlock(nullptr).isNull());
    // Other commands are not the view's.
    CCmdUI other(ID_FILE_OPEN);
    EXPECT_FALSE(host.view->OnCmdMsg(ID_FILE_OPEN, &other));
}

// ---- Printing --------------------------------------------------------------------------------------

TEST(PrintPage, RectangleSpansThePrintableWidthInProportion) {
    // The width is the page's, and the height is page width x image height / image width, scaled
    // by vertical over horizontal density: 2400 x 500 / 1000 = 1200, or 600 at half the vertical
    // density. The page height plays no part. A zero image size or zero horizontal density gives
    // an empty rectangle.
    struct Case {
        CSize image;
        PrinterMetrics page;
        QRect rect;
    } cases[] = {
        {{1000, 500}, {2400, 3000, 300, 300}, QRect(0, 0, 2400, 1200)},
        {{1000, 500}, {2400, 3000, 300, 150}, QRect(0, 0, 2400, 600)},   // half LOGPIXELSY: half the pixels
        {{100, 1000}, {2400, 3000, 300, 300}, QRect(0, 0, 2400, 24000)}, // runs past the page, cut there
        {{800, 800}, {4958, 7017, 600, 600}, QRect(0, 0, 4958, 4958)},
        {{3, 7}, {1000, 1000, 96, 96}, QRect(0, 0, 1000, 2333)}, // truncated
        {{0, 0}, {2400, 3000, 300, 300}, QRect()},
        {{1000, 500}, {2400, 3000, 0, 300}, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintPageRect(c.image, c.page), c.rect) << c.image.cx << "x" << c.image.cy;
}

TEST_F(ViewDrawTest, PrintingIntoAPdfDrawsOnePage) {
    doc.MakeGrey(minWidth + 30, 60);
    MdiHost host(&doc);
    std::vector<QWidget*> drawn;
    QObject::connect(host.view, &CKeldanView::drawn, [&](QWidget* w) { drawn.push_back(w); });
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / "page.pdf"));
    // Drops the texts left from opening the window, so the final comparison sees those of printing
    // alone.
    frame.statusTexts.clear();
    host.view->PrintTo(printer);
    QFile pdf(QString::fromStdString(dir / "page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The picture must reach the PDF as an image object; an empty page would still pass the header
    // check.
    EXPECT_NE(bytes.indexOf("/Image"), -1);
    ASSERT_EQ(drawn.size(), 1u);
    // The signal carries the child window that holds the view, not the view itself.
    EXPECT_EQ(drawn[0], host.child);
    EXPECT_EQ(frame.statusTexts, (std::vector<std::string>{"Drawing", "Ready"}));
}

TEST_F(ViewDrawTest, PrintedPageHoldsTheImageAcrossTheWidth) {
    // Drawn on an image standing in for a page: 600 pixels wide at equal densities.
    auto pixel = [](int x, int y) { return (x / 10 + y / 10) & 1 ? 200 : 30; };
    doc.MakeImage(300, 100, 8, pixel);
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // A QImage is a paint device too, so its metrics come the same way as a printer's. Here 600 x
    // 100 / 300 gives a height of 200.
    QRect rect = PrintPageRect(doc.GetImageSize(), GetPrinterMetrics(page));
    ASSERT_EQ(rect, QRect(0, 0, 600, 200));
    // The result is the number of source rows drawn, 100, not the 200 rows covered on the page; a
    // null block gives 0.
    EXPECT_EQ(DrawDIB(painter, rect, doc.GetDIB(), QRect(0, 0, 300, 100), doc.GetPalette()), 100);
    painter.end();
    EXPECT_EQ(page.pixel(1, 1), ColorOf(doc, pixel(0, 0)));
    // At twice the size, page column 25 falls on image column 12, in the second square of the
    // checkerboard, so it has value 200 where the corner has 30.
    EXPECT_EQ(page.pixel(25, 1), ColorOf(doc, pixel(12, 0)));
    EXPECT_EQ(page.pixel(599, 199), ColorOf(doc, pixel(299, 99)));
    // Row 250 lies below the 200 rows of the rectangle and must stay paper white.
    EXPECT_EQ(page.pixel(10, 250), qRgb(255, 255, 255));
    EXPECT_EQ(DrawDIB(painter, rect, nullptr, QRect(0, 0, 300, 100), nullptr), 0);
}

TEST_F(ViewDrawTest, PrintPreviewDrawsThePage) {
    doc.MakeGrey(minWidth + 30, 60);
    MdiHost host(&doc);
    int drawn = 0;
    QObject::connect(host.view, &CKeldanView::drawn, [&](QWidget*) { ++drawn; });
    QPrintPreviewDialog* preview = host.view->CreatePrintPreview();
    preview->show();
    // The preview paints from the event loop, so nothing need have been drawn until it has run.
    MdiHost::Settle();
    // A preview may render its page more than once, so the exact count is left open.
    EXPECT_GE(drawn, 1);
    preview->close();
    // Lets the closing finish while the host and its view, which the preview draws from, still
    // exist.
    MdiHost::Settle();
}

// ---- The zoom cursor -------------------------------------------------------------------------------

TEST(ZoomCursor, MagnifyingGlassAroundTheHotSpot) {
    // With an alpha format, comparing against qRgb also demands full opacity, as qRgb sets alpha
    // to 255; the clear parts are checked by alpha alone.
    QImage cursor = CKeldanView::ZoomCursorPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(cursor.size(), QSize(32, 32));
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(cursor.pixel(12, 12), black);      // the cross marks the hot spot
    EXPECT_EQ(cursor.pixel(12 + 8, 12), black);  // the lens ring
    EXPECT_EQ(cursor.pixel(12 + 10, 12), white); // its white rim
    EXPECT_EQ(qAlpha(cursor.pixel(16, 12)), 0);  // clear glass beside the cross
    EXPECT_EQ(qAlpha(cursor.pixel(1, 30)), 0);   // nothing at the lower left
    EXPECT_EQ(cursor.pixel(25, 25), black);      // the handle, lower right
    EXPECT_EQ(CKeldanView::ZoomCursor().hotSpot(), QPoint(12, 12));
}

} // namespace
