// FITS through CFITSIO: a tile-compressed image (written here by CFITSIO itself) reads the same values
// as the uncompressed one, through the format's source and by region; the unsigned 16-bit convention;
// HDUs that hold no image are not arrays; files CFITSIO refuses give a message.
#include "formats/fits/FitsFormat.h"
#include "raster/Raster.h"
#include "raster/RasterSource.h"

#include <fitsio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("keldan_fits_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Writes a 13 x 9 x 2 image of 16-bit values; compressed with CFITSIO's tile compression
// when asked (the "[compress]" suffix of its file name syntax).
void WriteImage(const std::string& path, bool compressed, int bitpix) {
    std::filesystem::remove(path);
    fitsfile* f = nullptr;
    int status = 0;
    const std::string name = "!" + path + (compressed ? "[compress R 8,4]" : "");
    long axes[3] = {13, 9, 2};
    ASSERT_EQ(fits_create_file(&f, name.c_str(), &status), 0) << status;
    ASSERT_EQ(fits_create_img(f, bitpix, 3, axes, &status), 0) << status;
    long first[3] = {1, 1, 1};
    if (bitpix == USHORT_IMG) {
        std::vector<unsigned short> v(size_t(13 * 9 * 2));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<unsigned short>(i * 7 % 301 + 60000);
        ASSERT_EQ(fits_write_pix(f, TUSHORT, first, long(v.size()), v.data(), &status), 0) << status;
    } else {
        std::vector<short> v(size_t(13 * 9 * 2));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<short>(int(i * 7 % 301) - 150);
        ASSERT_EQ(fits_write_pix(f, TSHORT, first, long(v.size()), v.data(), &status), 0) << status;
    }
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

std::vector<int64_t> Values(const std::string& path, ESampleType& type) {
    const CFitsFormat format;
    const RasterLayout l = format.ReadLayout(path, ReadProbeBytes(path));
    type = l.m_eType;
    const auto source = format.OpenSource(l, 0);
    std::vector<int64_t> out;
    std::vector<uint8_t> buffer(size_t(l.m_nLines * l.m_nSamples * SampleBytes(l.m_eType)));
    CRaster one(l);
    for (int64_t b = 0; b < l.m_nBands; ++b) {
        source->ReadRegion(b, source->Whole(), 1, one.BandData(b));
        for (uint64_t i = 0; i < one.BandValues(); ++i)
            out.push_back(int64_t(one.Value(b, i)));
    }
    return out;
}

TEST(FitsFormat, TileCompressedReadsAsTheUncompressed) {
    const std::string plain = TempPath("plain.fits"), packed = TempPath("packed.fits.fz");
    WriteImage(plain, false, SHORT_IMG);
    WriteImage(packed, true, SHORT_IMG);
    ESampleType t1, t2;
    const auto a = Values(plain, t1), b = Values(packed, t2);
    EXPECT_EQ(t1, ESampleType::Int16);
    EXPECT_EQ(t2, ESampleType::Int16);
    ASSERT_EQ(a.size(), size_t(13 * 9 * 2));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[1], 7 - 150);
    // A region at a step: sample (1 + 2j + 1), line (2 + 2i + 1).
    const CFitsFormat format;
    const RasterLayout l = format.ReadLayout(packed, ReadProbeBytes(packed));
    EXPECT_TRUE(l.m_bBottomToTop);
    const auto source = format.OpenSource(l, 0);
    std::vector<int16_t> region(size_t(ReducedCount(6, 2) * ReducedCount(8, 2)));
    source->ReadRegion(1, RasterRect{2, 1, 6, 8}, 2, reinterpret_cast<uint8_t*>(region.data()));
    for (int64_t i = 0; i < 3; ++i)
        for (int64_t j = 0; j < 4; ++j)
            EXPECT_EQ(region[size_t(i * 4 + j)], a[size_t(13 * 9 + (2 + 2 * i + 1) * 13 + 1 + 2 * j + 1)]);
    std::filesystem::remove(plain);
    std::filesystem::remove(packed);
}

TEST(FitsFormat, UnsignedConventionGivesUnsignedValues) {
    const std::string path = TempPath("u16.fits");
    WriteImage(path, false, USHORT_IMG);
    ESampleType t;
    const auto v = Values(path, t);
    EXPECT_EQ(t, ESampleType::UInt16);
    EXPECT_EQ(v[1], 60007); // stored as 60007 - 32768 with BZERO = 32768
    std::filesystem::remove(path);
}

TEST(FitsFormat, RefusedFilesGiveAMessage) {
    const std::string path = TempPath("junk.fits");
    std::ofstream(path) << "SIMPLE  =                    T / and nothing else";
    const CFitsFormat format;
    EXPECT_TRUE(format.Accepts(path, ReadProbeBytes(path)));
    EXPECT_THROW(format.ReadLayout(path, ReadProbeBytes(path)), CRasterError);
    std::filesystem::remove(path);
}

} // namespace
