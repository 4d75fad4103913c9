// Display mapping: the colour table (and for 16-bit images the pixels) from the palette in use, the
// brightness/contrast transfer table and the negative flag; the Load and Reset Palette commands.
#include "document/KeldanDoc.h"
#include "platform/Dib.h"
#include "platform/Strings.h"

#include <algorithm>
#include <memory>

namespace {

// Colour-table entry j becomes an exact copy of palette entry p (the reserved byte is left as it is).
// A palette carried over from an image of fewer colours is spread over the colour indexes, so no
// entry is read from outside it.
void SetColour(RGBQUAD* colours, int j, const CPalette& palette, int p, int nColors) {
    const int count = palette.GetEntryCount();
    if (count <= 0)
        return;
    if (count < nColors)
        p = p * count / nColors;
    if (p >= count)
        p = count - 1;
    const PaletteEntry& e = palette.GetEntry(p);
    colours[j].rgbBlue = e.peBlue;
    colours[j].rgbGreen = e.peGreen;
    colours[j].rgbRed = e.peRed;
}

constexpr uint32_t kSampleValues = 0x10000;

// The display value of one 16-bit sample: clamped to the black and white points, then lut[0] plus
// the sample's distance above the black point times the scale, the product in double precision.
uint8_t MapSample16(uint32_t v, uint8_t lut0, uint32_t lo, uint32_t hi, float scale) {
    if (v > hi)
        v = hi;
    if (v < lo)
        v = lo;
    // With a span of 0 every sample stands at the black point: the product is 0, never 0 times an
    // infinite scale. The sum is truncated, then keeps its low 8 bits.
    const double product = v == lo ? 0.0 : static_cast<double>(v - lo) * static_cast<double>(scale);
    return static_cast<uint8_t>(static_cast<int>(lut0 + product));
}

// The header's used-colour count, when it is one the colour table can have.
int ColourCount(const BITMAPINFOHEADER* lpbi) {
    const uint32_t n = lpbi->biClrUsed;
    return n >= 1 && n <= 256 ? static_cast<int>(n) : 0;
}

} // namespace

void CKeldanDoc::ApplyTransfer(const uint8_t* lut, bool bNegative) {
    if (!m_lpbi || !lut)
        return;
    const int n = ColourCount(m_lpbi);
    if (n == 0)
        return;
    RGBQUAD* colours = DIBColors(m_lpbi);
    const CPDSLabel* label = GetLabel();
    // A curve comes only from the dialog: the table it hands out says whether it is one.
    const IBCDialog* dialog = AfxGetBCDialog();
    const bool bCurve = dialog && lut == dialog->GetTransferTable().data() && dialog->IsCurveTable();
    std::copy(lut, lut + 256, m_appliedTable.begin());
    m_bAppliedNegative = bNegative;
    m_bAppliedCurve = bCurve;

    if (!label || label->GetSampleBits() != 16) {
        if (!m_pPalette)
            return;
        const int s = 256 / n;
        for (int j = 0; j < n; ++j) {
            int v = lut[j * s];
            if (bNegative)
                v = 255 - v;
            SetColour(colours, j, *m_pPalette, v / s, n);
        }
        return;
    }

    AfxSetStatusText(AfxLoadString(IDS_MAPPING_16BIT));
    {
        CWaitCursor wait;
        const int w = label->GetLineSamples();
        const int h = label->GetLines();
        // Line bytes of a wide 16-bit image pass 32767; the stored field keeps the low 16 bits.
        const int b = static_cast<uint16_t>(label->GetLineBytes());
        const int r = (w + 3) & ~3;

        // Black point: the last index of the leading run of zeros. White point: the highest index below
        // the trailing run of 255s.
        int black = 1;
        while (lut[black] == 0 && black < 255)
            ++black;
        int white = 254;
        while (lut[white] == 255 && white > black)
            --white;
        --black;

        const int diff = static_cast<int>(lut[255]) - static_cast<int>(lut[0]);
        const int span = ((white - black) & 0xFF) * 256;
        const float scale = static_cast<float>(diff) / static_cast<float>(span);
        const uint32_t lo = static_cast<uint32_t>(black) * 256;
        const uint32_t hi = static_cast<uint32_t>(white) * 256;

        if (m_pSamples16 && w > 0 && h > 0) {
            // One display value per possible sample, each by the formula; the pixels then only look
            // their samples up, so a drag over the sliders keeps up even on large images.
            auto table = std::make_unique_for_overwrite<uint8_t[]>(kSampleValues);
            // Under a curve a sample shows its high byte's table entry; the line keeps its own rule.
            for (uint32_t v = 0; v < kSampleValues; ++v)
                table[v] = bCurve ? lut[v >> 8] : MapSample16(v, lut[0], lo, hi, scale);

            const size_t samples = m_hSamples16.Size() / 2;
            uint8_t* pixels = DIBPixels(m_lpbi);
            const size_t pixelBytes =
                m_hDIB.Size() - static_cast<size_t>(pixels - reinterpret_cast<uint8_t*>(m_lpbi));
            const size_t skip = b / 2 < r ? static_cast<size_t>(r - b / 2) : 0;
            size_t in = 0, out = 0;
            for (int line = 0; line < h; ++line) {
                // Never past either buffer, whatever the label says.
                if (in + static_cast<size_t>(w) > samples || out + static_cast<size_t>(w) > pixelBytes)
                    break;
                const uint8_t* sample = m_pSamples16 + 2 * in;
                uint8_t* pixel = pixels + out;
                for (int x = 0; x < w; ++x, sample += 2)
                    pixel[x] =
                        table[static_cast<uint32_t>(sample[0]) | static_cast<uint32_t>(sample[1]) << 8];
                in += static_cast<size_t>(w);
                out += static_cast<size_t>(w) + skip;
            }
        }

        if (m_pPalette)
            for (int j = 0; j < 256 && j < n; ++j)
                SetColour(colours, j, *m_pPalette, bNegative ? 255 - j : j, n);
    }
    AfxSetStatusText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
}

void CKeldanDoc::ApplyDialog(IBCDialog* pDialog) {
    if (!pDialog)
        return;
    ApplyTransfer(pDialog->GetTransferTable().data(), pDialog->GetNegative());
    UpdateAllViews(0);
}

// Load and Reset share the rest: the colour table from the new palette, the dialog's table on top of
// it, the redraw and the realisation request.
namespace {

void ShowPalette(CKeldanDoc& doc, BITMAPINFOHEADER* lpbi, const CPalette& palette) {
    const int n = ColourCount(lpbi);
    RGBQUAD* colours = DIBColors(lpbi);
    for (int j = 0; j < n; ++j)
        SetColour(colours, j, palette, j, n);

    IMainFrame* frame = AfxGetMainFrame();
    if (IBCDialog* dialog = AfxGetBCDialog()) {
        // A 16-bit image's pixels already carry the table: without the negative flag the plain palette
        // is the right colour table.
        const CPDSLabel* label = doc.GetLabel();
        const bool b16 = label && label->GetSampleBits() == 16;
        if (!b16 || dialog->GetNegative())
            doc.ApplyTransfer(dialog->GetTransferTable().data(), dialog->GetNegative());
    }
    doc.UpdateAllViews(0);
    if (frame)
        frame->PostRealizeToActiveView();
}

} // namespace

void CKeldanDoc::OnLoadPalette() {
    if (!m_lpbi)
        return;
    IApplication* app = AfxGetApp();
    const CPalette* palette = app ? app->LoadPaletteFile(static_cast<int>(m_lpbi->biClrUsed)) : nullptr;
    if (!palette)
        return;
    m_pPalette = palette;
    ShowPalette(*this, m_lpbi, *palette);
    m_bPaletteLoaded = true;
}

void CKeldanDoc::OnResetPalette() {
    if (!m_lpbi)
        return;
    m_pPalette = DefaultPaletteFor(m_lpbi);
    m_bPaletteLoaded = false;
    if (m_pPalette)
        ShowPalette(*this, m_lpbi, *m_pPalette);
}
