// The writers of keldan-cli on the display buffers of the real samples: PNG at several zlib levels,
// filters and strategies (the chosen ones are CPngOptions' defaults) against the bitmap Save As writes,
// and SHA-256 from
// libcrypto against nettle. The "bytes" counter is the size of the file written.
#include "app/cli/Digest.h"
#include "display/BitmapFile.h"
#include "display/PngWriter.h"
#include "document/KeldanDoc.h"

#include <benchmark/benchmark.h>

#ifdef KELDAN_BENCH_NETTLE
#include <nettle/sha2.h>
#endif

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const CKeldanDoc& Sample(const char* name) {
    static std::map<std::string, std::unique_ptr<CPDSCmprsDoc>> docs;
    auto& doc = docs[name];
    if (!doc) {
        doc = std::make_unique<CPDSCmprsDoc>();
        if (!doc->OnOpenDocument(std::string(KELDAN_SOURCE_DIR) + "/samples/" + name))
            std::abort();
    }
    return *doc;
}

// A stream that only counts what is written to it.
std::FILE* CountingStream(size_t* count) {
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char*, size_t n) -> ssize_t {
        *static_cast<size_t*>(cookie) += n;
        return static_cast<ssize_t>(n);
    };
    return fopencookie(count, "w", io);
}

void BM_Png(benchmark::State& state, const char* name) {
    const CKeldanDoc& doc = Sample(name);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        std::FILE* fp = CountingStream(&bytes);
        const CPngOptions options{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                  static_cast<int>(state.range(2))};
        if (!EncodePng(doc.GetDIB(), fp, options).empty())
            state.SkipWithError("encoding failed");
        std::fclose(fp);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Bmp(benchmark::State& state, const char* name) {
    const CKeldanDoc& doc = Sample(name);
    for (auto _ : state) {
        CFile file;
        if (!file.Open("/dev/null", CFile::modeCreate | CFile::modeWrite) ||
            !WriteBitmapFile(doc.GetHDIB(), file))
            state.SkipWithError("write failed");
        file.Close();
    }
    state.counters["bytes"] = static_cast<double>(doc.GetHDIB()->Size() + 14);
}

const std::vector<uint8_t>& DigestInput() {
    static const std::vector<uint8_t> data(16 << 20, 0x5a);
    return data;
}

void BM_Sha256Libcrypto(benchmark::State& state) {
    const auto& data = DigestInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(Sha256Hex(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

#ifdef KELDAN_BENCH_NETTLE
void BM_Sha256Nettle(benchmark::State& state) {
    const auto& data = DigestInput();
    uint8_t digest[SHA256_DIGEST_SIZE];
    for (auto _ : state) {
        sha256_ctx ctx;
        sha256_init(&ctx);
        sha256_update(&ctx, data.size(), data.data());
        sha256_digest(&ctx, sizeof digest, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Sha256Nettle)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// Arguments: zlib level; rows filtered with none (8), Sub (16) or Up (32); zlib's default (0) or
// Huffman-only (2) or run-length (3) strategy.
BENCHMARK_CAPTURE(BM_Png, voyager, "C2064910.IMQ")
    ->ArgsProduct({{1, 3, 6}, {8, 16, 32}, {0, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Png, viking, "F427A03.IMQ")
    ->ArgsProduct({{1, 3, 6}, {8, 16, 32}, {0, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bmp, voyager, "C2064910.IMQ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bmp, viking, "F427A03.IMQ")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256Libcrypto)->Unit(benchmark::kMillisecond);
