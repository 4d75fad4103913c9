// JPEG2000 decoding by region and resolution, sample for sample against opj_decompress (an independent
// program over the same library) on codestreams that opj_compress makes here: 8 bits, 10 in 16 bits,
// signed, one and three components, single tile and tiled, one to six resolution levels.
#include "formats/jp2/Jp2Decoder.h"
#include "raster/Raster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HaveOpenJpegTools() {
    return std::system(
               "command -v opj_compress >/dev/null 2>&1 && command -v opj_decompress >/dev/null 2>&1") == 0;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of this process's own: the same tests of another build may run at the same time.
fs::path TempDir(const std::string& name) {
    return fs::temp_directory_path() / ("keldan-jp2-" + name + "-" + std::to_string(::getpid()));
}

int Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

struct Case {
    const char* name;
    int width, height, comps, bits;
    bool sgnd;
    int resolutions;
    int tile; // 0: a single tile
};

// Values that compress and vary in every region: a ramp with a pattern, within the precision.
std::vector<int32_t> MakeValues(const Case& c) {
    std::mt19937 rng(42);
    std::vector<int32_t> v(size_t(c.width) * c.height * c.comps);
    const int32_t lo = c.sgnd ? -(1 << (c.bits - 1)) : 0;
    const int32_t span = 1 << c.bits;
    for (int k = 0; k < c.comps; ++k)
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                v[(size_t(k) * c.height + y) * c.width + x] =
                    lo + int32_t((x * 7 + y * 3 + k * 50 + int(rng() % 13)) % span);
    return v;
}

// Writes the raw planes (big-endian, one or two bytes a sample, component after component) that
// opj_compress takes with -F, and compresses them.
fs::path MakeCodestream(const fs::path& dir, const Case& c, const std::string& ext) {
    const auto values = MakeValues(c);
    const int bytes = c.bits > 8 ? 2 : 1;
    std::string raw;
    for (int32_t v : values) {
        const uint32_t u = uint32_t(v);
        if (bytes == 2)
            raw.push_back(char(u >> 8));
        raw.push_back(char(u));
    }
    const fs::path in = dir / (std::string(c.name) + ".raw");
    std::ofstream(in, std::ios::binary).write(raw.data(), std::streamsize(raw.size()));
    const fs::path out = dir / (std::string(c.name) + ext);
    std::string fmt = std::to_string(c.width) + "," + std::to_string(c.height) + "," +
                      std::to_string(c.comps) + "," + std::to_string(c.bits) + "," + (c.sgnd ? "s" : "u");
    for (int k = 0; k < c.comps; ++k)
        fmt += k ? ":1x1" : "@1x1";
    std::string cmd = "opj_compress -i " + in.string() + " -o " + out.string() + " -F " + fmt + " -n " +
                      std::to_string(c.resolutions) + " -r 4";
    if (c.tile)
        cmd += " -t " + std::to_string(c.tile) + "," + std::to_string(c.tile);
    EXPECT_EQ(Run(cmd), 0) << cmd;
    return out;
}

// What opj_decompress gives for component k of a region at a reduction, as int32 samples (its raw
// output holds two-byte samples little-endian, signed ones masked to their precision).
std::vector<int32_t> Reference(const fs::path& file, const Case& c, int k, const Jp2Rect& r, int reduce) {
    const fs::path out = file.parent_path() / "ref.raw";
    fs::remove(out);
    const std::string cmd = "opj_decompress -i " + file.string() + " -o " + out.string() + " -r " +
                            std::to_string(reduce) + " -d " + std::to_string(r.x0) + "," +
                            std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1);
    EXPECT_EQ(Run(cmd), 0) << cmd;
    const std::string raw = Slurp(out);
    const int bytes = c.bits > 8 ? 2 : 1;
    const size_t per = raw.size() / size_t(bytes) / size_t(c.comps);
    std::vector<int32_t> v(per);
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + per * size_t(bytes) * size_t(k);
    for (size_t i = 0; i < per; ++i) {
        uint32_t u = bytes == 2 ? (uint32_t(p[2 * i + 1]) << 8 | p[2 * i]) : p[i];
        int32_t s = int32_t(u);
        if (c.sgnd && ((u >> (c.bits - 1)) & 1)) // signed samples come masked to their precision
            s = int32_t(u & ((1u << c.bits) - 1)) - (1 << c.bits);
        v[i] = s;
    }
    return v;
}

class Jp2Decode : public ::testing::TestWithParam<Case> {};

TEST_P(Jp2Decode, RegionsAndLevelsEqualOpjDecompress) {
    if (!HaveOpenJpegTools())
        GTEST_SKIP() << "opj_compress/opj_decompress missing";
    const Case c = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("keldan-jp2-" + std::string(c.name) + "-" +
                                     std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    for (const char* ext : {".jp2", ".j2k"}) {
        const fs::path file = MakeCodestream(dir, c, ext);
        CJp2Decoder decoder(CJp2Bytes::FromFile(file.string()));
        const Jp2Header& h = decoder.Header();
        EXPECT_EQ(h.m_bJp2Boxes, std::string(ext) == ".jp2");
        EXPECT_EQ(int(h.m_nWidth), c.width);
        EXPECT_EQ(int(h.m_nHeight), c.height);
        EXPECT_EQ(h.m_nComponents, c.comps);
        EXPECT_EQ(h.m_nPrecision, c.bits);
        EXPECT_EQ(h.m_bSigned, c.sgnd);
        EXPECT_EQ(h.m_nResolutions, c.resolutions);
        EXPECT_EQ(h.m_nTilesX * h.m_nTilesY,
                  c.tile ? uint32_t(((c.width + c.tile - 1) / c.tile) * ((c.height + c.tile - 1) / c.tile))
                         : 1u);
        const Jp2Rect whole{0, 0, uint32_t(c.width), uint32_t(c.height)};
        const Jp2Rect part{uint32_t(c.width / 3), uint32_t(c.height / 5), uint32_t(c.width - 7),
                           uint32_t(c.height / 2 + 3)};
        for (int reduce = 0; reduce < c.resolutions; ++reduce)
            for (const Jp2Rect& r : {whole, part})
                for (int k = 0; k < c.comps; ++k) {
                    const Jp2Region got = decoder.Decode(k, r, reduce);
                    const auto want = Reference(file, c, k, r, reduce);
                    EXPECT_EQ(got.m_nWidth, CJp2Decoder::ReducedSize(r.x0, r.x1, reduce));
                    EXPECT_EQ(got.m_nHeight, CJp2Decoder::ReducedSize(r.y0, r.y1, reduce));
                    EXPECT_TRUE(got.m_strWarning.empty()) << got.m_strWarning;
                    ASSERT_EQ(got.m_vecSamples, want)
                        << ext << " reduce " << reduce << " comp " << k << " region " << r.x0 << "," << r.y0;
                }
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Codestreams, Jp2Decode,
                         ::testing::Values(Case{"u8_single", 97, 61, 1, 8, false, 1, 0},
                                           Case{"u8_tiled", 130, 77, 1, 8, false, 3, 32},
                                           Case{"u10in16_single", 151, 99, 1, 10, false, 6, 0},
                                           Case{"u10in16_tiled", 150, 100, 1, 10, false, 4, 64},
                                           Case{"s12_tiled", 90, 70, 1, 12, true, 2, 40},
                                           Case{"s8_single", 40, 33, 1, 8, true, 2, 0},
                                           Case{"rgb8_tiled", 80, 60, 3, 8, false, 3, 32},
                                           Case{"u16_single", 64, 48, 1, 16, false, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged codestreams: a clear message or the decodable part with a warning, never a crash.
TEST(Jp2Damaged, TruncatedAnywhereIsToldNeverACrash) {
    if (!HaveOpenJpegTools())
        GTEST_SKIP() << "opj_compress missing";
    const fs::path dir = TempDir("damaged");
    fs::create_directories(dir);
    const Case c{"trunc", 120, 90, 1, 10, false, 3, 32};
    const std::string whole = Slurp(MakeCodestream(dir, c, ".jp2"));
    for (size_t cut : {size_t(0), size_t(5), size_t(12), size_t(40), size_t(90), whole.size() / 3,
                       whole.size() / 2, whole.size() - 3}) {
        try {
            CJp2Decoder decoder(CJp2Bytes::FromMemory(whole.substr(0, cut)));
            const Jp2Region r = decoder.Decode(0, {0, 0, 120, 90}, 0);
            EXPECT_EQ(r.m_vecSamples.size(), size_t(120 * 90));
            EXPECT_FALSE(r.m_strWarning.empty()) << "cut at " << cut;
        } catch (const CRasterError& e) {
            EXPECT_NE(std::string(e.what()), "") << "cut at " << cut;
        }
    }
    // A region outside the image and a level the codestream does not hold are refused.
    CJp2Decoder decoder(CJp2Bytes::FromMemory(whole));
    EXPECT_THROW(decoder.Decode(0, {0, 0, 121, 90}, 0), CRasterError);
    EXPECT_THROW(decoder.Decode(0, {0, 0, 120, 90}, 3), CRasterError);
    EXPECT_THROW(decoder.Decode(1, {0, 0, 120, 90}, 0), CRasterError);
    EXPECT_THROW(CJp2Decoder(CJp2Bytes::FromMemory("not a codestream at all")), CRasterError);
    fs::remove_all(dir);
}

} // namespace
