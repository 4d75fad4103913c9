// keldan-cli export FILE OUT [options]: opens FILE as the viewer does with a fresh profile (auto-bright
// on, the brightness/contrast dialog taking the document), changes the display as the options say
// through the same palette readers and the same dialog logic, and writes the image as displayed: a
// .bmp exactly as Save As writes it, a .png with the same pixels and colours.
#include "app/cli/CliData.h"
#include "app/cli/CliServices.h"
#include "app/cli/Commands.h"
#include "brightness/HeadlessBCDialog.h"
#include "document/Dib.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "files/Path.h"
#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <spng.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <strings.h>

namespace {

int Usage() {
    std::fputs("usage: keldan-cli export FILE OUT.bmp|OUT.png [--auto|--no-auto] [--palette PALFILE]\n"
               "                         [--ends LOW HIGH] [--brightness B] [--contrast C] [--negative]\n"
               "                         [--stretch minmax|percent[:A,B]|equalize|log|sqrt] [--band N]\n",
               stderr);
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "keldan-cli: %s\n", text.c_str());
    return 1;
}

struct CExportOptions {
    std::string in, out;
    bool bAuto = true;
    std::string palette;
    std::optional<std::pair<std::string, std::string>> ends;
    std::optional<std::string> brightness, contrast;
    bool bNegative = false;
    std::optional<CStretch> stretch;
    std::optional<long long> band;
};

// 0 when the command line is complete, else the exit code of the usage error.
int ParseOptions(int argc, char** argv, CExportOptions& o) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& to) {
            if (i + 1 >= argc)
                return false;
            to = argv[++i];
            return true;
        };
        if (arg == "--auto" || arg == "--no-auto") {
            o.bAuto = arg == "--auto";
        } else if (arg == "--negative") {
            o.bNegative = true;
        } else if (arg == "--palette") {
            if (!value(o.palette))
                return Usage();
        } else if (arg == "--ends") {
            std::string low, high;
            if (!value(low) || !value(high))
                return Usage();
            o.ends.emplace(low, high);
        } else if (arg == "--brightness" || arg == "--contrast") {
            std::string text;
            if (!value(text))
                return Usage();
            (arg == "--brightness" ? o.brightness : o.contrast) = text;
        } else if (arg == "--stretch") {
            std::string text, error;
            CStretch s;
            if (!value(text))
                return Usage();
            if (!ParseStretch(text, s, error)) {
                std::fprintf(stderr, "keldan-cli: --stretch: %s\n", error.c_str());
                return Usage();
            }
            o.stretch = s;
        } else if (arg == "--band") {
            std::string text;
            if (!value(text) || !(o.band = ParseBandOption(text.c_str())))
                return Usage();
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", arg.c_str());
            return Usage();
        } else if (o.in.empty()) {
            o.in = arg;
        } else if (o.out.empty()) {
            o.out = arg;
        } else {
            return Usage();
        }
    }
    return o.in.empty() || o.out.empty() ? Usage() : 0;
}

bool ParseEnd(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

bool HasExtension(const std::string& path, const char* ext) {
    return strcasecmp(PathExtension(path).c_str(), ext) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

struct SpngCtx {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    ~SpngCtx() { spng_ctx_free(ctx); }
};

// Indexed colour at the buffer's own depth, the colour table as PLTE, rows top first. The file is made
// only once the image is encoded, and removed again when writing it fails.
bool WritePng(const CKeldanDoc& doc, const std::string& out) {
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const int bits = lpbi->biBitCount;
    const uint32_t colours = DIBNumColors(lpbi);
    if ((bits != 1 && bits != 4 && bits != 8) || colours == 0 || colours > (1u << bits) ||
        lpbi->biWidth <= 0 || lpbi->biHeight <= 0) {
        Fail("the display buffer cannot be written as PNG");
        return false;
    }
    if (IsSameFile(out, doc.GetPathName())) {
        // Never over the image file itself, as Save As refuses it.
        AfxMessageBox(AfxLoadString(AFX_IDP_INVALID_FILENAME), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const uint32_t width = static_cast<uint32_t>(lpbi->biWidth);
    const uint32_t height = static_cast<uint32_t>(lpbi->biHeight);
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;

    SpngCtx png;
    if (!png.ctx) {
        Fail("out of memory");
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
        Fail(std::string("PNG encoding failed: ") + spng_strerror(rc));
        return false;
    }
    size_t size = 0;
    int err = 0;
    std::unique_ptr<void, decltype(&std::free)> data(spng_get_png_buffer(png.ctx, &size, &err), &std::free);
    if (!data) {
        Fail(std::string("PNG encoding failed: ") + spng_strerror(err));
        return false;
    }
    // Failures are told as Save As tells them.
    CFile file;
    CFileException fe;
    if (!file.Open(out, CFile::modeCreate | CFile::modeWrite, &fe)) {
        AfxReportSaveLoadException(out, &fe, true, AFX_IDP_INVALID_FILENAME);
        return false;
    }
    try {
        file.Write(data.get(), static_cast<uint32_t>(size));
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        std::error_code ec;
        if (std::filesystem::is_regular_file(out, ec))
            std::filesystem::remove(out, ec);
        AfxReportSaveLoadException(out, &e, true, AFX_IDP_FAILED_TO_SAVE_DOC);
        return false;
    }
    return true;
}

} // namespace

int CmdExport(int argc, char** argv) {
    CExportOptions o;
    if (int rc = ParseOptions(argc, argv, o))
        return rc;
    const bool bPng = HasExtension(o.out, "png");
    if (!bPng && !HasExtension(o.out, "bmp"))
        return Fail("the output name must end in .png or .bmp: " + o.out);
    int low = 0, high = 0;
    if (o.ends && (!ParseEnd(o.ends->first, low) || !ParseEnd(o.ends->second, high) || low < 0 ||
                   low > high || high > 255))
        return Fail("--ends needs two whole numbers 0 <= LOW <= HIGH <= 255");

    // The viewer's open: the dialog takes the new document and, with auto-bright on, stretches it.
    CCliServices services;
    CHeadlessBCDialog dialog;
    services.m_frame.m_pBCDialog = &dialog;
    services.m_frame.m_bAutoBright = o.bAuto;
    std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(o.in).docClass);
    if (!doc->OnOpenDocument(o.in) || !doc->GetDIB()) {
        if (services.m_ui.m_messages.empty())
            return Fail("cannot open " + o.in);
        return 1;
    }
    if (o.band && !ApplyBandOption(*doc, *o.band))
        return Usage();

    if (!o.palette.empty()) {
        services.m_app.m_strPaletteFile = o.palette;
        doc->OnLoadPalette();
        if (!doc->IsPaletteLoaded())
            return 1; // the reader has said why
    }
    if (o.ends)
        dialog.SetEnds(low, high);
    // Typed into the fields one after the other, each checked as the dialog checks it.
    if (o.brightness && !dialog.TypeField(IDC_BRIGHTNESS, *o.brightness))
        return 1;
    if (o.contrast && !dialog.TypeField(IDC_CONTRAST, *o.contrast))
        return 1;
    if (o.stretch && !dialog.ChooseStretch(*o.stretch))
        return Fail("--stretch: the image has no counted pixel to stretch over");
    if (o.bNegative)
        dialog.ClickNegative();

    if (bPng)
        return WritePng(*doc, o.out) ? 0 : 1;
    return doc->OnSaveDocument(o.out) ? 0 : 1;
}
