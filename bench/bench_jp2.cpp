// JPEG2000 decoding through the codestream's raster source: a 1024 x 1024 region at full resolution
// and the whole image at a reduction of 32, for a tiled (1024 x 1024 tiles) and a single-tile
// codestream of 8192 x 8192 10-bit samples in 16 (the HiRISE form), six resolution levels. The files
// are made once with opj_compress in the temporary folder; without it the benchmarks are skipped.
// bench/jp2_compare.sh compares whole keldan-cli runs with gdal_translate on larger files.
#include "formats/jp2/Jp2Format.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 8192;

// The path of the codestream (tile 0: one tile), made at its first use; empty when it cannot be made.
const std::string& Codestream(int tile) {
    static std::map<int, std::string> made;
    auto it = made.find(tile);
    if (it != made.end())
        return it->second;
    const auto dir = std::filesystem::temp_directory_path();
    const std::string raw = (dir / "keldan-bench-jp2.raw").string();
    const std::string out = (dir / ("keldan-bench-jp2-" + std::to_string(tile) + ".jp2")).string();
    if (!std::filesystem::exists(out)) {
        std::vector<unsigned char> row(size_t(kSize) * 2);
        std::ofstream f(raw, std::ios::binary);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const unsigned v = unsigned((x * 3 + y * 5 + ((x * y) >> 7)) & 1023);
                row[size_t(x) * 2] = static_cast<unsigned char>(v >> 8);
                row[size_t(x) * 2 + 1] = static_cast<unsigned char>(v);
            }
            f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
        }
        f.close();
        std::string cmd = "opj_compress -i " + raw + " -o " + out + " -F " + std::to_string(kSize) + "," +
                          std::to_string(kSize) + ",1,10,u@1x1 -n 6 -r 8";
        if (tile)
            cmd += " -t " + std::to_string(tile) + "," + std::to_string(tile);
        const bool ok = std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
        std::filesystem::remove(raw);
        if (!ok)
            return made[tile] = std::string();
    }
    return made[tile] = out;
}

std::unique_ptr<CJp2RasterSource> Source(int tile) {
    const std::string& path = Codestream(tile);
    if (path.empty())
        return nullptr;
    RasterLayout l;
    l.m_strDataFile = path;
    l.m_nLines = l.m_nSamples = kSize;
    l.m_eType = ESampleType::UInt16;
    ApplyCodestream(l, path);
    return std::make_unique<CJp2RasterSource>(l);
}

void BM_Jp2Region1024(benchmark::State& state) {
    const auto source = Source(int(state.range(0)));
    if (!source) {
        state.SkipWithError("opj_compress is missing");
        return;
    }
    std::vector<uint8_t> out(size_t(1024) * 1024 * 2);
    const RasterRect rect{3000, 5000, 1024, 1024};
    for (auto _ : state) {
        source->ReadRegion(0, rect, 1, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Jp2Region1024)->Arg(1024)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Jp2WholeReduced32(benchmark::State& state) {
    const auto source = Source(int(state.range(0)));
    if (!source) {
        state.SkipWithError("opj_compress is missing");
        return;
    }
    std::vector<uint8_t> out(size_t(kSize / 32) * (kSize / 32) * 2);
    for (auto _ : state) {
        source->ReadRegion(0, source->Whole(), 32, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Jp2WholeReduced32)->Arg(1024)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
