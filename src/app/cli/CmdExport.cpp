// keldan-cli export: opens an image through the document open sequence and writes its display buffer
// as displayed (palette and negative applied) as a bitmap or an indexed-colour PNG.
#include "app/cli/CliServices.h"
#include "app/cli/Commands.h"
#include "display/PaletteFiles.h"
#include "document/Dib.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "shell/Path.h"

#include <spng.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <strings.h>

namespace {

// The application as the export sees it: the grey palettes of the console services, and the one
// palette file named on the command line as the answer to Load Palette.
class CExportApp : public IApplication {
public:
    explicit CExportApp(CPaletteStore& store) : m_store(store) {}
    const CPalette* GetGreyPalette(int nColors) override { return m_store.GetGreyPalette(nColors); }
    const CPalette* LoadPaletteFile(int) override { return m_pPalette.get(); }

    CPaletteStore& m_store;
    std::unique_ptr<CPalette> m_pPalette;
};

int Fail(const std::string& text) {
    std::fprintf(stderr, "keldan-cli: %s\n", text.c_str());
    return 1;
}

struct SpngCtx {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    ~SpngCtx() { spng_ctx_free(ctx); }
};

// Indexed colour at the buffer's own depth, the colour table as PLTE, rows top first.
bool WritePng(const BITMAPINFOHEADER* lpbi, const std::string& out, std::string& error) {
    const int bits = lpbi->biBitCount;
    const uint32_t colours = DIBNumColors(lpbi);
    if ((bits != 1 && bits != 4 && bits != 8) || colours == 0 || colours > (1u << bits) ||
        lpbi->biWidth <= 0 || lpbi->biHeight <= 0) {
        error = "the display buffer cannot be written as PNG";
        return false;
    }
    const uint32_t width = static_cast<uint32_t>(lpbi->biWidth);
    const uint32_t height = static_cast<uint32_t>(lpbi->biHeight);
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;

    SpngCtx png;
    if (!png.ctx) {
        error = "out of memory";
        return false;
    }
    spng_set_option(png.ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = static_cast<uint8_t>(bits);
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte plte{};
    plte.n_entries = colours;
    const RGBQUAD* table = DIBColors(lpbi);
    for (uint32_t i = 0; i < colours; ++i)
        plte.entries[i] = spng_plte_entry{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 255};

    int rc = spng_set_ihdr(png.ctx, &ihdr);
    if (!rc)
        rc = spng_set_plte(png.ctx, &plte);
    if (!rc)
        rc = spng_encode_image(png.ctx, nullptr, 0, SPNG_FMT_PNG,
                               SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    const uint8_t* pixels = DIBPixels(lpbi);
    // The buffer's rows run bottom-up: its last row is the top of the picture.
    for (uint32_t y = 0; !rc && y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(height - 1 - y) * stride;
        rc = spng_encode_row(png.ctx, row, rowBytes);
        if (rc == SPNG_EOI && y + 1 == height)
            rc = 0;
    }
    if (rc) {
        error = std::string("PNG encoding failed: ") + spng_strerror(rc);
        return false;
    }
    size_t size = 0;
    int err = 0;
    std::unique_ptr<void, decltype(&std::free)> data(spng_get_png_buffer(png.ctx, &size, &err), &std::free);
    if (!data) {
        error = std::string("PNG encoding failed: ") + spng_strerror(err);
        return false;
    }
    CFile file;
    CFileException fe;
    if (!file.Open(out, CFile::modeCreate | CFile::modeWrite, &fe)) {
        error = "cannot create " + out + ": " + std::strerror(fe.m_lOsError);
        return false;
    }
    try {
        file.Write(data.get(), static_cast<uint32_t>(size));
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        std::error_code ec;
        std::filesystem::remove(out, ec);
        error = "cannot write " + out + ": " + std::strerror(e.m_lOsError);
        return false;
    }
    return true;
}

bool HasExtension(const std::string& path, const char* ext) {
    return strcasecmp(PathExtension(path).c_str(), ext) == 0;
}

} // namespace

int CmdExport(int argc, char** argv) {
    std::string in, out, palettePath;
    bool bNegative = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--negative") {
            bNegative = true;
        } else if (arg == "--palette" && i + 1 < argc) {
            palettePath = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg.size() > 1) {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", arg.c_str());
            return 2;
        } else if (in.empty()) {
            in = arg;
        } else if (out.empty()) {
            out = arg;
        } else {
            std::fputs("keldan-cli: too many arguments\n", stderr);
            return 2;
        }
    }
    if (in.empty() || out.empty()) {
        std::fputs("usage: keldan-cli export FILE OUT.png|OUT.bmp [--palette PALFILE] [--negative]\n",
                   stderr);
        return 2;
    }
    const bool bPng = HasExtension(out, "png");
    if (!bPng && !HasExtension(out, "bmp"))
        return Fail("the output name must end in .png or .bmp: " + out);

    CCliServices services;
    CExportApp app(services.m_app.m_store);
    AfxServices().pApp = &app;

    std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(in).docClass);
    const int before = services.m_ui.m_nMessages;
    if (!doc->OnOpenDocument(in) || !doc->GetDIB()) {
        if (services.m_ui.m_nMessages == before)
            return Fail("cannot open " + in);
        return 1;
    }

    if (!palettePath.empty()) {
        const int nColors = static_cast<int>(doc->GetDIB()->biClrUsed);
        app.m_pPalette = HasExtension(palettePath, "pal") ? ReadImdispPalette(palettePath, nColors)
                                                          : ReadFractintPalette(palettePath, nColors);
        if (!app.m_pPalette)
            return 1; // the reader has said why
        doc->OnLoadPalette();
    }
    if (bNegative) {
        TransferTable identity;
        for (int i = 0; i < 256; ++i)
            identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        doc->ApplyTransfer(identity.data(), true);
    }

    if (bPng) {
        std::string error;
        if (!WritePng(doc->GetDIB(), out, error))
            return Fail(error);
        return 0;
    }
    return doc->OnSaveDocument(out) ? 0 : 1;
}
