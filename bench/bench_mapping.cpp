// A brightness or contrast change during a drag: the 16-bit image re-mapped through a new table, and
// the colour-table-only change of an 8-bit image.
#include "BenchImages.h"
#include "document/KeldanDoc.h"
#include "platform/Types.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Two tables a contrast drag passes through: the identity and a stretch from 40 to 200.
std::array<TransferTable, 2> DragTables() {
    std::array<TransferTable, 2> t{};
    for (int i = 0; i < 256; ++i) {
        t[0][static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        const int s = i <= 40 ? 0 : i >= 200 ? 255 : (i - 40) * 255 / 160;
        t[1][static_cast<size_t>(i)] = static_cast<uint8_t>(s);
    }
    return t;
}

void MapImage(benchmark::State& state, int width, int height, int sampleBits) {
    const BenchImageFile file(width, height, sampleBits);
    BenchApp app;
    CPDSImgDoc doc;
    if (!doc.OnOpenDocument(file.Path()) || !doc.GetPalette()) {
        state.SkipWithError("open failed");
        return;
    }
    const auto tables = DragTables();
    size_t k = 0;
    for (auto _ : state) {
        doc.ApplyTransfer(tables[k++ & 1].data(), false);
        benchmark::ClobberMemory();
    }
    if (sampleBits == 16)
        state.SetItemsProcessed(state.iterations() * width * height); // pixels re-mapped
}

void BM_ApplyTransfer16Bit2048(benchmark::State& state) {
    MapImage(state, 2048, 2048, 16);
}
void BM_ApplyTransfer8Bit1024(benchmark::State& state) {
    MapImage(state, 1024, 1024, 8);
}

} // namespace

BENCHMARK(BM_ApplyTransfer16Bit2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyTransfer8Bit1024)->Unit(benchmark::kMicrosecond);
