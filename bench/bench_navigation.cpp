// One Next step in a directory of many files: the listing, its sort and the lookup of the current name.
#include "files/Navigation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class LargeDirectory {
public:
    explicit LargeDirectory(int nFiles) {
        char tmpl[] = "/tmp/keldan-bench-XXXXXX";
        m_path = mkdtemp(tmpl);
        char name[32];
        for (int i = 0; i < nFiles; ++i) {
            std::snprintf(name, sizeof name, "/C%07d.IMQ", i);
            std::ofstream(m_path + name).put('x');
        }
    }
    ~LargeDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void BM_StepInLargeDirectory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LargeDirectory dir(n);
    char name[32];
    std::snprintf(name, sizeof name, "C%07d.IMQ", n / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNeighbourFile(dir.Path(), name, "imq", 0));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepInLargeDirectory)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
