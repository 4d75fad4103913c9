// Opening large modern PDS3 files (a 16384 x 16384 16-bit image and an 8192 x 8192 32-bit real one)
// through the whole document open sequence, side by side with GDAL reading the same file to a raw
// array (gdal_translate -of ENVI, Debian gdal-bin) in the same run. Report medians, e.g.
//   bench_modern --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "BenchImages.h"
#include "document/KeldanDoc.h"
#include "formats/Formats.h"
#include "raster/Raster.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An attached PDS3 label (no SFDU line) padded to one record, then the lines: a ramp with noise.
class ModernImageFile {
public:
    // The label fills record 1 and the pixels start at record 2, so the record length has to be
    // one image line. Both images built here have 32768-byte lines: 16384 samples of 2 bytes, or
    // 8192 of 4.
    ModernImageFile(int width, int height, bool real) {
        char tmpl[] = "/tmp/keldan-bench-modern-XXXXXX.IMG";
        // The 4 tells mkstemps to leave the ".IMG" suffix alone and replace only the six X
        // characters before it.
        const int fd = mkstemps(tmpl, 4);
        if (fd < 0)
            std::abort();
        m_path = tmpl;
        const int bytes = real ? 4 : 2;
        const size_t rb = size_t(width) * size_t(bytes);
        std::string label =
            "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = " + std::to_string(rb) +
            "\r\n^IMAGE = 2\r\nOBJECT = IMAGE\r\nLINES = " + std::to_string(height) +
            "\r\nLINE_SAMPLES = " + std::to_string(width) +
            "\r\nSAMPLE_TYPE = " + (real ? "PC_REAL" : "MSB_INTEGER") +
            "\r\nSAMPLE_BITS = " + std::to_string(bytes * 8) + "\r\nEND_OBJECT = IMAGE\r\nEND\r\n";
        // Pads with blanks up to byte rb, where ^IMAGE = 2 points because records count from 1.
        // The call would also cut a longer label, so the line length must stay above the label's.
        label.resize(rb, ' ');
        std::FILE* fp = fdopen(fd, "wb");
        std::fwrite(label.data(), 1, label.size(), fp);
        std::vector<uint8_t> line(rb);
        uint32_t noise = 1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The fixed seed and the wrapping 32-bit arithmetic give the same pixels in every
                // run, so timings of separate runs compare.
                noise = noise * 1103515245u + 12345u;
                // The ramp's product peaks at 32766 * 60000 = 1965960000 and fits 32 bits; a much
                // larger image would wrap. The top ten noise bits add 0 to 1023, so the highest
                // possible value is 59996 + 1023 = 61019.
                const uint32_t v =
                    (uint32_t(x + y) * 60000u / uint32_t(width + height) + (noise >> 22)) & 0xFFFF;
                if (real) {
                    // Quarter steps are exact in a float: 0 becomes -100 and 1000 becomes 150. The
                    // bytes are copied in host order, which agrees with PC_REAL on a little-endian
                    // machine.
                    const float f = float(v) * 0.25f - 100.0f;
                    std::memcpy(&line[4 * size_t(x)], &f, 4);
                } else {
                    line[2 * size_t(x)] = uint8_t(v >> 8);
                    line[2 * size_t(x) + 1] = uint8_t(v);
                }
            }
            std::fwrite(line.data(), 1, line.size(), fp);
        }
        std::fclose(fp);
    }
    ~ModernImageFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Written at the first call. The callers pass the result as an argument, so the writing is over
// before their timed loops start; the file stays until the program exits.
const ModernImageFile& Image16() {
    static const ModernImageFile file(16384, 16384, false);
    return file;
}
const ModernImageFile& ImageReal() {
    static const ModernImageFile file(8192, 8192, true);
    return file;
}

void Open(benchmark::State& state, const ModernImageFile& file) {
    BenchApp app;
    // The document is built and destroyed inside the loop, so its teardown is part of the measured
    // time.
    for (auto _ : state) {
        CPDSImgDoc doc;
        if (!doc.OnOpenDocument(file.Path()) || !doc.GetRaster()) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(doc.GetDIB());
    }
}

// Probing and the choice of reader happen once, outside the timing. What remains is parsing the
// layout and reading the values, the closest counterpart to GDAL's copy to a raw array.
void ReadValues(benchmark::State& state, const ModernImageFile& file) {
    const std::string head = ReadProbeBytes(file.Path());
    const CRasterFormat* format = FindRasterFormat(file.Path(), head);
    for (auto _ : state) {
        const CRaster raster = ReadRaster(format->ReadLayout(file.Path(), head));
        benchmark::DoNotOptimize(raster.Data());
    }
}

void Gdal(benchmark::State& state, const ModernImageFile& file) {
    const std::string out = file.Path() + ".envi";
    const std::string command =
        "gdal_translate -q -of ENVI '" + file.Path() + "' '" + out + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("gdal_translate failed (is gdal-bin installed?)");
            break;
        }
        // Each pass must create its output afresh, and the deletion is not part of the conversion.
        // ENVI headers may replace the extension or be appended to it, hence both .hdr names;
        // removing an absent file does no harm.
        state.PauseTiming();
        std::remove(out.c_str());
        std::remove((out + ".hdr").c_str());
        std::remove((file.Path() + ".hdr").c_str());
        std::remove((out + ".aux.xml").c_str());
        std::remove((file.Path() + ".aux.xml").c_str());
        state.ResumeTiming();
    }
}

void BM_Open16Bit16384(benchmark::State& state) {
    Open(state, Image16());
}
void BM_ReadValues16Bit16384(benchmark::State& state) {
    ReadValues(state, Image16());
}
void BM_Gdal16Bit16384(benchmark::State& state) {
    Gdal(state, Image16());
}
void BM_OpenReal8192(benchmark::State& state) {
    Open(state, ImageReal());
}
void BM_ReadValuesReal8192(benchmark::State& state) {
    ReadValues(state, ImageReal());
}
void BM_GdalReal8192(benchmark::State& state) {
    Gdal(state, ImageReal());
}

// Wall-clock time is needed because gdal_translate runs as a child process, whose work this
// process's CPU time would miss.
BENCHMARK(BM_Open16Bit16384)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadValues16Bit16384)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Gdal16Bit16384)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OpenReal8192)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadValuesReal8192)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GdalReal8192)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
