// Images read on demand: one 1920 x 1080 frame of a view (its values through the tile and level cache,
// then the display mapping) at 1:1 and at reduced levels, cold (tiles read from the file) and warm (a
// pan that finds its tiles cached); a probe's single value; the sampled and the exact statistics.
// The image is a sparse 16-bit file of 40 000 x 40 000 samples (3.2 GB claimed, a band of values
// every 1000th line), written once in the temporary folder and removed at the end.
#include "raster/Raster.h"
#include "raster/RasterSource.h"
#include "raster/TileCache.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int64_t kSide = 40000;

struct HugeFile {
    std::string path;
    RasterLayout layout;
    HugeFile() {
        path = (std::filesystem::temp_directory_path() / ("keldan-bench-source-" + std::to_string(getpid())))
                   .string();
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd >= 0) {
            if (::ftruncate(fd, off_t(kSide * kSide * 2)) != 0)
                std::perror("ftruncate");
            std::vector<uint8_t> line(size_t(kSide * 2));
            for (int64_t y = 0; y < kSide; y += 1000) {
                for (size_t i = 0; i < line.size(); ++i)
                    line[i] = uint8_t((size_t(y) + i * 7) & 0xFF);
                if (::pwrite(fd, line.data(), line.size(), off_t(y * kSide * 2)) < 0)
                    std::perror("pwrite");
            }
            ::close(fd);
        }
        layout.m_strDataFile = path;
        layout.m_eType = ESampleType::UInt16;
        layout.m_eOrder = EByteOrder::Msb;
        layout.m_nLines = layout.m_nSamples = kSide;
    }
    ~HugeFile() { std::remove(path.c_str()); }
};

const HugeFile& File() {
    static HugeFile file;
    return file;
}

// One frame: the visible rectangle's values at the level's step, mapped to 16-bit display samples.
void Frame(const IRasterSource& source, const CValueMapper& mapper, int64_t line, int64_t sample,
           int64_t step, std::vector<uint8_t>& values, std::vector<uint16_t>& shown) {
    const int64_t w = 1920, h = 1080;
    const RasterRect rect{line, sample, std::min(h * step, kSide - line), std::min(w * step, kSide - sample)};
    const uint64_t n = uint64_t(ReducedCount(rect.m_nLines, step) * ReducedCount(rect.m_nSamples, step));
    values.resize(size_t(n * 2));
    shown.resize(size_t(n));
    source.ReadRegion(0, rect, step, values.data());
    mapper.Map(values.data(), n, shown.data());
}

// A pan across the image at the level: each frame moves by a quarter of the view; cold = new tiles.
void BM_ViewFrame(benchmark::State& state) {
    const int64_t step = state.range(0);
    const bool bWarm = state.range(1) != 0;
    CTileCache cache(uint64_t(512) << 20);
    const CCachedRasterSource source(std::make_shared<CRawRasterSource>(File().layout), cache, 512);
    const CValueMapper mapper(source.GetLayout(), RasterRange{0, 65535});
    std::vector<uint8_t> values;
    std::vector<uint16_t> shown;
    int64_t x = 0, y = 0;
    for (auto _ : state) {
        if (!bWarm) {
            // Never the same place twice: every frame reads its tiles from the file.
            x += 480 * step;
            if (x + 1920 * step > kSide) {
                x = 0;
                y += 1080 * step;
                if (y + 1080 * step > kSide) {
                    y = 0;
                    state.PauseTiming();
                    cache.Clear();
                    state.ResumeTiming();
                }
            }
        }
        Frame(source, mapper, (y / step) * step, (x / step) * step, step, values, shown);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_ViewFrame)
    ->ArgsProduct({{1, 4, 16}, {0, 1}})
    ->ArgNames({"step", "warm"})
    ->Unit(benchmark::kMillisecond);

void BM_ProbeValue(benchmark::State& state) {
    const CRawRasterSource source(File().layout);
    uint16_t v = 0;
    int64_t at = 12345;
    for (auto _ : state) {
        at = (at * 7919 + 17) % kSide;
        source.ReadRegion(0, {at, (at * 3) % kSide, 1, 1}, 1, reinterpret_cast<uint8_t*>(&v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ProbeValue)->Unit(benchmark::kMicrosecond);

void BM_Statistics(benchmark::State& state) {
    const bool bSampled = state.range(0) != 0;
    const CRawRasterSource source(File().layout);
    for (auto _ : state) {
        const RasterStatistics stats = ComputeStatistics(source, 0, bSampled);
        benchmark::DoNotOptimize(stats.m_range);
    }
    state.SetBytesProcessed(
        state.iterations() *
        int64_t(bSampled ? (kSide + SampledLineStep(kSide) - 1) / SampledLineStep(kSide) : kSide) * kSide *
        2);
}
BENCHMARK(BM_Statistics)->Arg(1)->Arg(0)->ArgName("sampled")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
