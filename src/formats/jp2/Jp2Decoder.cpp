/*
 * Reads JPEG2000 data through OpenJPEG and hands out the samples of one component for a rectangle
 * at a chosen reduction. The constructor checks the first bytes, reads the main header once and
 * keeps what Decode() needs, refusing images whose components differ in size, precision or sign.
 * Decode() checks its arguments against that header, then builds a new stream, codec and image
 * with OpenSession and copies the result out. Each session is local to its call, so decodes share
 * only the decoder's members, which they read and never write.
 */
#include "formats/jp2/Jp2Decoder.h"

#include "raster/Raster.h"

#include <openjpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr unsigned char kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr unsigned char kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51}; // SOC, SIZ

// OpenJPEG reads through these callbacks: from memory, or from a file with pread, never past the size
// the open found (a file that shrinks later reads short, which OpenJPEG reports as a truncated stream).
struct ByteReader {
    // Borrowed from CJp2Bytes, which must outlive the stream. When null, the bytes come from m_fd,
    // which this struct owns and closes.
    const char* m_pMemory = nullptr;
    int m_fd = -1;
    uint64_t m_nSize = 0;
    // The position is kept here, since pread does not move the descriptor's own offset.
    uint64_t m_nPos = 0;
    ~ByteReader() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* r = static_cast<ByteReader*>(user);
    // OpenJPEG takes size_t(-1), not 0, as the end of the stream.
    if (r->m_nPos >= r->m_nSize)
        return OPJ_SIZE_T(-1);
    // A request past the end is shortened: 65536 bytes asked at position 100000 of 120000 gives
    // 20000.
    const uint64_t want = std::min<uint64_t>(n, r->m_nSize - r->m_nPos);
    if (r->m_pMemory) {
        std::memcpy(buffer, r->m_pMemory + r->m_nPos, size_t(want));
        r->m_nPos += want;
        return OPJ_SIZE_T(want);
    }
    uint64_t done = 0;
    // pread may return fewer bytes than asked, so it is repeated until the request is filled, the
    // file ends or an error comes.
    while (done < want) {
        const ssize_t got =
            ::pread(r->m_fd, static_cast<char*>(buffer) + done, size_t(want - done), off_t(r->m_nPos + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    r->m_nPos += done;
    // Bytes read before an error are still delivered; -1 is returned only when there were none.
    return done ? OPJ_SIZE_T(done) : OPJ_SIZE_T(-1);
}

OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
    auto* r = static_cast<ByteReader*>(user);
    if (n < 0) {
        // A skip backwards stops at the start: -25 at position 10 moves to 0 and returns -10, the
        // distance really moved.
        const uint64_t back = std::min<uint64_t>(uint64_t(-n), r->m_nPos);
        r->m_nPos -= back;
        return -OPJ_OFF_T(back);
    }
    if (r->m_nPos >= r->m_nSize)
        return -1;
    const uint64_t step = std::min<uint64_t>(uint64_t(n), r->m_nSize - r->m_nPos);
    r->m_nPos += step;
    return OPJ_OFF_T(step);
}

OPJ_BOOL Seek(OPJ_OFF_T n, void* user) {
    auto* r = static_cast<ByteReader*>(user);
    // Seeking to exactly the size is allowed; the next Read then reports the end.
    if (n < 0 || uint64_t(n) > r->m_nSize)
        return OPJ_FALSE;
    r->m_nPos = uint64_t(n);
    return OPJ_TRUE;
}

// OpenJPEG calls this when the stream is destroyed, which also closes the file.
void Free(void* user) {
    delete static_cast<ByteReader*>(user);
}

// OpenJPEG's error text, kept for the user's message (the first error names the cause; later ones
// only say that decoding stopped).
void OnError(const char* msg, void* client) {
    // client is the address of Session::error or Session::warning, so a Session must not be moved
    // while its codec lives.
    auto* text = static_cast<std::string*>(client);
    if (text->empty()) {
        *text = msg ? msg : "";
        // The line end is cut off because Describe puts the text inside parentheses.
        while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
            text->pop_back();
    }
}
void OnQuiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};
struct ImageDeleter {
    void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};

// One open of the codestream: stream, codec and header read.
struct Session {
    // Members are destroyed in reverse order, so the image and the codec go before the stream.
    std::unique_ptr<opj_stream_t, StreamDeleter> stream;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec;
    std::unique_ptr<opj_image_t, ImageDeleter> image;
    std::string error;
    std::string warning; // OpenJPEG's first warning: a codestream decoded only in part says why here
};

std::string Describe(const std::string& what, const std::string& error) {
    return error.empty() ? what : what + " (" + error + ")";
}

// Opens the bytes and reads the main header. error gets OpenJPEG's message on failure.
bool OpenSession(const CJp2Bytes& bytes, bool jp2Boxes, int threads, Session& s) {
    auto reader = std::make_unique<ByteReader>();
    if (bytes.IsFile()) {
        reader->m_fd = ::open(bytes.Path().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // Only a regular file has a size that can bound the reads. When open and fstat both
        // succeed on something else, errno may be 0, and EINVAL stands in for it.
        if (reader->m_fd < 0 || ::fstat(reader->m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            s.error = std::strerror(errno ? errno : EINVAL);
            return false;
        }
        reader->m_nSize = uint64_t(st.st_size);
    } else {
        reader->m_pMemory = bytes.Memory().data();
        reader->m_nSize = bytes.Memory().size();
    }
    // Taken now because reader is null after release() below.
    const uint64_t size = reader->m_nSize;
    s.stream.reset(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!s.stream)
        return false;
    opj_stream_set_read_function(s.stream.get(), Read);
    opj_stream_set_skip_function(s.stream.get(), Skip);
    opj_stream_set_seek_function(s.stream.get(), Seek);
    // Ownership passes to the stream here: Free deletes the reader. Until this point the
    // unique_ptr does so on an early return.
    opj_stream_set_user_data(s.stream.get(), reader.release(), Free);
    // The callbacks cannot be asked for the size, so OpenJPEG is told it separately.
    opj_stream_set_user_data_length(s.stream.get(), size);

    s.codec.reset(opj_create_decompress(jp2Boxes ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!s.codec)
        return false;
    // The handlers are set before the decoder is set up, so that messages from the setup and the
    // header read are caught too.
    opj_set_error_handler(s.codec.get(), OnError, &s.error);
    opj_set_warning_handler(s.codec.get(), OnError, &s.warning);
    opj_set_info_handler(s.codec.get(), OnQuiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(s.codec.get(), &params))
        return false;
    // OpenJPEG 2.5.0's lenient mode (opj_decoder_set_strict_mode FALSE) would decode a codestream cut
    // short as far as it goes, but reads out of bounds on damaged packets: strict it stays, and a cut
    // codestream is refused with OpenJPEG's reason.
    opj_codec_set_threads(s.codec.get(),
                          threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency())));
    opj_image_t* image = nullptr;
    const bool ok = opj_read_header(s.stream.get(), s.codec.get(), &image);
    // Taken over before the result is tested, so that an image left by a failed header read is
    // freed as well.
    s.image.reset(image);
    return ok && image;
}

} // namespace

// Only the path is stored; the file is opened by each reader later. An empty path makes IsFile()
// false, and the object then counts as an empty memory block.
std::shared_ptr<const CJp2Bytes> CJp2Bytes::FromFile(const std::string& path) {
    auto bytes = std::make_shared<CJp2Bytes>();
    bytes->m_strPath = path;
    return bytes;
}

std::shared_ptr<const CJp2Bytes> CJp2Bytes::FromMemory(std::string memory) {
    auto bytes = std::make_shared<CJp2Bytes>();
    bytes->m_strMemory = std::move(memory);
    return bytes;
}

bool CJp2Decoder::LooksLikeJp2(const std::string& head) {
    return (head.size() >= sizeof kJp2Signature &&
            std::memcmp(head.data(), kJp2Signature, sizeof kJp2Signature) == 0) ||
           (head.size() >= sizeof kCodestreamStart &&
            std::memcmp(head.data(), kCodestreamStart, sizeof kCodestreamStart) == 0);
}

CJp2Decoder::CJp2Decoder(std::shared_ptr<const CJp2Bytes> bytes) : m_bytes(std::move(bytes)) {
    char head[12] = {};
    size_t got = 0;
    if (m_bytes->IsFile()) {
        const int fd = ::open(m_bytes->Path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw CRasterError(m_bytes->Path() + ": " + std::strerror(errno));
        // A failed read counts as zero bytes, which the signature test below refuses.
        const ssize_t n = ::pread(fd, head, sizeof head, 0);
        ::close(fd);
        got = n > 0 ? size_t(n) : 0;
    } else {
        got = std::min(sizeof head, m_bytes->Memory().size());
        std::memcpy(head, m_bytes->Memory().data(), got);
    }
    const std::string start(head, got);
    if (!LooksLikeJp2(start))
        throw CRasterError("The file is not a JPEG2000 codestream (no JP2 signature box and no SOC marker)");
    // Decides which OpenJPEG codec every later session creates, JP2 or J2K.
    m_header.m_bJp2Boxes =
        got >= sizeof kJp2Signature && std::memcmp(head, kJp2Signature, sizeof kJp2Signature) == 0;

    Session s;
    if (!OpenSession(*m_bytes, m_header.m_bJp2Boxes, 1, s))
        throw CRasterError(Describe("The JPEG2000 header cannot be read", s.error));
    const opj_image_t& img = *s.image;
    // Tested before the subtractions and the use of comps[0] below: the bounds are unsigned, and
    // x1 < x0 would wrap to a huge width.
    if (img.numcomps == 0 || img.x1 <= img.x0 || img.y1 <= img.y0)
        throw CRasterError("The JPEG2000 codestream holds no image");
    m_header.m_nX0 = img.x0;
    m_header.m_nY0 = img.y0;
    m_header.m_nWidth = img.x1 - img.x0;
    m_header.m_nHeight = img.y1 - img.y0;
    m_header.m_nComponents = int(img.numcomps);
    m_header.m_nPrecision = int(img.comps[0].prec);
    m_header.m_bSigned = img.comps[0].sgnd != 0;
    for (OPJ_UINT32 c = 0; c < img.numcomps; ++c) {
        const opj_image_comp_t& comp = img.comps[c];
        // dx and dy are the component's steps on the reference grid; 2 would mean half the
        // samples, which the single width and height kept here cannot express.
        if (comp.dx != 1 || comp.dy != 1)
            throw CRasterError("The JPEG2000 component " + std::to_string(c + 1) +
                               " is subsampled; only full-resolution components can be shown");
        if (int(comp.prec) != m_header.m_nPrecision || (comp.sgnd != 0) != m_header.m_bSigned)
            throw CRasterError("The JPEG2000 components differ in precision or sign");
    }
    // CJp2Format stores these samples in types of at most 16 bits, so this limit and its TypeFor
    // belong together.
    if (m_header.m_nPrecision < 1 || m_header.m_nPrecision > 16)
        throw CRasterError("The JPEG2000 samples have " + std::to_string(m_header.m_nPrecision) +
                           " bits; up to 16 can be shown");

    opj_codestream_info_v2_t* info = opj_get_cstr_info(s.codec.get());
    if (!info)
        throw CRasterError("The JPEG2000 codestream's tiling cannot be read");
    m_header.m_nTileWidth = info->tdx;
    m_header.m_nTileHeight = info->tdy;
    m_header.m_nTilesX = info->tw;
    m_header.m_nTilesY = info->th;
    // Counted on component 0. Five decompositions give 6 levels, hence reductions 0 to 5.
    m_header.m_nResolutions =
        info->m_default_tile_info.tccp_info ? int(info->m_default_tile_info.tccp_info[0].numresolutions) : 1;
    opj_destroy_cstr_info(&info);
    // At least one level keeps reduction 0 valid in Decode().
    if (m_header.m_nResolutions < 1)
        m_header.m_nResolutions = 1;
}

CJp2Decoder::~CJp2Decoder() = default;

// Both bounds are rounded up on their own, so the size depends on where the region starts: 3 to 10
// at reduce 1 gives 5 - 2 = 3, though half of 7 rounds up to 4. The 64-bit sums cannot overflow
// near the top of the 32-bit range.
uint32_t CJp2Decoder::ReducedSize(uint32_t lo, uint32_t hi, int reduce) {
    const uint64_t f = uint64_t(1) << reduce;
    return uint32_t((uint64_t(hi) + f - 1) / f - (uint64_t(lo) + f - 1) / f);
}

Jp2Region CJp2Decoder::Decode(int nComp, const Jp2Rect& rect, int reduce) const {
    if (nComp < 0 || nComp >= m_header.m_nComponents)
        throw CRasterError("The JPEG2000 codestream has no component " + std::to_string(nComp + 1));
    // The rectangle is half-open, so x1 and y1 may equal the width and height.
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1 || rect.x1 > m_header.m_nWidth ||
        rect.y1 > m_header.m_nHeight)
        throw CRasterError("The region lies outside the JPEG2000 image");
    if (reduce < 0 || reduce >= m_header.m_nResolutions)
        throw CRasterError("The JPEG2000 codestream has no resolution level " + std::to_string(reduce));

    Session s;
    if (!OpenSession(*m_bytes, m_header.m_bJp2Boxes, m_nThreads, s))
        throw CRasterError(Describe("The JPEG2000 header cannot be read", s.error));
    opj_codec_t* codec = s.codec.get();
    opj_image_t* image = s.image.get();
    // One component alone is decoded without the others only where no colour transform ties them.
    OPJ_UINT32 comp = OPJ_UINT32(nComp);
    bool single = false;
    if (m_header.m_nComponents == 1)
        single = true;
    else if (opj_codestream_info_v2_t* info = opj_get_cstr_info(codec)) {
        // With a component transform (mct not 0) the stored components are mixtures, and one of
        // them can be rebuilt only from the others.
        single = info->m_default_tile_info.mct == 0;
        opj_destroy_cstr_info(&info);
    }
    // If OpenJPEG refuses the choice, all components are decoded and the wanted one is picked by
    // index.
    if (single && m_header.m_nComponents > 1 && !opj_set_decoded_components(codec, 1, &comp, OPJ_FALSE))
        single = false;
    if (!opj_set_decoded_resolution_factor(codec, OPJ_UINT32(reduce)))
        throw CRasterError(Describe("The JPEG2000 resolution level cannot be chosen", s.error));
    // rect counts from the image's first sample, OpenJPEG from the grid's origin: image start 10
    // and rect.x0 5 give 15. The coordinates stay at full resolution whatever the reduction.
    if (!opj_set_decode_area(codec, image, OPJ_INT32(m_header.m_nX0 + rect.x0),
                             OPJ_INT32(m_header.m_nY0 + rect.y0), OPJ_INT32(m_header.m_nX0 + rect.x1),
                             OPJ_INT32(m_header.m_nY0 + rect.y1)))
        throw CRasterError(Describe("The JPEG2000 region cannot be chosen", s.error));
    // A false result is not yet an error, since part of the samples may be there; the data pointer
    // below decides.
    const bool decoded =
        opj_decode(codec, s.stream.get(), image) && opj_end_decompress(codec, s.stream.get());

    const opj_image_comp_t* c = nullptr;
    // After a decode of one component alone its index is not relied on; the component that holds
    // samples is taken.
    if (single && m_header.m_nComponents > 1) {
        for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
            if (image->comps[i].data)
                c = &image->comps[i];
    } else if (comp < image->numcomps) {
        c = &image->comps[comp];
    }
    Jp2Region out;
    out.m_nWidth = ReducedSize(m_header.m_nX0 + rect.x0, m_header.m_nX0 + rect.x1, reduce);
    out.m_nHeight = ReducedSize(m_header.m_nY0 + rect.y0, m_header.m_nY0 + rect.y1, reduce);
    if (!c || !c->data) {
        throw CRasterError(Describe("The JPEG2000 codestream cannot be decoded", s.error));
    }
    // Filled with zeros first, so that cells OpenJPEG did not deliver have a defined value.
    out.m_vecSamples.assign(size_t(out.m_nWidth) * out.m_nHeight, 0);
    // The smaller of the two sizes bounds the copy, and each side is stepped by its own row width,
    // as the two may differ.
    const uint32_t w = std::min(out.m_nWidth, c->w), h = std::min(out.m_nHeight, c->h);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(out.m_vecSamples.data() + size_t(y) * out.m_nWidth, c->data + size_t(y) * c->w,
                    size_t(w) * sizeof(int32_t));
    // A decode that succeeded with a warning is reported too; the text comes from the warning
    // then, otherwise from the error.
    if (!decoded || !s.warning.empty())
        out.m_strWarning =
            Describe("The JPEG2000 codestream ends early or is damaged; what could be decoded is shown",
                     decoded ? s.warning : s.error);
    return out;
}
