/*
 * Recognises FITS files by their first card, turns a chosen image HDU into a RasterLayout and
 * serves its values by region, all through CFITSIO. The layout is the only link between the two
 * halves: reading it opens and closes the file, and the source opens the file again from the
 * layout's path, HDU number, sample type and codec. The type rule must be the same on both sides,
 * since it decides whether CFITSIO or the layout's factor and offset account for BSCALE and BZERO.
 * Plain images are read in this process under a mutex, tile-compressed ones in a child process.
 * Failures end in a CRasterError.
 */
#include "formats/fits/FitsFormat.h"

#include "formats/fits/FitsHeaderCheck.h"

#include "raster/Raster.h"
#include "raster/RasterSource.h"

#include <fitsio.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user's message for a CFITSIO status.
std::string FitsMessage(int status) {
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    return text;
}

// An open FITS file, closed on every way out. Opened as a disk file: brackets and other characters in
// the name are never read as CFITSIO's extended file name syntax.
class CFitsFile {
public:
    explicit CFitsFile(const std::string& path) {
        // The header check comes before CFITSIO sees the file; a text it returns becomes the error
        // as it stands, and the open is not tried.
        if (const std::string problem = CheckFitsHeaders(path); !problem.empty())
            throw CRasterError(problem);
        int status = 0;
        if (fits_open_diskfile(&m_f, path.c_str(), READONLY, &status)) {
            m_f = nullptr;
            throw CRasterError("CFITSIO cannot read " + path + ": " + FitsMessage(status));
        }
    }
    ~CFitsFile() {
        int status = 0;
        if (m_f)
            fits_close_file(m_f, &status);
    }
    // A copy would hold the same fitsfile pointer, and the two destructors would close it twice.
    CFitsFile(const CFitsFile&) = delete;
    CFitsFile& operator=(const CFitsFile&) = delete;
    fitsfile* Get() const { return m_f; }

private:
    fitsfile* m_f = nullptr;
};

// Turns a nonzero CFITSIO status into an exception. CFITSIO calls do nothing once their status is
// set, so several calls can share one status and a single Check after them reports the first
// failure.
void Check(int status, const std::string& what) {
    if (status)
        throw CRasterError(what + ": " + FitsMessage(status));
}

// One image HDU as ImageHdus found it. The axes stand in FITS order, fastest first: samples,
// lines, bands. An axis the image lacks stays 1, so a two-axis image counts as one band.
struct ImageHdu {
    int m_nHdu = 0; // 1-based
    int m_nAxes = 0;
    long long m_axes[3] = {1, 1, 1};
    std::string m_strName;
    bool m_bPrimary = false;
};

// Every HDU of the file that holds an image of two or three axes (more axes: the first three, when the
// rest are 1).
std::vector<ImageHdu> ImageHdus(fitsfile* f) {
    std::vector<ImageHdu> out;
    int count = 0, status = 0;
    Check(fits_get_num_hdus(f, &count, &status), "The HDUs cannot be counted");
    for (int h = 1; h <= count && h <= 100000; ++h) {
        int type = 0;
        status = 0;
        // An HDU that cannot be reached ends the search, and the images found before it are still
        // returned. An HDU that is merely unsuitable is passed over below.
        if (fits_movabs_hdu(f, h, &type, &status))
            break;
        // CFITSIO reports a tile-compressed image as IMAGE_HDU too, although it is stored as a
        // binary table, so such images stay in the list.
        if (type != IMAGE_HDU)
            continue;
        ImageHdu hdu;
        hdu.m_nHdu = h;
        hdu.m_bPrimary = h == 1;
        long long axes[9] = {};
        int naxis = 0;
        // The upper limit of 9 is the size of axes. A status left by a failure here is cleared at
        // the top of the next turn.
        if (fits_get_img_dim(f, &naxis, &status) || naxis < 2 || naxis > 9 ||
            fits_get_img_sizell(f, 9, axes, &status))
            continue;
        bool extra = false;
        // Axes 512, 512, 3, 1 pass as a three-band image; 512, 512, 3, 2 are skipped, because the
        // fourth axis has no place in a layout.
        for (int k = 3; k < naxis; ++k)
            extra = extra || axes[k] != 1;
        if (extra || axes[0] <= 0 || axes[1] <= 0 || (naxis > 2 && axes[2] <= 0))
            continue;
        hdu.m_nAxes = std::min(naxis, 3);
        for (int k = 0; k < hdu.m_nAxes; ++k)
            hdu.m_axes[k] = axes[k];
        char name[FLEN_VALUE] = {};
        // EXTNAME is optional, so its absence goes into a status of its own and just leaves the
        // name empty.
        int s2 = 0;
        if (fits_read_key(f, TSTRING, "EXTNAME", name, nullptr, &s2) == 0)
            hdu.m_strName = name;
        out.push_back(hdu);
    }
    return out;
}

// CFITSIO's data type code for reading values of a sample type.
int FitsDataType(ESampleType type) {
    // The code must match the sample's width exactly, as CFITSIO writes straight into the caller's
    // buffer. 32-bit samples therefore use TINT and TUINT: TLONG means C's long, which is 64 bits
    // wide on 64-bit Unix hosts.
    switch (type) {
    case ESampleType::UInt8:
        return TBYTE;
    case ESampleType::Int8:
        return TSBYTE;
    case ESampleType::UInt16:
        return TUSHORT;
    case ESampleType::Int16:
        return TSHORT;
    case ESampleType::UInt32:
        return TUINT;
    case ESampleType::Int32:
        return TINT;
    case ESampleType::UInt64:
        return TULONGLONG;
    case ESampleType::Int64:
        return TLONGLONG;
    case ESampleType::Float32:
        return TFLOAT;
    case ESampleType::Float64:
        return TDOUBLE;
    }
    return TBYTE;
}

// Values read as they are stored (no BSCALE/BZERO applied), unless the layout's type is one that the
// offset convention makes (unsigned 16-, 32-, 64-bit, signed 8-bit): CFITSIO applies that offset.
bool ReadsRaw(const RasterLayout& l) {
    // FITS has no unsigned 16-bit storage: such values are stored signed with BZERO 32768, so a
    // stored -32768 means 0. Switching the scaling off for these types would return the signed
    // numbers under an unsigned type.
    return !(l.m_eType == ESampleType::UInt16 || l.m_eType == ESampleType::UInt32 ||
             l.m_eType == ESampleType::UInt64 || l.m_eType == ESampleType::Int8);
}

// The values of an image HDU read by region.
class CFitsRasterSource : public IRasterSource {
public:
    explicit CFitsRasterSource(const RasterLayout& layout) : m_layout(layout), m_file(layout.m_strDataFile) {
        int status = 0, type = 0;
        // m_nComponents carries the 1-based HDU number here, as ReadArrayLayout set it. A layout
        // without an encoding means the primary HDU.
        const int hdu = layout.m_encoding ? int(layout.m_encoding->m_nComponents) : 1;
        Check(fits_movabs_hdu(m_file.Get(), hdu, &type, &status), "The image HDU cannot be reached");
        // Factor 1 and offset 0 replace the header's BSCALE and BZERO for this handle. The layout
        // carries the real scaling, which would otherwise be applied by CFITSIO as well.
        if (ReadsRaw(layout))
            Check(fits_set_bscale(m_file.Get(), 1.0, 0.0, &status), "The raw values cannot be read");
        if (IsIntegerType(layout.m_eType))
            fits_set_imgnull(m_file.Get(), 0, &status); // BLANK values stay what they are
    }
    const RasterLayout& GetLayout() const override { return m_layout; }
    int64_t LinesPresent(int64_t) const override { return m_layout.m_nLines; }
    void ReadRegion(int64_t band, const RasterRect& rect, int64_t step, uint8_t* out) const override {
        const int64_t rows = ReducedCount(rect.m_nLines, step), cols = ReducedCount(rect.m_nSamples, step);
        // CFITSIO counts pixels from 1, and a reduced read takes the middle pixel of each step.
        // With m_nSample 8, step 4 and 3 columns, the first pixel is 8 + 2 + 1 = 11 and the last
        // 11 + 2 * 4 = 19, so pixels 11, 15 and 19 are read. At step 1 only the 1 is added. Lines
        // keep the file's order, bottom row first.
        long fpixel[3] = {long(rect.m_nSample + step / 2 + 1), long(rect.m_nLine + step / 2 + 1),
                          long(band + 1)};
        long lpixel[3] = {long(fpixel[0] + (cols - 1) * step), long(fpixel[1] + (rows - 1) * step),
                          long(band + 1)};
        long inc[3] = {long(step), long(step), 1};
        if (m_layout.m_encoding && m_layout.m_encoding->m_strCodec == "fits-tiled") {
            ReadInChild(fpixel, lpixel, inc, out,
                        size_t(rows) * size_t(cols) * size_t(SampleBytes(m_layout.m_eType)));
            return;
        }
        int status = 0, anynul = 0;
        const std::lock_guard<std::mutex> lock(m_mutex); // one fitsfile, one reader at a time
        // The null pointer for the null value turns off CFITSIO's replacement of undefined pixels,
        // so NaN and BLANK values reach the caller as they are.
        fits_read_subset(m_file.Get(), FitsDataType(m_layout.m_eType), fpixel, lpixel, inc, nullptr, out,
                         &anynul, &status);
        Check(status, "The values of " + m_layout.m_strDataFile + " cannot be read");
    }

private:
    // CFITSIO's decompression of a damaged tile reads and writes out of bounds (a Rice stream that runs
    // on past its tile): the values of a tile-compressed image are decompressed by a child process, into
    // memory shared with this one, so that a damaged file ends in a message and not in the viewer's end.
    void ReadInChild(long* fpixel, long* lpixel, long* inc, uint8_t* out, size_t bytes) const {
        // The mapping must be shared: in ordinary memory the child's writes would go to its own
        // copy and never reach this process.
        void* shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            throw CRasterError("The values of " + m_layout.m_strDataFile +
                               " cannot be read: " + std::strerror(errno));
        const pid_t pid = ::fork();
        if (pid == 0) {
            int status = 0, anynul = 0, type = 0;
            fitsfile* f = nullptr;
            // The child opens the file for itself, because a descriptor inherited through fork
            // shares its file position with the parent. The scaling and null settings belong to a
            // handle, so the constructor's steps are repeated here and must stay in line with
            // them.
            if (fits_open_diskfile(&f, m_layout.m_strDataFile.c_str(), READONLY, &status) == 0) {
                fits_movabs_hdu(f, int(m_layout.m_encoding->m_nComponents), &type, &status);
                if (ReadsRaw(m_layout))
                    fits_set_bscale(f, 1.0, 0.0, &status);
                if (IsIntegerType(m_layout.m_eType))
                    fits_set_imgnull(f, 0, &status);
                fits_read_subset(f, FitsDataType(m_layout.m_eType), fpixel, lpixel, inc, nullptr, shared,
                                 &anynul, &status);
            }
            ::_exit(status == 0 ? 0 : 1);
        }
        int wait = 0;
        pid_t done = -1;
        // A signal can interrupt waitpid before the child has ended; the wait is then taken up
        // again, so the child is reaped and its result known.
        if (pid > 0)
            while ((done = ::waitpid(pid, &wait, 0)) < 0 && errno == EINTR) {
            }
        // A child ended by a signal fails WIFEXITED, which is how a crash in the decompression
        // becomes an error here.
        const bool ok = pid > 0 && done == pid && WIFEXITED(wait) && WEXITSTATUS(wait) == 0;
        // The caller's buffer is written only after a complete read; on failure it keeps its
        // former contents.
        if (ok)
            std::memcpy(out, shared, bytes);
        ::munmap(shared, bytes);
        if (!ok)
            throw CRasterError("The compressed values of " + m_layout.m_strDataFile +
                               " cannot be read: CFITSIO could not decompress them (the file is damaged)");
    }

    RasterLayout m_layout;
    CFitsFile m_file;
    mutable std::mutex m_mutex;
};

} // namespace

bool StartsWithFitsHeader(const std::string& head) {
    // The length asked for reaches column 30, where a fixed-format card has its logical value, but
    // the value itself is not looked at.
    return head.size() >= 30 && head.compare(0, 9, "SIMPLE  =") == 0;
}

bool CFitsFormat::Accepts(const std::string&, const std::string& head) const {
    return StartsWithFitsHeader(head);
}

RasterLayout CFitsFormat::ReadLayout(const std::string& path, const std::string& head) const {
    // Array 0 is the first image with two or three axes, not necessarily the primary HDU: a
    // primary without data is passed over.
    return ReadArrayLayout(path, head, 0);
}

// nArray counts from 0 through the list of ImageHdus, not through the HDUs. In a file with an
// empty primary and two image extensions, nArray 1 is HDU 3. The error message counts from 1.
RasterLayout CFitsFormat::ReadArrayLayout(const std::string& path, const std::string&, int nArray) const {
    const CFitsFile file(path);
    fitsfile* f = file.Get();
    const std::vector<ImageHdu> hdus = ImageHdus(f);
    if (hdus.empty())
        throw CRasterError("The FITS file holds no image of two or three axes");
    if (nArray < 0 || size_t(nArray) >= hdus.size())
        throw CRasterError("The FITS file holds " + std::to_string(hdus.size()) + " image" +
                           (hdus.size() == 1 ? "" : "s") + ", no array " + std::to_string(nArray + 1));
    RasterLayout l;
    l.m_strFormat = "fits";
    l.m_strLabelFile = l.m_strDataFile = AbsolutePath(path);
    for (const ImageHdu& h : hdus) {
        RasterArrayEntry e;
        e.m_strName = h.m_strName;
        e.m_strElement = h.m_bPrimary ? "PRIMARY" : "IMAGE";
        // The shape is listed slowest axis first, the reverse of FITS: axes 640, 480, 3 become 3,
        // 480, 640.
        for (int k = h.m_nAxes - 1; k >= 0; --k)
            e.m_vecShape.push_back(h.m_axes[k]);
        l.m_vecArrays.push_back(e);
    }
    l.m_nArray = nArray;
    const ImageHdu& hdu = hdus[size_t(nArray)];
    int status = 0, type = 0;
    // ImageHdus left the file at the last HDU it visited. The calls below read from the current
    // HDU, so this move has to come before them.
    Check(fits_movabs_hdu(f, hdu.m_nHdu, &type, &status), "The image HDU cannot be reached");
    l.m_nSamples = hdu.m_axes[0];
    l.m_nLines = hdu.m_axes[1];
    l.m_nBands = hdu.m_axes[2];

    int bitpix = 0, equiv = 0;
    Check(fits_get_img_type(f, &bitpix, &status), "BITPIX cannot be read");
    // The equivalent type takes BSCALE and BZERO into account: BITPIX 16 with BZERO 32768 gives
    // USHORT_IMG, while BITPIX 16 with a fractional BSCALE gives a floating-point type, which is
    // not used below.
    Check(fits_get_img_equivtype(f, &equiv, &status), "BITPIX cannot be read");
    auto typeOf = [](int code) -> std::optional<ESampleType> {
        switch (code) {
        case BYTE_IMG:
            return ESampleType::UInt8;
        case SBYTE_IMG:
            return ESampleType::Int8;
        case SHORT_IMG:
            return ESampleType::Int16;
        case USHORT_IMG:
            return ESampleType::UInt16;
        // LONG_IMG stands for BITPIX 32, whatever the size of C's long.
        case LONG_IMG:
            return ESampleType::Int32;
        case ULONG_IMG:
            return ESampleType::UInt32;
        case LONGLONG_IMG:
            return ESampleType::Int64;
        case ULONGLONG_IMG:
            return ESampleType::UInt64;
        case FLOAT_IMG:
            return ESampleType::Float32;
        case DOUBLE_IMG:
            return ESampleType::Float64;
        }
        return std::nullopt;
    };
    const auto stored = typeOf(bitpix), shown = typeOf(equiv);
    if (!stored)
        throw CRasterError("BITPIX = " + std::to_string(bitpix) + " is not a FITS sample type");
    // These are the values the FITS standard gives to missing keywords, so a header without them
    // means no scaling.
    double bscale = 1.0, bzero = 0.0;
    int s2 = 0;
    fits_read_key(f, TDOUBLE, "BSCALE", &bscale, nullptr, &s2);
    s2 = 0;
    fits_read_key(f, TDOUBLE, "BZERO", &bzero, nullptr, &s2);
    // The offset conventions give the unsigned (and signed 8-bit) types; any other scaling stays a scaling
    // of the stored values.
    const bool offsetType = shown && (*shown == ESampleType::UInt16 || *shown == ESampleType::UInt32 ||
                                      *shown == ESampleType::UInt64 || *shown == ESampleType::Int8);
    l.m_eType = offsetType ? *shown : *stored;
    // This describes the bytes in the file; CFITSIO hands values over in the host's order.
    l.m_eOrder = EByteOrder::Msb;
    // For the offset types CFITSIO already adds BZERO on reading, so recording it here would apply
    // it twice.
    if (!offsetType && (bscale != 1.0 || bzero != 0.0)) {
        l.m_fScalingFactor = bscale;
        l.m_fOffsetValue = bzero;
    }
    if (IsIntegerType(*stored)) {
        long long blank = 0;
        s2 = 0;
        if (fits_read_key(f, TLONGLONG, "BLANK", &blank, nullptr, &s2) == 0) {
            // BLANK is written in stored values and must be moved along with the samples: BLANK
            // -32768 with BZERO 32768 marks the value 0. Floating-point images use NaN instead and
            // have no BLANK.
            l.m_vecSpecial.push_back(offsetType ? double(blank) + bzero : double(blank));
            l.m_vecSpecialNames.push_back("BLANK");
        }
    }
    char unit[FLEN_VALUE] = {};
    s2 = 0;
    if (fits_read_key(f, TSTRING, "BUNIT", unit, nullptr, &s2) == 0 && unit[0])
        l.m_strUnit = unit;

    // Raw storage where the image is not tile-compressed (what info tells; the values come through the
    // source either way).
    RasterEncoding e;
    s2 = 0; // CFITSIO answers nothing while a status from before is set
    e.m_strCodec = fits_is_compressed_image(f, &s2) ? "fits-tiled" : "fits";
    e.m_nComponents = hdu.m_nHdu; // the HDU the source reads
    // BITPIX is negative for floating-point samples: -32 means 32 bits.
    e.m_nPrecision = std::abs(bitpix);
    e.m_bSigned = IsSignedType(l.m_eType);
    l.m_encoding = e;
    long long headStart = 0, dataStart = 0, dataEnd = 0;
    s2 = 0;
    // Only plain storage has an offset at which samples begin; the data of a compressed image
    // starts with a table.
    if (e.m_strCodec == "fits" && fits_get_hduaddrll(f, &headStart, &dataStart, &dataEnd, &s2) == 0)
        l.m_nOffset = uint64_t(dataStart);

    // The first row is the bottom one.
    l.m_bBottomToTop = true;

    // The header cards, as the label.
    int keys = 0;
    s2 = 0;
    fits_get_hdrspace(f, &keys, nullptr, &s2);
    for (int k = 1; k <= keys; ++k) {
        char name[FLEN_KEYWORD] = {}, value[FLEN_VALUE] = {}, comment[FLEN_COMMENT] = {};
        s2 = 0;
        if (fits_read_keyn(f, k, name, value, comment, &s2))
            break;
        // COMMENT and HISTORY cards have no value, and CFITSIO returns their text as the comment.
        // Cards with a blank name are left out.
        if (name[0])
            l.m_vecLabelItems.emplace_back(name, value[0] ? std::string(value) : std::string(comment));
    }
    // Gives a missing keyword as an empty text. Unlike the label items above, which keep the
    // quotes of string values, a TSTRING read removes them.
    auto text = [&](const char* key) {
        char v[FLEN_VALUE] = {};
        int st = 0;
        if (fits_read_key(f, TSTRING, key, v, nullptr, &st))
            return std::string();
        return std::string(v);
    };
    l.m_info.m_strSpacecraft = text("TELESCOP");
    l.m_info.m_strInstrument = text("INSTRUME");
    l.m_info.m_strTarget = text("OBJECT");
    l.m_info.m_strStartTime = text("DATE-OBS");

    // The check comes last because it judges the finished layout; no layout it objects to leaves
    // this method.
    if (const std::string problem = CheckRasterLayout(l); !problem.empty())
        throw CRasterError(problem);
    return l;
}

std::shared_ptr<IRasterSource> CFitsFormat::OpenSource(const RasterLayout& layout, uint64_t) const {
    // The source keeps its own handle, open for as long as the source lives, and fails here if the
    // file has gone since the layout was read.
    return std::make_shared<CFitsRasterSource>(layout);
}
