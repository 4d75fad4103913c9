// Time to open the real samples, and a large generated 16-bit image, through the whole document open
// sequence.
#include "BenchImages.h"
#include "document/KeldanDoc.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

template <class Doc> void OpenFile(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Doc doc;
        if (!doc.OnOpenDocument(path)) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(doc.GetDIB());
    }
}

std::string Sample(const char* name) {
    return std::string(KELDAN_SOURCE_DIR) + "/samples/" + name;
}

const BenchImageFile& Large16Bit() {
    static const BenchImageFile file(2048, 2048, 16);
    return file;
}
// Written before the first benchmark runs, not inside its timing.
const BenchImageFile& g_large16 = Large16Bit();

void BM_OpenVoyagerCompressed(benchmark::State& state) {
    OpenFile<CPDSCmprsDoc>(state, Sample("C2064910.IMQ"));
}
void BM_OpenVikingCompressed(benchmark::State& state) {
    OpenFile<CPDSCmprsDoc>(state, Sample("F427A03.IMQ"));
}
void BM_OpenVoyagerUncompressed(benchmark::State& state) {
    OpenFile<CPDSImgDoc>(state, Sample("C2064910.IMG"));
}
void BM_Open16Bit2048(benchmark::State& state) {
    OpenFile<CPDSImgDoc>(state, g_large16.Path());
}

} // namespace

BENCHMARK(BM_OpenVoyagerCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVikingCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVoyagerUncompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open16Bit2048)->Unit(benchmark::kMillisecond);
