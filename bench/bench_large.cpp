// Large uncompressed images through the whole document open sequence (one sequential pass of reads
// straight into the rows, the 16-bit samples prepared as they arrive, the histogram counted), and the
// histogram count alone. The images are written once, before their first benchmark runs.
#include "BenchImages.h"
#include "document/KeldanDoc.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

const BenchImageFile& Image(int width, int height, int bits) {
    static std::map<std::tuple<int, int, int>, std::unique_ptr<BenchImageFile>> files;
    auto& file = files[{width, height, bits}];
    if (!file) {
        files.clear(); // one large file on disk at a time
        file = std::make_unique<BenchImageFile>(width, height, bits);
    }
    return *file;
}

void BM_OpenLarge(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    const std::string& path = Image(size, size, bits).Path();
    BenchApp app;
    for (auto _ : state) {
        CPDSImgDoc doc;
        if (!doc.OnOpenDocument(path)) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(doc.GetHistogram());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{size} * size * (bits / 8));
}
BENCHMARK(BM_OpenLarge)->Args({8192, 8})->Args({16384, 8})->Args({8192, 16})->Unit(benchmark::kMillisecond);

void BM_HistogramLarge(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    BenchApp app;
    CPDSImgDoc doc;
    if (!doc.OnOpenDocument(Image(size, size, 8).Path())) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.ComputeHistogram(doc.GetDIB()));
    state.SetBytesProcessed(state.iterations() * int64_t{size} * size);
}
BENCHMARK(BM_HistogramLarge)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace
