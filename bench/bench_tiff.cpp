// The TIFF writer's codecs on an 8192 x 8192 16-bit picture made of the MSL Hazcam frame (real values,
// samples/modern) repeated 8 x 8, mirrored every other row of frames: deflate and ZSTD at several
// levels, one thread and four, the tiles asked for from memory so only compression and the file count.
// The "bytes" counter is the size of the file written. The chosen codec and level are
// CTiffDescription's defaults.
#include "display/TiffWriter.h"
#include "document/KeldanDoc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSide = 8192;

const std::vector<uint16_t>& Picture() {
    static const std::vector<uint16_t> picture = [] {
        std::vector<uint16_t> frame(1024 * 1024);
        const std::string path =
            std::string(KELDAN_SOURCE_DIR) + "/samples/modern/FLB_431397159EDR_F0141262FHAZ00323M1.IMG";
        CPDSImgDoc doc;
        if (doc.OnOpenDocument(path) && doc.GetRaster())
            std::memcpy(frame.data(), doc.GetRaster()->BandData(0), frame.size() * 2);
        std::vector<uint16_t> out(size_t(kSide) * kSide);
        for (uint32_t y = 0; y < kSide; ++y) {
            const uint32_t fy = (y / 1024) % 2 ? 1023 - y % 1024 : y % 1024;
            for (uint32_t x = 0; x < kSide; ++x)
                out[size_t(y) * kSide + x] = frame[size_t(fy) * 1024 + x % 1024];
        }
        return out;
    }();
    return picture;
}

void Write(benchmark::State& state, ETiffCompression compression) {
    const std::vector<uint16_t>& picture = Picture();
    CTiffDescription d;
    d.width = d.height = kSide;
    d.bitsPerSample = 16;
    d.compression = compression;
    d.compressionLevel = int(state.range(0));
    d.threads = int(state.range(1));
    auto read = [&](uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t step, uint8_t* out) {
        auto* o = reinterpret_cast<uint16_t*>(out);
        for (uint32_t r = 0; r < h; ++r)
            for (uint32_t c = 0; c < w; ++c)
                o[size_t(r) * w + c] = picture[size_t(y + r) * step * kSide + size_t(x + c) * step];
        return true;
    };
    long bytes = 0;
    for (auto _ : state) {
        std::FILE* fp = std::tmpfile();
        if (!WriteCloudOptimisedTiff(fp, d, read).empty())
            state.SkipWithError("the TIFF could not be written");
        bytes = std::ftell(fp);
        std::fclose(fp);
    }
    state.counters["bytes"] = double(bytes);
}

void Deflate(benchmark::State& state) {
    Write(state, ETiffCompression::Deflate);
}
void Zstd(benchmark::State& state) {
    Write(state, ETiffCompression::Zstd);
}

BENCHMARK(Deflate)->ArgsProduct({{1, 3, 6}, {1, 4}})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Zstd)->ArgsProduct({{1, 3, 6, 9}, {1, 4}})->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
