/*
 * Builds a 24-bit colour picture from up to three grey exports and writes it as BMP or PNG.
 * ParseColourOption collects the choices; ExportColour then calls ExportGreyPicture for each
 * channel that is not black and holds all the level arrays in memory. Writing starts once the
 * sizes agree and the output is known to be none of the files read. Both writers pull rows through
 * one callback, which applies the channel shifts and reuses a single row buffer.
 */
#include "app/cli/ExportColour.h"

#include "app/cli/CliOutput.h"
#include "display/PngWriter.h"
#include "document/KeldanDoc.h"
#include "files/FileHelpers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The number must fill the whole range: "12x", an empty text and a value too large for T all fail.
// A minus sign passes, so callers check the range.
template <typename T> bool ParseWhole(const char* first, const char* last, T& value) {
    auto [p, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && p == last && p != first;
}

// "A,B" or "A,B,C": n whole numbers separated by commas.
template <typename T, size_t N> bool ParseList(const char* text, std::array<T, N>& values) {
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (size_t k = 0; k < N; ++k) {
        // The last piece runs to the end of the text: for N = 3, "1,2,3,4" leaves "3,4" as the
        // last number, which ParseWhole refuses. "1,2" fails at k = 1, where a comma is still due.
        const char* comma = k + 1 < N ? std::find(p, end, ',') : end;
        if (comma == end && k + 1 < N)
            return false;
        if (!ParseWhole(p, comma, values[k]))
            return false;
        p = comma + 1;
    }
    return true;
}

int Channel(char c) {
    return c == 'r' ? 0 : c == 'g' ? 1 : c == 'b' ? 2 : -1;
}

// Low byte first on any machine: 54 in 4 bytes becomes 36 00 00 00 in hexadecimal.
void PutLE(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
        b.push_back(uint8_t(v >> (8 * k)));
}

// A 24-bit Windows bitmap: the 14-byte file header, a 40-byte header, rows bottom first, each padded
// to 4 bytes, blue, green, red.
bool WriteBmp24(std::FILE* fp, uint32_t width, uint32_t height,
                const std::function<const uint8_t*(uint32_t y)>& row) {
    // A width of 5 needs 15 bytes of pixels, padded to (15 + 3) / 4 * 4 = 16. The total is taken
    // in 64 bits so that the check below sees the true size, not a wrapped one.
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    const uint64_t size = 54 + uint64_t(stride) * height;
    if (size > 0xFFFFFFFFu) {
        CliTell("the picture is too large for a bitmap file");
        errno = ECANCELED;
        return false;
    }
    std::vector<uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    PutLE(head, uint32_t(size), 4);
    PutLE(head, 0, 4);
    PutLE(head, 54, 4);
    PutLE(head, 40, 4);
    PutLE(head, width, 4);
    PutLE(head, height, 4);
    PutLE(head, 1, 2);
    PutLE(head, 24, 2);
    PutLE(head, 0, 4); // BI_RGB
    // This 32-bit product cannot wrap: it is 54 less than the size checked above.
    PutLE(head, stride * height, 4);
    PutLE(head, 2835, 4); // 72 dpi
    PutLE(head, 2835, 4);
    PutLE(head, 0, 4);
    PutLE(head, 0, 4);
    if (std::fwrite(head.data(), 1, head.size(), fp) != head.size())
        return false;
    // The padding bytes keep this zero, since the loop below sets just the first 3 * width bytes.
    std::vector<uint8_t> bgr(stride, 0);
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* rgb = row(y);
        for (uint32_t x = 0; x < width; ++x) {
            bgr[3 * x] = rgb[3 * x + 2];
            bgr[3 * x + 1] = rgb[3 * x + 1];
            bgr[3 * x + 2] = rgb[3 * x];
        }
        if (std::fwrite(bgr.data(), 1, stride, fp) != stride)
            return false;
    }
    return true;
}

std::string Size(const CGreyPicture& p) {
    return std::to_string(p.width) + " x " + std::to_string(p.height);
}

} // namespace

int ParseColourOption(int argc, char** argv, int& i, CColourOptions& c) {
    const std::string arg = argv[i];
    auto missing = [&](int n, const char* what) {
        if (i + n < argc)
            return false;
        std::fprintf(stderr, "keldan-cli: %s needs %s\n", arg.c_str(), what);
        return true;
    };
    // Eight characters fit "--ends-r" and nine fit "--shift-r"; the last letter picks the channel,
    // and -1 keeps both branches below from matching.
    const int channel = arg.size() == 8 || arg.size() == 9 ? Channel(arg.back()) : -1;
    if (arg == "--rgb") {
        if (missing(1, "R,G,B"))
            return -1;
        // "4,0,2" takes red from band 4, leaves green black and takes blue from band 2. Three
        // zeros are refused because ExportColour needs at least one picture to know the size.
        if (!ParseList(argv[++i], c.bands) || c.bands[0] < 0 || c.bands[1] < 0 || c.bands[2] < 0 ||
            c.bands == std::array<long long, 3>{}) {
            std::fprintf(stderr,
                         "keldan-cli: --rgb needs three band numbers R,G,B (from 1; 0 for a black channel, "
                         "not all three): %s\n",
                         argv[i]);
            return -1;
        }
        c.bBands = true;
    } else if (arg == "--rgb-files") {
        if (missing(3, "three files R G B"))
            return -1;
        c.files.assign(argv + i + 1, argv + i + 4);
        i += 3;
    } else if (channel >= 0 && arg.compare(0, 7, "--ends-") == 0 && arg.size() == 8) {
        if (missing(2, "two values"))
            return -1;
        int low = 0, high = 0;
        const char* a = argv[i + 1];
        const char* b = argv[i + 2];
        if (!ParseWhole(a, a + std::strlen(a), low) || !ParseWhole(b, b + std::strlen(b), high) || low < 0 ||
            low > high || high > 255) {
            std::fprintf(stderr, "keldan-cli: %s needs two whole numbers 0 <= LOW <= HIGH <= 255\n",
                         arg.c_str());
            return -1;
        }
        i += 2;
        c.ends[channel].emplace(low, high);
        // Recorded apart from the values, because a given shift of 0,0 looks the same as the
        // default.
        c.bChannelOption = true;
    } else if (channel >= 0 && arg.compare(0, 8, "--shift-") == 0 && arg.size() == 9) {
        if (missing(1, "DX,DY"))
            return -1;
        std::array<int, 2> d{};
        if (!ParseList(argv[++i], d)) {
            std::fprintf(stderr, "keldan-cli: %s needs two whole numbers DX,DY: %s\n", arg.c_str(), argv[i]);
            return -1;
        }
        c.shifts[channel] = {d[0], d[1]};
        c.bChannelOption = true;
    } else {
        return 0;
    }
    return 1;
}

// Expects three files or at least one non-zero band, otherwise shape stays -1 and there is no
// picture to index. Files win over bands when both are set; a --band in the options then applies
// to each file.
int ExportColour(const std::string& in, const std::string& out, bool bBmp, const CDisplayOptions& options,
                 const CColourOptions& colour) {
    std::array<CGreyPicture, 3> pictures;
    int shape = -1; // a channel that was read: the picture's size
    for (int ch = 0; ch < 3; ++ch) {
        CDisplayOptions o = options;
        std::string file = in;
        if (!colour.files.empty()) {
            file = colour.files[ch];
        } else if (colour.bands[ch] == 0) {
            continue; // black
        } else {
            o.band = colour.bands[ch];
        }
        if (colour.ends[ch])
            o.ends = colour.ends[ch];
        const CExportOutcome outcome = ExportGreyPicture(file, o, "keldan-cli", pictures[ch]);
        if (!outcome.bOk)
            return outcome.bCancelled ? 130 : outcome.bNoSuchBand || outcome.bRegionOutside ? 2 : 1;
        // With bands 0,3,5 the red channel is skipped, green sets shape to 1 and blue is compared
        // with green.
        if (shape >= 0 &&
            (pictures[ch].width != pictures[shape].width || pictures[ch].height != pictures[shape].height)) {
            CliTell("--rgb-files: the three pictures must have the same size: " + colour.files[shape] +
                    " is " + Size(pictures[shape]) + ", " + file + " is " + Size(pictures[ch]) +
                    " (width x height)");
            return 2;
        }
        shape = shape < 0 ? ch : shape;
    }
    // Checked for all the files read, not just those named, and before the output is opened, so a
    // source is not overwritten.
    for (const CGreyPicture& p : pictures)
        for (const std::string& f : p.filesRead)
            if (IsSameFile(out, f)) {
                CliTell(CKeldanDoc::OutputIsInputMessage(out, f));
                return 1;
            }
    const uint32_t width = pictures[shape].width, height = pictures[shape].height;
    std::vector<uint8_t> rgb(size_t(width) * 3);
    // Row y: each channel's pixel (x - dx, y - dy), black where that lies outside its picture.
    auto row = [&](uint32_t y) -> const uint8_t* {
        // Clears what the previous call left, which would otherwise show through in black channels
        // and shifted-out pixels.
        std::fill(rgb.begin(), rgb.end(), 0);
        for (int ch = 0; ch < 3; ++ch) {
            const CGreyPicture& p = pictures[ch];
            // Signed 64-bit, so that a position before the edge is negative instead of wrapping.
            // With a shift of 2 to the right, x = 5 takes source pixel 3, while x = 0 and 1 stay
            // black.
            const long long sy = (long long)y - colour.shifts[ch].second;
            if (p.levels.empty() || sy < 0 || sy >= (long long)height)
                continue;
            const uint8_t* src = p.levels.data() + size_t(sy) * width;
            for (uint32_t x = 0; x < width; ++x) {
                const long long sx = (long long)x - colour.shifts[ch].first;
                if (sx >= 0 && sx < (long long)width)
                    rgb[3 * size_t(x) + ch] = src[sx];
            }
        }
        return rgb.data();
    };
    const bool bWritten = WriteOutputFile(out, [&](std::FILE* fp) {
        if (bBmp)
            return WriteBmp24(fp, width, height, row);
        const std::string error = EncodePngRgb(fp, width, height, row);
        // An encoder error without a stream error is told here, as the stream has nothing to
        // report; with a stream error errno is left as it stands.
        if (!error.empty() && !std::ferror(fp)) {
            CliTell(out + ": " + error);
            errno = ECANCELED;
            return false;
        }
        return error.empty();
    });
    return bWritten ? 0 : 1;
}
