// What a crafted input could once make quadratic, at the sizes that showed it: a PDS4 label with
// 100 000 namespace declarations and as many elements (17.6 s before the declarations were gathered
// once), and the pairing of labels with data files in a level of 100 000 detached labels (118 s for
// export --to before the stems were put in a set). Both should grow linearly with the count.
#include "files/TreeWalk.h"
#include "formats/pds4/PDS4Label.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string NamespaceLabel(int n) {
    std::string xml = "<Product_Observational xmlns=\"http://pds.nasa.gov/pds4/pds/v1\"";
    for (int i = 0; i < n; ++i)
        xml += " xmlns:n" + std::to_string(i) + "=\"urn:n" + std::to_string(i) + "\"";
    xml += ">";
    // Elements of a name the reader looks for, so that each one's namespace is asked.
    const std::string last = "n" + std::to_string(n - 1);
    for (int i = 0; i < n; ++i)
        xml += "<" + last + ":File_Area_Observational/>";
    return xml + "</Product_Observational>\n";
}

void BM_PDS4Namespaces(benchmark::State& state) {
    const std::string xml = NamespaceLabel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CPDS4Product product;
        benchmark::DoNotOptimize(ReadPDS4Label(xml, product));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_PDS4Namespaces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A level of n detached labels with no data beside them, and one image.
void BM_PairLabels(benchmark::State& state) {
    char tmpl[] = "/tmp/keldan-bench-pair-XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    const std::string dir = tmpl;
    const int n = static_cast<int>(state.range(0));
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "/L%06d.LBL", i);
        if (std::FILE* fp = std::fopen((dir + name).c_str(), "w"))
            std::fclose(fp);
    }
    if (std::FILE* fp = std::fopen((dir + "/L000007.IMG").c_str(), "w"))
        std::fclose(fp);
    const auto keep = [](const std::string&) { return true; };
    for (auto _ : state)
        benchmark::DoNotOptimize(CollectWalk({dir}, keep));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PairLabels)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
