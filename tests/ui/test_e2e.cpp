// End-to-end flows through the running viewer: the real samples in their windows, brightness kept per
// image, palettes, Save As, Copy, printing, Next through a damaged file, windows closed in every
// order with the tool windows up, and 16-, 4- and 1-bit images.
#include "E2ESupport.h"
#include "ViewPicture.h"

#include "display/ui/Clipboard.h"
#include "display/ui/Print.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

struct Pgm {
    int w = 0, h = 0;
    std::string pixels;
};
Pgm ReadPgm(const std::string& path) {
    std::istringstream in(ReadBytes(path));
    Pgm pgm;
    std::string magic;
    int maxval = 0;
    in >> magic >> pgm.w >> pgm.h >> maxval;
    in.get();
    pgm.pixels.assign(std::istreambuf_iterator<char>(in), {});
    return pgm;
}

uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

} // namespace

TEST_F(E2ETest, EverySampleOpensInItsOwnWindowShowingTheDecodedPixels) {
    ASSERT_TRUE(StartViewer());
    const struct {
        const char* file;
        const char* expected;
    } samples[] = {{"C2064910.IMQ", "C2064910.pgm"},
                   {"F427A03.IMQ", "F427A03.pgm"},
                   {"C2064910.IMG", "C2064910.pgm"},
                   {"FF17.IMG", "ff17_cropped.pgm"}};
    for (const auto& s : samples) {
        SCOPED_TRACE(s.file);
        CKeldanDoc* pDoc = Open(SamplePath(s.file));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(ActiveDoc(), pDoc);
        const Pgm pgm = ReadPgm(SamplePath("expected/") + s.expected);
        ASSERT_EQ(pDoc->GetImageSize().cx, pgm.w);
        ASSERT_EQ(pDoc->GetImageSize().cy, pgm.h);
        // The view's picture is the file's pixels through the grey palette.
        CKeldanView* pView = ViewOf(pDoc);
        ASSERT_NE(pView, nullptr);
        const QImage shown = ShownPicture(pView).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(shown.size(), QSize(pgm.w, pgm.h));
        int nWrong = 0;
        for (int y = 0; y < pgm.h; ++y)
            nWrong += std::memcmp(shown.constScanLine(y), pgm.pixels.data() + size_t(y) * size_t(pgm.w),
                                  size_t(pgm.w)) != 0;
        EXPECT_EQ(nWrong, 0);
        // And that is what reaches the screen, at the zoom the window chose.
        const float z = pView->GetZoom();
        // (a screen pixel shows the image pixel under its centre; the view may have fitted the image)
        const QPoint at(3, 0);
        const int x = static_cast<int>((at.x() + 0.5) / z);
        const int y = static_cast<int>(0.5 / z);
        EXPECT_EQ(Painted(pView, at), BufferColour(pDoc, x, std::min(y, pgm.h - 1)));
        EXPECT_EQ(Frame().windowTitle(), s.file + QStringLiteral(" — samples — KELDAN"))
            << Frame().windowTitle().toStdString();
        EXPECT_NE(InfoText().indexOf("pixels"), -1) << InfoText().toStdString();
    }
    EXPECT_EQ(WindowCount(), 4);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Frame().GetMessageText(), "Ready");
}

TEST_F(E2ETest, TwoImagesKeepTheirOwnBrightnessAcrossSwitches) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pA = Open(SamplePath("C2064910.IMQ"));
    CKeldanDoc* pB = Open(SamplePath("C2064910.IMG"));
    ASSERT_TRUE(pA && pB);
    ASSERT_EQ(ColourTable(pA)[100].rgbRed, 100);

    Activate(pA);
    Type(IDC_BRIGHTNESS, "70");
    const std::vector<RGBQUAD> brighterA = ColourTable(pA);
    EXPECT_GT(brighterA[100].rgbRed, 100);
    EXPECT_EQ(ColourTable(pB)[100].rgbRed, 100); // the other image keeps its mapping

    Activate(pB);
    EXPECT_EQ(Field(IDC_BRIGHTNESS)->text(), "50");
    EXPECT_EQ(Field(IDC_CONTRAST)->text(), "50");
    Type(IDC_CONTRAST, "80");
    const std::vector<RGBQUAD> steeperB = ColourTable(pB);
    EXPECT_LT(steeperB[60].rgbRed, 60);
    EXPECT_GT(steeperB[200].rgbRed, 200);

    Activate(pA);
    EXPECT_EQ(Field(IDC_BRIGHTNESS)->text(), "70");
    EXPECT_EQ(Field(IDC_CONTRAST)->text(), "50");
    EXPECT_EQ(std::memcmp(ColourTable(pA).data(), brighterA.data(), 4 * brighterA.size()), 0);
    Activate(pB);
    EXPECT_EQ(Field(IDC_CONTRAST)->text(), "80");
    EXPECT_EQ(std::memcmp(ColourTable(pB).data(), steeperB.data(), 4 * steeperB.size()), 0);
    // Each window paints its own mapping.
    EXPECT_EQ(Painted(ViewOf(pA)), BufferColour(pA, 0, 0));
    EXPECT_EQ(Painted(ViewOf(pB)), BufferColour(pB, 0, 0));
    EXPECT_NE(BufferColour(pA, 0, 0), BufferColour(pB, 0, 0));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(E2ETest, LoadPaletteColoursTheImageAndResetBringsBackTheGreys) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(SamplePath("C2064910.IMQ"));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_FALSE(State(ID_COLOR_RESETPALETTE).first);

    const std::string map = SamplePath("palettes/default.map");
    ui.fileChoices = {{map, 3}}; // "Fractint", after the joined first filter
    Execute(ID_COLOR_LOADPALETTE);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    std::istringstream lines(ReadBytes(map));
    std::string line;
    const std::vector<RGBQUAD> table = ColourTable(pDoc);
    for (int j = 0; j < 256 && std::getline(lines, line); ++j) {
        int r = 0, g = 0, b = 0;
        std::istringstream(line) >> r >> g >> b;
        ASSERT_EQ(table[size_t(j)].rgbRed, r) << j;
        ASSERT_EQ(table[size_t(j)].rgbGreen, g) << j;
        ASSERT_EQ(table[size_t(j)].rgbBlue, b) << j;
    }
    EXPECT_TRUE(State(ID_COLOR_RESETPALETTE).first);
    EXPECT_EQ(Painted(ViewOf(pDoc)), BufferColour(pDoc, 0, 0));
    EXPECT_EQ(ProfileValue("Palette", "Filter"), "2"); // counted as before the joined filter came

    Execute(ID_COLOR_RESETPALETTE);
    for (int j = 0; j < 256; ++j)
        ASSERT_EQ(ColourTable(pDoc)[size_t(j)].rgbGreen, j);
    EXPECT_FALSE(State(ID_COLOR_RESETPALETTE).first);
    const QRgb grey = Painted(ViewOf(pDoc));
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qRed(grey), qBlue(grey));
}

TEST_F(E2ETest, SaveAsCopyAndPrintGiveTheImageAsShown) {
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(SamplePath("C2064910.IMQ"));
    ASSERT_NE(pDoc, nullptr);
    Type(IDC_BRIGHTNESS, "65"); // what is saved is the mapping shown
    TempDir dir;

    // Save As proposes the image's name as a PNG, in the image's folder; a typed .BMP writes a bitmap.
    ui.fileChoices = {{dir / "EUROPA.BMP", 1}};
    Execute(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].strFileName,
              (std::filesystem::path(pDoc->GetPathName()).parent_path() / "C2064910.png").string());
    EXPECT_EQ(ui.fileDialogs[0].strInitialDir,
              std::filesystem::path(pDoc->GetPathName()).parent_path().string());
    EXPECT_TRUE(ui.messages.empty());
    const std::string bmp = ReadBytes(dir / "EUROPA.BMP");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 10), 14u + 40u + 1024u);
    EXPECT_EQ(Le32(bmp, 18), 800u);
    EXPECT_EQ(Le32(bmp, 22), 800u);
    const CMemBlock* pBlock = pDoc->GetHDIB();
    ASSERT_EQ(bmp.size(), 14 + pBlock->Size());
    EXPECT_EQ(std::memcmp(bmp.data() + 14, pBlock->Data(), pBlock->Size()), 0);
    EXPECT_EQ(pDoc->GetPathName(), SamplePath("C2064910.IMQ")); // still the image's window

    // The PNG filter writes the same bytes as keldan-cli export of the same view.
    ui.fileChoices = {{dir / "EUROPA", 1}};
    Execute(ID_FILE_SAVE_AS);
    const std::string png = ReadBytes(dir / "EUROPA.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(Frame().GetMessageText(), "Saved EUROPA.png as PNG");
    {
        QProcess cli;
        cli.start(QStringLiteral(KELDAN_CLI_PATH),
                  {QStringLiteral("export"), QString::fromStdString(SamplePath("C2064910.IMQ")),
                   QString::fromStdString(dir / "cli.png"), QStringLiteral("--no-auto"),
                   QStringLiteral("--brightness"), QStringLiteral("65")});
        ASSERT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        EXPECT_TRUE(ReadBytes(dir / "cli.png") == png) << "the saved PNG differs from the export";
    }
    // TIFF is the third filter; a typed .tif under the PNG filter writes TIFF too.
    ASSERT_GE(ui.fileDialogs.back().filters.size(), 4u);
    EXPECT_EQ(ui.fileDialogs.back().filters[2].first, "TIFF image (*.tif)");
    ui.fileChoices = {{dir / "EUROPA", 3}, {dir / "TYPED.tif", 1}};
    Execute(ID_FILE_SAVE_AS);
    Execute(ID_FILE_SAVE_AS);
    const std::string tiff = ReadBytes(dir / "EUROPA.tif");
    ASSERT_GT(tiff.size(), 8u);
    EXPECT_TRUE(tiff.substr(0, 4) == std::string("II*\0", 4) || tiff.substr(0, 4) == std::string("II+\0", 4))
        << "not a TIFF";
    EXPECT_TRUE(ReadBytes(dir / "TYPED.tif") == tiff);
    EXPECT_EQ(Frame().GetMessageText(), "Saved TYPED.tif as TIFF");
    {
        QProcess cli;
        cli.start(QStringLiteral(KELDAN_CLI_PATH),
                  {QStringLiteral("export"), QString::fromStdString(SamplePath("C2064910.IMQ")),
                   QString::fromStdString(dir / "cli.tif"), QStringLiteral("--no-auto"),
                   QStringLiteral("--brightness"), QStringLiteral("65")});
        ASSERT_TRUE(cli.waitForFinished(20000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        EXPECT_TRUE(ReadBytes(dir / "cli.tif") == tiff) << "the saved TIFF differs from the export";
    }

    // Copy puts the same bitmap and a picture of the same size on the clipboard.
    Execute(ID_EDIT_COPY);
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->data(QString::fromLatin1(kBitmapMimeType)).toStdString(), bmp);
    const QImage copied = qvariant_cast<QImage>(pData->imageData());
    EXPECT_EQ(copied.size(), QSize(800, 800));
    EXPECT_EQ(copied.pixel(5, 5), BufferColour(pDoc, 5, 5));

    // Printing into a PDF file: one page with the image.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / "page.pdf"));
    ViewOf(pDoc)->PrintTo(printer);
    const std::string pdf = ReadBytes(dir / "page.pdf");
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    EXPECT_NE(pdf.find("/Image"), std::string::npos);

    // Print Preview runs as a modal window and closes.
    ExecuteWithDialog(ID_FILE_PRINT_PREVIEW, [](QDialog* pDialog) {
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(pDialog), nullptr);
        pDialog->reject();
    });
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Frame().GetMessageText(), "Ready");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(E2ETest, NextIntoADamagedFileAnsweredCancelClosesTheWindow) {
    TempDir tree;
    setenv("KELDAN_WALK_TOP", tree.Path().c_str(), 1);
    CopySample("FF17.IMG", tree / "A1.IMG");
    CopySample("FF17.LBL", tree / "A1.LBL");
    WriteBytes(tree / "A2.IMG", ReadBytes(SamplePath("C2064910.IMG")).substr(0, 3000)); // cut short
    CopySample("FF17.IMG", tree / "A3.IMG");
    CopySample("FF17.LBL", tree / "A3.LBL");
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(tree / "A1.IMG");
    ASSERT_NE(pDoc, nullptr);
    Open(SamplePath("C2064910.IMQ")); // another window, active before the first one
    Activate(pDoc);

    ui.nextFileChoices = {IDCANCEL};
    Execute(ID_FILE_NEXT);
    EXPECT_EQ(ui.nextFileDialogs, 1);
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages.back().text.find("A2.IMG"), std::string::npos) << ui.messages.back().text;
    // The failed step's window is gone; the other one is active again and the tool windows show it.
    EXPECT_EQ(WindowCount(), 1);
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetPathName(), SamplePath("C2064910.IMQ"));
    EXPECT_EQ(Bright().GetState().GetDocument(), ActiveDoc());
    EXPECT_EQ(Bright().GetGraph()->GetLine().GetHistogram(), ActiveDoc()->GetHistogram());
    RepaintToolWindows();
    EXPECT_NE(InfoText().indexOf("800"), -1);

    // From the last window, the same: nothing is left and the tool windows show no image.
    Docs().CloseAllDocuments();
    pDoc = Open(tree / "A1.IMG");
    ui.nextFileChoices = {IDCANCEL};
    Execute(ID_FILE_NEXT);
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_TRUE(Docs().GetDocuments().empty());
    EXPECT_EQ(Bright().GetGraph()->GetLine().GetHistogram(), nullptr);
    RepaintToolWindows();
    EXPECT_EQ(Frame().GetShownMenu(), 2u);
    EXPECT_TRUE(InfoText().trimmed().isEmpty()) << InfoText().toStdString();
    unsetenv("KELDAN_WALK_TOP");
}

TEST_F(E2ETest, WindowsCloseInAnyOrderWhileTheToolWindowsAreShown) {
    ASSERT_TRUE(StartViewer());
    ASSERT_TRUE(Bright().isVisible());
    ASSERT_TRUE(Frame().GetInfoDialog()->isVisible());
    const char* files[] = {"C2064910.IMQ", "FF17.IMG", "F427A03.IMQ"};
    std::vector<int> order = {0, 1, 2};
    do {
        std::vector<CKeldanDoc*> docs;
        for (const char* f : files)
            docs.push_back(Open(SamplePath(f)));
        Activate(docs[1]);
        Execute(ID_WINDOW_NEW); // a second window on the framelet
        ASSERT_EQ(WindowCount(), 4);
        Type(IDC_BRIGHTNESS, "40");
        for (int i : order) {
            CChildFrame* pFrame = FrameOf(docs[size_t(i)]);
            ASSERT_NE(pFrame, nullptr);
            pFrame->close(); // as the window's close box does
            Pump();
            RepaintToolWindows();
            CKeldanDoc* pActive = ActiveDoc();
            EXPECT_EQ(Bright().GetState().GetDocument(), pActive);
            EXPECT_EQ(Bright().GetGraph()->GetLine().GetHistogram(),
                      pActive ? pActive->GetHistogram() : nullptr);
        }
        // The framelet's first window went; its second one, no longer numbered, closes last of all.
        EXPECT_EQ(WindowCount(), 1);
        EXPECT_EQ(Frame().GetMdiArea()->subWindowList().front()->windowTitle(), "FF17.IMG");
        Frame().GetMdiArea()->subWindowList().front()->close();
        Pump();
        RepaintToolWindows();
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_TRUE(Docs().GetDocuments().empty());
        EXPECT_EQ(Bright().GetGraph()->GetLine().GetHistogram(), nullptr);
    } while (std::next_permutation(order.begin(), order.end()));

    // The frame itself closes with windows open and the tool windows up.
    Open(SamplePath("C2064910.IMQ"));
    Open(SamplePath("FF17.IMG"));
    Frame().close();
    Pump();
    EXPECT_TRUE(Docs().GetDocuments().empty());
    EXPECT_EQ(ProfileValue("Control", "BrightDialog"), "TRUE");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(E2ETest, SixteenBitImageStretchesAutomaticallyAndTurnsNegative) {
    // 128 x 64 samples from 0x4000 to 0x5FFF plus the line: a narrow part of the 16-bit range.
    const int w = 128, h = 64;
    std::string data;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = 0x4000 + x * 64 + y;
            data += static_cast<char>(v >> 8);
            data += static_cast<char>(v & 0xFF);
        }
    TempDir dir;
    WriteBytes(dir / "WIDE.IMG", AttachedImage(2 * w, h, w, 16, data, "SAMPLE_TYPE = MSB_INTEGER\r\n"));
    ASSERT_TRUE(StartViewer());
    CKeldanDoc* pDoc = Open(dir / "WIDE.IMG");
    ASSERT_NE(pDoc, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    ASSERT_NE(pDoc->GetSamples16(), nullptr);
    CKeldanView* pView = ViewOf(pDoc);
    auto range = [&] {
        int lo = 255, hi = 0;
        for (int x = 0; x < w; ++x) {
            const int v = qRed(BufferColour(pDoc, x, 0));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    const auto before = range();
    EXPECT_EQ(before, (std::pair{0x40, 0x5F}));

    Button(IDC_AUTO)->click();
    Pump();
    const auto stretched = range();
    EXPECT_LT(stretched.first, 0x20);
    EXPECT_GT(stretched.second, 0xE0);
    EXPECT_EQ(Frame().GetMessageText(), "Ready");
    // The view took the new pixels, not only a colour table.
    EXPECT_EQ(ShownPicture(pView).pixel(w - 1, 0), BufferColour(pDoc, w - 1, 0));
    EXPECT_EQ(Painted(pView), BufferColour(pDoc, 0, 0));

    qobject_cast<QCheckBox*>(Bright().GetDlgItem(IDC_NEGATIVE))->click();
    Pump();
    EXPECT_TRUE(Bright().GetNegative());
    const QRgb dark = BufferColour(pDoc, 0, 0), light = BufferColour(pDoc, w - 1, 0);
    EXPECT_GT(qRed(dark), qRed(light)); // the left end was the darkest; now it is the lightest
    EXPECT_EQ(Painted(pView), dark);
    EXPECT_EQ(ShownPicture(pView).pixel(w - 1, 0), light);

    // The summary names the sample size; a second Auto keeps the negative.
    EXPECT_NE(InfoText().indexOf("16 bits"), -1) << InfoText().toStdString();
    Button(IDC_AUTO)->click();
    Pump();
    EXPECT_TRUE(Bright().GetNegative());
    EXPECT_GT(qRed(BufferColour(pDoc, 0, 0)), qRed(BufferColour(pDoc, w - 1, 0)));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(E2ETest, FourAndOneBitImagesShowAndFollowTheBrightnessWindow) {
    TempDir dir;
    // 4 bits: 150 samples, the value steps every ten columns. 1 bit: 200 samples in stripes of eight.
    std::string four, one;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 150; x += 2)
            four += static_cast<char>(((x / 10) % 16) << 4 | (((x + 1) / 10) % 16));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; x += 8)
            one += static_cast<char>((x / 8 + y / 4) % 2 ? 0xFF : 0x00);
    WriteBytes(dir / "FOUR.IMG", AttachedImage(75, 20, 150, 4, four));
    WriteBytes(dir / "ONE.IMG", AttachedImage(25, 40, 200, 1, one));
    ASSERT_TRUE(StartViewer());

    struct Case {
        const char* file;
        int bits;
        int colors;
        std::vector<std::pair<QPoint, int>> pixels; // image point, expected index
    } cases[] = {
        {"FOUR.IMG", 4, 16, {{{0, 0}, 0}, {{10, 0}, 1}, {{149, 19}, 14}, {{75, 3}, 7}}},
        {"ONE.IMG", 1, 2, {{{0, 0}, 0}, {{8, 0}, 1}, {{0, 4}, 1}, {{199, 39}, 1}, {{199, 35}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CKeldanDoc* pDoc = Open(dir / c.file);
        ASSERT_NE(pDoc, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        const BITMAPINFOHEADER* lpbi = pDoc->GetDIB();
        EXPECT_EQ(lpbi->biBitCount, c.bits);
        EXPECT_EQ(DIBNumColors(lpbi), unsigned(c.colors));
        CKeldanView* pView = ViewOf(pDoc);
        for (const auto& [at, index] : c.pixels) {
            const RGBQUAD& q = DIBColors(lpbi)[index];
            EXPECT_EQ(BufferColour(pDoc, at.x(), at.y()), qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue)) << at.x();
            EXPECT_EQ(ShownPicture(pView).pixel(at), BufferColour(pDoc, at.x(), at.y())) << at.x();
        }
        const QRgb plain = BufferColour(pDoc, c.pixels[1].first.x(), c.pixels[1].first.y());
        Type(IDC_BRIGHTNESS, "80");
        const QRgb brighter = BufferColour(pDoc, c.pixels[1].first.x(), c.pixels[1].first.y());
        if (c.bits == 4) {
            EXPECT_GT(qRed(brighter), qRed(plain));
        }
        qobject_cast<QCheckBox*>(Bright().GetDlgItem(IDC_NEGATIVE))->click();
        Pump();
        const QRgb negative = BufferColour(pDoc, 0, 0);
        EXPECT_GT(qRed(negative), qRed(plain) / 2);
        // The view shows the new colour table at once.
        EXPECT_EQ(ShownPicture(pView).pixel(0, 0), negative);
        const float z = pView->GetZoom();
        EXPECT_EQ(Painted(pView, QPoint(int(z) / 2, int(z) / 2)), negative);

        // A bitmap of this depth saves with its own colour table.
        ui.fileChoices = {{dir / (std::string(c.file) + ".BMP"), 1}};
        Execute(ID_FILE_SAVE_AS);
        const std::string bmp = ReadBytes(dir / (std::string(c.file) + ".BMP"));
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(Le32(bmp, 10), 14u + 40u + 4u * unsigned(c.colors));
        EXPECT_EQ(static_cast<uint8_t>(bmp[28]), c.bits);
    }
    EXPECT_TRUE(ui.messages.empty());
}
