/*
 * Opens image files without a window, shrinks or enlarges their display buffers to small RGB
 * pictures, and paints those into rows of a sheet. MakeThumbnails spreads the paths over threads,
 * and each MakeThumbnail call opens a document under services of its own before ScaleToThumbnail
 * averages its pixels. The finished thumbnails go to a callback, and CSheetLayout::DrawRow later
 * places them with their names. The cell size in the layout has to be at least the size the
 * thumbnails were made with, because DrawRow copies them without clipping.
 */
#include "shell/ContactSheet.h"

#include "brightness/HeadlessBCDialog.h"
#include "display/BitmapFont.h"
#include "display/PaletteStore.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "platform/Services.h"
#include "platform/SilentUserInterface.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <thread>

namespace {

constexpr int kMargin = 8;
const uint8_t kBackground[3] = {40, 40, 40};
const uint8_t kInk[3] = {230, 230, 230};
const uint8_t kFailed[3] = {160, 40, 40};

// What a document finds in place of the main frame: auto-bright on, no zoom mode, no active
// document and no info window. The dialog is a member, so its state belongs to one MakeThumbnail
// call and is not shared between threads.
class CThumbFrame : public IMainFrame, public IToolWindows {
public:
    void SetStatusText(const std::string&) override {}
    bool GetAutoBright() const override { return true; }
    int GetZoomMode() const override { return 0; }
    void StopScan() override {}
    bool HasActiveDocument() const override { return false; }
    IBCDialog* GetBCDialog() override { return &m_dialog; }
    IInfoWindow* GetInfoWindow() override { return nullptr; }
    void PostRealizeToActiveView() override {}
    CHeadlessBCDialog m_dialog;
};

class CThumbApp : public IApplication {
public:
    const CPalette* GetGreyPalette(int nColors) override { return m_store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return nullptr; }
    CPaletteStore m_store;
};

// The buffer's colour at (x, y), y counted from the top.
const RGBQUAD& PixelColour(const BITMAPINFOHEADER* lpbi, const uint8_t* pixels, uint32_t stride,
                           const RGBQUAD* table, uint32_t colours, int x, int y) {
    // Rows are stored bottom first, so y = 0 reads the last row of the buffer.
    const uint8_t* row = pixels + static_cast<size_t>(lpbi->biHeight - 1 - y) * stride;
    unsigned index = 0;
    switch (lpbi->biBitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5.
        index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    case 4:
        // Two pixels share a byte, the even x in the upper four bits.
        index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        break;
    default:
        index = row[x];
        break;
    }
    // An index past the colour table falls back to entry 0, which exists because ScaleToThumbnail
    // turns away buffers without colours.
    return table[index < colours ? index : 0];
}

} // namespace

CThumbnail ScaleToThumbnail(const BITMAPINFOHEADER* lpbi, int px) {
    CThumbnail t;
    const int bits = lpbi && lpbi->biSize == sizeof(BITMAPINFOHEADER) ? lpbi->biBitCount : 0;
    // Anything that is not a palette image of 1, 4 or 8 bits with positive sizes yields the empty
    // thumbnail, whose Ok() is false. A null lpbi arrives here as 0 bits, and the test for it
    // comes before the other fields are read.
    if ((bits != 1 && bits != 4 && bits != 8) || lpbi->biWidth <= 0 || lpbi->biHeight <= 0 || px <= 0 ||
        DIBNumColors(lpbi) == 0)
        return t;
    const int w = lpbi->biWidth, h = lpbi->biHeight;
    const double scale = std::min(static_cast<double>(px) / w, static_cast<double>(px) / h);
    // A 1000 x 500 image at px 128 has scale 0.128 and becomes 128 x 64. The lower limit matters
    // for thin images: 2000 x 3 at px 100 would round to height 0.
    t.width = std::clamp(static_cast<int>(std::lround(w * scale)), 1, px);
    t.height = std::clamp(static_cast<int>(std::lround(h * scale)), 1, px);
    t.rgb.resize(static_cast<size_t>(t.width) * t.height * 3);
    const uint8_t* pixels = DIBPixels(lpbi);
    const uint32_t stride = DIBStride(w, bits);
    const RGBQUAD* table = DIBColors(lpbi);
    const uint32_t colours = DIBNumColors(lpbi);
    for (int ty = 0; ty < t.height; ++ty) {
        // Each box ends where the next begins, so when shrinking every source row counts once. The
        // 64-bit product keeps ty * h from overflowing.
        const int y0 = static_cast<int>(static_cast<int64_t>(ty) * h / t.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * h / t.height));
        for (int tx = 0; tx < t.width; ++tx) {
            const int x0 = static_cast<int>(static_cast<int64_t>(tx) * w / t.width);
            // With 1000 columns shrunk to 128, the first box is 0 to 6 and the second 7 to 14.
            // When enlarging, both ends can coincide, and the maximum keeps one column so that n
            // is never 0.
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(tx + 1) * w / t.width));
            uint64_t r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const RGBQUAD& c = PixelColour(lpbi, pixels, stride, table, colours, x, y);
                    r += c.rgbRed;
                    g += c.rgbGreen;
                    b += c.rgbBlue;
                }
            const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            uint8_t* p = &t.rgb[(static_cast<size_t>(ty) * t.width + tx) * 3];
            // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 pixels gives 3. The
            // mean cannot exceed 255.
            p[0] = static_cast<uint8_t>((r + n / 2) / n);
            p[1] = static_cast<uint8_t>((g + n / 2) / n);
            p[2] = static_cast<uint8_t>((b + n / 2) / n);
        }
    }
    return t;
}

CThumbnail MakeThumbnail(const std::string& path, int px) {
    CSilentUserInterface ui;
    CThumbFrame frame;
    CThumbApp app;
    const CServices saved = AfxServices();
    // The services point at the locals above, so they must be put back before this function
    // returns.
    AfxServices() = CServices{&ui, &frame, &app};
    CThumbnail t;
    try {
        // The document lives inside the try block, so it is destroyed while its services are still
        // installed, also when an exception is thrown.
        std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(path).docClass);
        const bool bOpened = doc->OnOpenDocument(path) && doc->GetDIB();
        if (bOpened)
            t = ScaleToThumbnail(doc->GetDIB(), px);
        t.filesRead = doc->GetFilesRead();
        if (t.filesRead.empty())
            t.filesRead.push_back(path);
        else if (ui.m_messages.empty())
            ui.Report("cannot open " + path);
    } catch (const std::bad_alloc&) {
        ui.Report("out of memory: " + path);
    } catch (const std::exception& e) {
        // Nothing may escape a worker thread.
        ui.Report("cannot open " + path + ": " + e.what());
    }
    AfxServices() = saved;
    for (const CSilentMessage& m : ui.m_messages)
        t.messages.push_back(m.text);
    return t;
}

void MakeThumbnails(const std::vector<std::string>& paths, int px, unsigned nThreads,
                    const std::function<void(size_t, CThumbnail&&)>& done, const std::atomic<bool>* cancel) {
    // The shared counter hands each index to exactly one worker, so no path is done twice and no
    // lock is needed here.
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Cancel is looked at before an index is claimed; a thumbnail already begun is finished
        // and still handed to done.
        for (size_t i; (!cancel || !*cancel) && (i = next++) < paths.size();)
            done(i, MakeThumbnail(paths[i], px));
    };
    std::vector<std::thread> pool;
    // Starts one thread fewer than asked for, since the caller works too, and no more than there
    // are paths: 4 threads for 2 paths start one. With nThreads 0 the caller does everything.
    for (unsigned n = 1; n < std::max(1u, nThreads) && n < paths.size(); ++n)
        pool.emplace_back(work);
    work();
    // The workers use next, paths and done by reference, so all must end before this returns.
    for (std::thread& t : pool)
        t.join();
}

// At least one column keeps Rows() from dividing by zero. At px 256 the text scale is 2 and a cell
// is 272 pixels wide. The members are initialised in their declared order, and later ones use
// m_nPx.
CSheetLayout::CSheetLayout(int columns, int px, size_t count)
    : m_nColumns(std::max(1, columns)), m_nPx(std::max(1, px)), m_nScale(std::max(1, m_nPx / 128)),
      m_nCellWidth(m_nPx + 2 * kMargin),
      m_nCellHeight(m_nPx + 2 * kMargin + kFontCellHeight * std::max(1, m_nPx / 128)), m_nCount(count) {}

std::vector<uint8_t> CSheetLayout::DrawRow(const std::vector<const CThumbnail*>& cells,
                                           const std::vector<std::string>& names) const {
    const int width = Width();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * m_nCellHeight * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        std::copy(kBackground, kBackground + 3, &rgb[i]);
    // Extra cells are ignored, and a short last row leaves the rest as background. The pointers
    // must not be null.
    for (size_t c = 0; c < cells.size() && c < static_cast<size_t>(m_nColumns); ++c) {
        const int left = static_cast<int>(c) * m_nCellWidth + kMargin;
        const CThumbnail& t = *cells[c];
        if (t.Ok()) {
            // Centres the picture: 128 x 64 in a 128 square starts 32 rows below the square's top.
            const int x0 = left + (m_nPx - t.width) / 2, y0 = kMargin + (m_nPx - t.height) / 2;
            for (int y = 0; y < t.height; ++y)
                std::copy_n(&t.rgb[static_cast<size_t>(y) * t.width * 3], static_cast<size_t>(t.width) * 3,
                            &rgb[(static_cast<size_t>(y0 + y) * width + x0) * 3]);
        } else {
            // A square with its diagonals: this file is in the walk but did not open.
            for (int k = 0; k < m_nPx; ++k) {
                // As k runs along the side, these points trace the top, bottom, left and right
                // edges and both diagonals.
                const int points[6][2] = {{k, 0},         {k, m_nPx - 1}, {0, k},
                                          {m_nPx - 1, k}, {k, k},         {k, m_nPx - 1 - k}};
                for (const auto& p : points)
                    std::copy(kFailed, kFailed + 3,
                              &rgb[(static_cast<size_t>(kMargin + p[1]) * width + left + p[0]) * 3]);
            }
        }
        // The name is fitted to the square's width before centring, so textX is computed from the
        // text actually drawn.
        const std::string name = FitFontText(c < names.size() ? names[c] : std::string(), m_nPx, m_nScale);
        const int textX = left + (m_nPx - FontTextWidth(name, m_nScale)) / 2;
        DrawFontText(rgb.data(), width, m_nCellHeight, textX, kMargin + m_nPx + kMargin / 2, name, m_nScale,
                     kInk);
    }
    return rgb;
}
