// Next steps in a directory of many files: the lookup of the current name in the kept listing of a
// directory that has not changed lately (an archive), the listing and sort again at every step in one
// that has just changed, and a walk through all of a directory's files.
#include "files/Navigation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class LargeDirectory {
public:
    // settled: the directory's entries last changed an hour ago, so its listing is kept.
    LargeDirectory(int nFiles, bool settled) {
        char tmpl[] = "/tmp/keldan-bench-XXXXXX";
        m_path = mkdtemp(tmpl);
        char name[32];
        for (int i = 0; i < nFiles; ++i) {
            std::snprintf(name, sizeof name, "/C%07d.IMQ", i);
            std::ofstream(m_path + name).put('x');
        }
        if (settled)
            std::filesystem::last_write_time(m_path, std::filesystem::file_time_type::clock::now() -
                                                         std::chrono::hours(1));
    }
    ~LargeDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string FileName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "C%07d.IMQ", i);
    return name;
}

// One step from the middle of the directory, again and again: from the second step on, the directory's
// status is read and the name looked up in the kept listing.
void BM_StepInLargeDirectory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LargeDirectory dir(n, true);
    const std::string name = FileName(n / 2);
    benchmark::DoNotOptimize(FindNeighbourFile(dir.Path(), name, "imq", 0)); // the first step lists
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNeighbourFile(dir.Path(), name, "imq", 0));
}
BENCHMARK(BM_StepInLargeDirectory)->Arg(1000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A directory changed a moment ago is listed and sorted again at every step, as every step once did.
void BM_StepInJustChangedDirectory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LargeDirectory dir(n, false);
    const std::string name = FileName(n / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNeighbourFile(dir.Path(), name, "imq", 0));
}
BENCHMARK(BM_StepInJustChangedDirectory)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Next from the first file to the last, through the whole walk's search as a run of keldan-cli walk
// makes it: time per step.
void BM_WalkWholeDirectory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LargeDirectory dir(n, true);
    const std::string first = dir.Path() + "/" + FileName(0);
    int64_t steps = 0;
    for (auto _ : state) {
        std::string path = first;
        while (std::optional<std::string> next = FindStepFile(path, 0, {}, dir.Path())) {
            path = std::move(*next);
            ++steps;
        }
        if (path != dir.Path() + "/" + FileName(n - 1))
            state.SkipWithError("the walk did not end at the last file");
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_WalkWholeDirectory)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
