// Time to open the real samples through the whole document open sequence.
#include "document/KeldanDoc.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

template <class Doc> void OpenSample(benchmark::State& state, const char* name) {
    const std::string path = std::string(KELDAN_SOURCE_DIR) + "/samples/" + name;
    for (auto _ : state) {
        Doc doc;
        if (!doc.OnOpenDocument(path)) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(doc.GetDIB());
    }
}

void BM_OpenVoyagerCompressed(benchmark::State& state) {
    OpenSample<CPDSCmprsDoc>(state, "C2064910.IMQ");
}
void BM_OpenVikingCompressed(benchmark::State& state) {
    OpenSample<CPDSCmprsDoc>(state, "F427A03.IMQ");
}
void BM_OpenVoyagerUncompressed(benchmark::State& state) {
    OpenSample<CPDSImgDoc>(state, "C2064910.IMG");
}

} // namespace

BENCHMARK(BM_OpenVoyagerCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVikingCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVoyagerUncompressed)->Unit(benchmark::kMillisecond);
