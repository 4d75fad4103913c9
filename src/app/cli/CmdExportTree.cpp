// export --to DIR [options] PATH...: every image file of the given files and trees, in the walk order of
// Next, converted as `export FILE OUT` converts one (ExportFile), by a pool of worker threads. Each
// worker opens one document at a time with services of its own, so memory is bounded by the workers'
// images (and the list of names), whatever the size of the tree. Results are told in the walk order as
// soon as all the files before them are done, so the output (files, --jsonl lines, messages) does not
// depend on -j.
#include "app/cli/CliOutput.h"
#include "app/cli/Commands.h"
#include "app/cli/ExportFile.h"
#include "document/DocTemplates.h"
#include "files/Path.h"
#include "files/TreeWalk.h"
#include "platform/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Set by the signal handler, read by the workers: lock-free, so both may touch it.
std::atomic<int> g_interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);
extern "C" void OnInterrupt(int sig) {
    // The signal number is never zero, so the one value serves as the flag the loops test and as
    // the base of the exit code.
    g_interrupted = sig;
}

int TreeUsage() {
    std::fputs(
        "usage: keldan-cli export --to DIR [--format png|bmp|npy|tiff] [--values] [-j N] [--shard K/N] "
        "[--overwrite]\n"
        "                         [--jsonl] [--quiet] [--top DIR] [--auto|--no-auto] [--palette PALFILE]\n"
        "                         [--ends LOW HIGH] [--ends-value LO HI] [--brightness B] [--contrast C] "
        "[--negative] [--band N]\n"
        "                         [--stretch minmax|percent[:A,B]|equalize|log|sqrt|zscale] [--array N] "
        "PATH...\n",
        stderr);
    return 2;
}

// Errors that the next file would most likely meet too: no space, quota used up, file-size limit.
// They stop the whole run, where other failures cost only their own file.
bool IsDiskFull(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// One file to convert, or one directory that could not be listed; in that case item.error is set
// and output stays empty.
struct CJob {
    CWalkItem item;
    std::string output;
    std::string duplicateOf; // not empty: an earlier file of the run writes the same output
};

struct CResult {
    // Set last by Work and stored under CRun::mutex with the rest, so whoever sees it true under
    // that lock sees a complete result.
    bool bDone = false;
    bool bOk = false;
    bool bSkipped = false;
    std::vector<std::string> messages;
    double seconds = 0;
    uint64_t bytes = 0; // of the source file
};

struct CRun {
    std::vector<CJob> jobs;
    ExportFormat format = ExportFormat::Png;
    CDisplayOptions display;
    std::string outDir; // every output is made below it without following a link (CAtomicFile::CBeneath)
    bool bOverwrite = false;

    // One slot for each job at the same index, sized before the workers start so that it never
    // moves; the slots are read and written under mutex.
    std::vector<CResult> results;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::string stopReason; // under mutex
};

CResult Work(CRun& run, const CJob& job) {
    CResult r;
    const auto start = Clock::now();
    if (!job.item.error.empty()) {
        r.messages.push_back("this directory cannot be listed: " + job.item.error);
    } else if (!job.duplicateOf.empty()) {
        r.messages.push_back(job.output + " is also the output of " + job.duplicateOf);
    } else {
        struct stat st {};
        if (stat(job.item.path.c_str(), &st) == 0)
            r.bytes = static_cast<uint64_t>(st.st_size);
        std::error_code ec;
        if (!run.bOverwrite && fs::exists(fs::symlink_status(job.output, ec))) {
            r.bSkipped = r.bOk = true;
        } else {
            const fs::path dir = fs::path(job.output).parent_path();
            // Folders below DIR are made and entered without following links: a planted link there
            // cannot send an output outside DIR.
            const int err =
                dir.string() == run.outDir ? 0 : CAtomicFile::MakeFoldersBeneath(run.outDir, dir.string());
            if (err) {
                r.messages.push_back(
                    "cannot create " + dir.string() + ": " +
                    (err == ELOOP || err == ENOTDIR
                         ? std::string("a folder on the way is a symbolic link or no folder, "
                                       "which is not followed below ") +
                               run.outDir
                         : std::string(std::strerror(err))));
                if (IsDiskFull(err)) {
                    std::lock_guard lock(run.mutex);
                    run.stopReason = std::strerror(err);
                    run.stop = true;
                }
            } else {
                const CAtomicFile::CBeneath beneath(run.outDir);
                CExportOutcome outcome = ExportFile(job.item.path, job.output, run.format, run.display, {});
                r.bOk = outcome.bOk;
                r.messages = std::move(outcome.messages);
                if (!r.bOk && IsDiskFull(outcome.nWriteError)) {
                    std::lock_guard lock(run.mutex);
                    if (run.stopReason.empty())
                        run.stopReason = std::strerror(outcome.nWriteError);
                    run.stop = true;
                }
            }
        }
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.bDone = true;
    return r;
}

void Worker(CRun& run) {
    for (;;) {
        // Asked before an index is taken, never after: a taken job is always worked and stored. As
        // indexes are handed out in ascending order, the finished jobs form a run without gaps
        // once the workers have joined.
        if (run.stop || g_interrupted)
            break;
        // The atomic increment gives each index to one worker. The counter may end past the number
        // of jobs, by one for each worker that finds nothing left.
        const size_t i = run.next++;
        if (i >= run.jobs.size())
            break;
        CResult r = Work(run, run.jobs[i]);
        {
            std::lock_guard lock(run.mutex);
            run.results[i] = std::move(r);
        }
        // Sent after the lock is released, so the woken main thread does not have to wait for it
        // at once.
        run.changed.notify_one();
    }
    // A last wake-up, so that the main thread notices a stop without sitting out its timeout.
    run.changed.notify_one();
}

// Keeps each message on one line of standard error. Every CR and LF becomes a space, so a CR LF
// pair gives two.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// Rounds to whole seconds first, so that 59.6 gives 1:00 and not 0:60; 3725.4 gives 1:02:05. Hours
// appear only from 3600 seconds on.
std::string Duration(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// The progress line on a terminal: files done of the total, the rate of source bytes, the time left.
class CProgress {
public:
    explicit CProgress(bool bShown) : m_bShown(bShown) {}
    void Draw(size_t done, size_t total, uint64_t bytes, Clock::time_point start, bool bForce) {
        if (!m_bShown)
            return;
        const auto now = Clock::now();
        // Redraws only when the count has changed and 100 ms have passed, so many small files do
        // not flood the terminal.
        if (!bForce && (done == m_nDrawn || now - m_last < std::chrono::milliseconds(100)))
            return;
        m_last = now;
        m_nDrawn = done;
        const double elapsed = std::chrono::duration<double>(now - start).count();
        const double rate = elapsed > 0 ? static_cast<double>(bytes) / elapsed : 0;
        std::string left = "--:--";
        // The time left assumes the average so far: 50 of 200 files in 10 s is 0.2 s each, so the
        // 150 others give 0:30. With nothing done there is no average, and the dashes stay.
        if (done > 0 && done < total)
            left = Duration(elapsed / static_cast<double>(done) * static_cast<double>(total - done));
        else if (done == total)
            left = "0:00";
        // Goes back to the start of the line and erases it, so a shorter text leaves no remains.
        // No newline follows, hence the explicit flush.
        std::fprintf(stderr, "\r\033[K%zu/%zu files  %.1f MB/s  %s left", done, total, rate / 1e6,
                     left.c_str());
        std::fflush(stderr);
        m_bOnScreen = true;
    }
    // Must come before other text goes to the terminal, or that text would be appended to the
    // progress line. Does nothing when no line is on screen.
    void Clear() {
        if (m_bOnScreen)
            std::fputs("\r\033[K", stderr);
        m_bOnScreen = false;
    }

private:
    bool m_bShown;
    bool m_bOnScreen = false;
    // The largest size_t, which no count of files equals, so a first call with 0 done is not taken
    // for a repeat.
    size_t m_nDrawn = static_cast<size_t>(-1);
    Clock::time_point m_last{};
};

void Tell(const CJob& job, const CResult& r, bool bJsonl) {
    for (const std::string& m : r.messages)
        std::fprintf(stderr, "keldan-cli: %s: %s\n", job.item.path.c_str(), OneLine(m).c_str());
    if (!bJsonl)
        return;
    nlohmann::json line = {{"file", job.item.path},
                           {"output", job.item.error.empty() ? nlohmann::json(job.output) : nlohmann::json()},
                           {"ok", r.bOk},
                           {"skipped", r.bSkipped},
                           {"messages", r.messages},
                           {"seconds", r.seconds}};
    // The exact bytes of a name that is not UTF-8, beside its text (CliOutput.h).
    if (!IsUtf8(job.item.path))
        line["file_bytes"] = PercentEscapeInvalidUtf8(job.item.path);
    if (job.item.error.empty() && !IsUtf8(job.output))
        line["output_bytes"] = PercentEscapeInvalidUtf8(job.output);
    // Names are bytes and need not be UTF-8: invalid sequences become U+FFFD, the *_bytes members
    // above give them exactly.
    std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

} // namespace

int CmdExportTree(int argc, char** argv) {
    CRun run;
    std::string to, top;
    std::vector<std::string> paths;
    unsigned long nThreads = 0, shardK = 1, shardN = 1;
    bool bJsonl = false, bQuiet = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return !out.empty();
        };
        std::string text;
        if (int taken = ParseDisplayOption(argc, argv, i, run.display)) {
            if (taken < 0)
                return taken == -1 ? TreeUsage() : 2;
        } else if (arg == "--to") {
            if (!value(to))
                return TreeUsage();
        } else if (arg == "--top") {
            if (!value(top))
                return TreeUsage();
        } else if (arg == "--format") {
            if (!value(text))
                return TreeUsage();
            if (text == "png") {
                run.format = ExportFormat::Png;
            } else if (text == "bmp") {
                run.format = ExportFormat::Bmp;
            } else if (text == "npy") {
                run.format = ExportFormat::Npy;
            } else if (text == "tiff") {
                run.format = ExportFormat::Tiff;
            } else {
                std::fprintf(stderr, "keldan-cli: unknown format '%s' (png, bmp, npy or tiff)\n",
                             text.c_str());
                return 2;
            }
        } else if (arg == "-j" || arg == "--jobs") {
            if (!value(text) || !ParseCount(text, nThreads)) {
                std::fputs("keldan-cli: -j needs a positive number\n", stderr);
                return 2;
            }
        } else if (arg == "--shard") {
            const size_t slash = value(text) ? text.find('/') : std::string::npos;
            if (slash == std::string::npos || !ParseCount(text.substr(0, slash), shardK) ||
                !ParseCount(text.substr(slash + 1), shardN) || shardK > shardN) {
                std::fputs("keldan-cli: --shard needs K/N with 1 <= K <= N\n", stderr);
                return 2;
            }
        } else if (arg == "--overwrite") {
            run.bOverwrite = true;
        } else if (arg == "--jsonl") {
            bJsonl = true;
        } else if (arg == "--quiet" || arg == "-q") {
            bQuiet = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", arg.c_str());
            return TreeUsage();
        } else {
            paths.push_back(arg);
        }
    }
    if (to.empty() || paths.empty())
        return TreeUsage();
    if (!top.empty()) {
        const std::string wholeTop = WholePath(top);
        for (const std::string& p : paths) {
            const std::string whole = WholePath(p);
            if (whole != wholeTop && whole.compare(0, wholeTop.size() + 1, wholeTop + "/") != 0) {
                std::fprintf(stderr, "keldan-cli: %s is not inside %s\n", p.c_str(), top.c_str());
                return 2;
            }
        }
    }

    const std::string outDir = WholePath(to);
    if (run.display.bValues && run.format != ExportFormat::Tiff && run.format != ExportFormat::Npy) {
        std::fputs("keldan-cli: --values needs --format tiff (or npy)\n", stderr);
        return TreeUsage();
    }
    run.outDir = outDir;
    // DIR itself is made as named (links in it followed: the user chose it); below it nothing is followed.
    {
        std::error_code ec;
        fs::create_directories(outDir, ec);
    }
    const char* ext = run.format == ExportFormat::Png    ? ".png"
                      : run.format == ExportFormat::Bmp  ? ".bmp"
                      : run.format == ExportFormat::Tiff ? ".tif"
                                                         : ".npy";
    std::vector<CWalkItem> items = CollectWalk(paths, IsRegisteredExtension);
    std::set<std::string> outputs;
    std::vector<std::string> owners;
    for (size_t pos = shardK - 1; pos < items.size(); pos += shardN) {
        CJob job{std::move(items[pos]), {}, {}};
        if (job.item.error.empty()) {
            job.output = outDir + "/" + job.item.relative + ext;
            if (!outputs.insert(job.output).second)
                for (const CJob& earlier : run.jobs)
                    if (earlier.output == job.output && earlier.duplicateOf.empty())
                        job.duplicateOf = earlier.item.path;
        }
        run.jobs.push_back(std::move(job));
    }
    run.results.resize(run.jobs.size());

    // Ctrl+C: no new file is started, the ones being written are finished (or their temporary files
    // removed), and what is done is told.
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{};
    sigaction(SIGINT, &sa, &oldInt);
    sigaction(SIGTERM, &sa, &oldTerm);

    const unsigned workers = static_cast<unsigned>(
        std::min<unsigned long>(nThreads ? nThreads : MachineCores(), std::max<size_t>(run.jobs.size(), 1)));
    const auto start = Clock::now();
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back(Worker, std::ref(run));

    CProgress progress(!bQuiet && isatty(STDERR_FILENO));
    size_t told = 0, converted = 0, skipped = 0, failed = 0;
    uint64_t bytes = 0;
    auto tellReady = [&] {
        std::vector<std::pair<size_t, CResult>> ready;
        {
            std::lock_guard lock(run.mutex);
            while (told < run.jobs.size() && run.results[told].bDone) {
                ready.emplace_back(told, std::move(run.results[told]));
                ++told;
            }
        }
        if (!ready.empty())
            progress.Clear();
        for (auto& [i, r] : ready) {
            Tell(run.jobs[i], r, bJsonl);
            bytes += r.bytes;
            (r.bSkipped ? skipped : r.bOk ? converted : failed)++;
        }
    };
    while (told < run.jobs.size() && !run.stop && !g_interrupted) {
        {
            std::unique_lock lock(run.mutex);
            run.changed.wait_for(lock, std::chrono::milliseconds(100));
        }
        tellReady();
        progress.Draw(told, run.jobs.size(), bytes, start, false);
    }
    // After a stop the workers finish the files they have taken; every taken file is told.
    for (std::thread& t : pool)
        t.join();
    tellReady();
    progress.Clear();
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);

    const size_t notDone = run.jobs.size() - told;
    std::string summary = std::to_string(converted) + " converted, " + std::to_string(skipped) +
                          " skipped, " + std::to_string(failed) + " failed";
    if (notDone)
        summary += ", " + std::to_string(notDone) + " not done";
    if (g_interrupted)
        summary += " (interrupted)";
    else if (!run.stopReason.empty())
        summary += " (stopped: " + run.stopReason + ")";
    std::fprintf(stderr, "keldan-cli: %s\n", summary.c_str());
    if (g_interrupted)
        return 128 + g_interrupted; // 130 after Ctrl+C
    return failed || notDone ? 1 : 0;
}
