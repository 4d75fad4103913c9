/*
 * Encodes pictures as PNG through libspng, a row at a time. EncodePng turns a packed display
 * buffer and its colour table into an indexed picture, while EncodePngRgb takes ready RGB rows
 * from its caller; both fill in a header and hand a row source to Encode. A failure can come after
 * part of the file is written, and what becomes of that part is left to the caller.
 */
#include "display/PngWriter.h"

#include <spng.h>

namespace {
// Frees the encoder on every way out of Encode, the early returns included.
struct SpngCtx {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    ~SpngCtx() { spng_ctx_free(ctx); }
};

// The one encoding sequence of both writers: header, palette when there is one, the measured
// compression settings, then the rows top first as row(y) gives them (none: the picture failed).
std::string Encode(std::FILE* out, const spng_ihdr& ihdr, const spng_plte* plte, size_t rowBytes,
                   const std::function<const uint8_t*(uint32_t y)>& row, const CPngOptions& options) {
    SpngCtx png;
    if (!png.ctx)
        return "out of memory";
    spng_ihdr header = ihdr;
    int rc = spng_set_png_file(png.ctx, out);
    if (!rc)
        rc = spng_set_option(png.ctx, SPNG_IMG_COMPRESSION_LEVEL, options.level);
    if (!rc)
        rc = spng_set_option(png.ctx, SPNG_FILTER_CHOICE, options.filters);
    if (!rc)
        rc = spng_set_option(png.ctx, SPNG_IMG_COMPRESSION_STRATEGY, options.strategy);
    if (!rc)
        rc = spng_set_ihdr(png.ctx, &header);
    if (!rc && plte) {
        spng_plte palette = *plte;
        rc = spng_set_plte(png.ctx, &palette);
    }
    // With no image given, the progressive flag only starts the encoding. The rows follow one by
    // one below, and the finalize flag has the file ended after the last of them.
    if (!rc)
        rc = spng_encode_image(png.ctx, nullptr, 0, SPNG_FMT_PNG,
                               SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    for (uint32_t y = 0; !rc && y < ihdr.height; ++y) {
        const uint8_t* pixels = row(y);
        if (!pixels)
            return "the picture could not be made";
        rc = spng_encode_row(png.ctx, pixels, rowBytes);
        // The library reports the end of the image with the last row, which is success there; the
        // same code on an earlier row stays an error and ends the loop.
        if (rc == SPNG_EOI && y + 1 == ihdr.height)
            rc = 0;
    }
    if (rc)
        return std::string("PNG encoding failed: ") + spng_strerror(rc);
    return {};
}
} // namespace

std::string EncodePng(const BITMAPINFOHEADER* lpbi, std::FILE* out, const CPngOptions& options) {
    // A null header gives 0 bits and is refused below before anything is read through it.
    const int bits = lpbi ? lpbi->biBitCount : 0;
    const uint32_t colours = lpbi ? DIBNumColors(lpbi) : 0;
    if ((bits != 1 && bits != 4 && bits != 8) || colours == 0 || colours > (1u << bits) ||
        lpbi->biWidth <= 0 || lpbi->biHeight <= 0)
        return "the display buffer cannot be written as PNG";
    const uint32_t width = static_cast<uint32_t>(lpbi->biWidth);
    const uint32_t height = static_cast<uint32_t>(lpbi->biHeight);
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    // The bytes a row's pixels fill, without padding: 13 pixels of 4 bits are 52 bits, (52 + 7) /
    // 8 = 7 bytes. The stride serves to step from row to row.
    const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;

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

    const uint8_t* pixels = DIBPixels(lpbi);
    // The buffer's rows run bottom-up: its last row is the top of the picture.
    return Encode(
        out, ihdr, &plte, rowBytes,
        [&](uint32_t y) { return pixels + static_cast<size_t>(height - 1 - y) * stride; }, options);
}

std::string EncodePngRgb(std::FILE* out, uint32_t width, uint32_t height,
                         const std::function<const uint8_t*(uint32_t y)>& row, const CPngOptions& options) {
    if (width == 0 || height == 0)
        return "an empty picture cannot be written as PNG";
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    return Encode(out, ihdr, nullptr, static_cast<size_t>(width) * 3, row, options);
}
