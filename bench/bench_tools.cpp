// What the tools cost: one readout (the probe and its text) as the pointer moves, making the probe for
// an image (its label's map projection read again), and each stretch's table over a real histogram.
#include "brightness/Stretch.h"
#include "document/KeldanDoc.h"
#include "info/PixelProbe.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

std::string Source(const char* rel) {
    return std::string(KELDAN_SOURCE_DIR) + "/" + rel;
}

// The documents open without services: no dialog, no stretch, grey levels through the identity table.
CKeldanDoc& Opened(const char* rel) {
    static std::map<std::string, std::unique_ptr<CKeldanDoc>> docs;
    auto& doc = docs[rel];
    if (!doc) {
        doc = std::make_unique<CPDSImgDoc>();
        doc->OnOpenDocument(Source(rel));
    }
    return *doc;
}

void Readout(benchmark::State& state, const char* rel) {
    const CKeldanDoc& doc = Opened(rel);
    const CPixelProbe probe(doc);
    const CSize size = doc.GetImageSize();
    int64_t line = 1, sample = 1;
    for (auto _ : state) {
        const auto r = probe.At(line, sample);
        if (!r) {
            state.SkipWithError("no pixel");
            break;
        }
        benchmark::DoNotOptimize(ProbeText(*r));
        line = line % size.cy + 1;
        sample = sample % size.cx + 1;
    }
}

void BM_ReadoutSfduMap(benchmark::State& state) {
    Readout(state, "samples/FF17.IMG");
}
void BM_ReadoutPds3Map(benchmark::State& state) {
    Readout(state, "samples/modern/FF01.LBL");
}
void BM_ReadoutPds4Map(benchmark::State& state) {
    Readout(state, "tests/fixtures/map/map_polar_pds4.xml");
}
void BM_Readout16Bit(benchmark::State& state) {
    Readout(state, "samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG");
}

void BM_MakeProbePds3(benchmark::State& state) {
    const CKeldanDoc& doc = Opened("samples/modern/FF01.LBL");
    for (auto _ : state)
        benchmark::DoNotOptimize(CPixelProbe(doc).GetProjection());
}

void BM_StretchTables(benchmark::State& state) {
    const uint32_t* histogram = Opened("samples/C2064910.IMG").GetHistogram();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PercentEnds(histogram, 0.5, 99.5));
        benchmark::DoNotOptimize(EqualizeTable(histogram));
        benchmark::DoNotOptimize(CurveTable(STRETCH_LOG, 10, 200));
    }
}

} // namespace

BENCHMARK(BM_ReadoutSfduMap);
BENCHMARK(BM_ReadoutPds3Map);
BENCHMARK(BM_ReadoutPds4Map);
BENCHMARK(BM_Readout16Bit);
BENCHMARK(BM_MakeProbePds3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchTables)->Unit(benchmark::kMicrosecond);
