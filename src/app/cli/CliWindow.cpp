/*
 * Reads the options for a partial or sampled read, hands them to the document before it opens, and
 * lets Ctrl+C stop that read. The signal handler only sets a flag; the progress callback installed
 * by ApplyWindowOptions looks at it on each call and returns false once it is set.
 * CancelOnInterrupt has to be called for the flag to be set at all.
 */
#include "app/cli/CliWindow.h"

#include "document/KeldanDoc.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Nothing here clears it, so after one Ctrl+C every later read with this callback is told to stop
// too.
std::atomic<bool> g_bInterrupted{false};

void OnInterrupt(int) {
    g_bInterrupted.store(true);
    // The next Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

// The whole text must be a number of at least least; "5x", an empty text and an overflowing number
// give none.
std::optional<int64_t> Whole(const char* text, int64_t least) {
    int64_t n = 0;
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, n);
    if (r.ec != std::errc() || r.ptr != end || n < least)
        return std::nullopt;
    return n;
}

} // namespace

int ParseWindowOption(int argc, char** argv, int& i, CWindowOptions& o) {
    const std::string arg = argv[i];
    if (arg == "--sampled") {
        o.bSampled = true;
        return 1;
    }
    if (arg == "--reduce") {
        std::optional<int64_t> f;
        if (i + 1 >= argc || !(f = Whole(argv[i + 1], 1))) {
            std::fputs("keldan-cli: --reduce needs a whole number of at least 1\n", stderr);
            return -1;
        }
        o.reduce = *f;
        // i is left on the last value used, so the caller's loop still has to step on. After an
        // error it has not moved.
        ++i;
        return 1;
    }
    if (arg == "--region") {
        std::optional<int64_t> v[4];
        for (int k = 0; k < 4; ++k)
            if (i + 1 + k >= argc || !(v[k] = Whole(argv[i + 1 + k], 1))) {
                std::fputs(
                    "keldan-cli: --region needs LINE SAMPLE HEIGHT WIDTH, whole numbers of at least 1\n",
                    stderr);
                return -1;
            }
        // Line and sample go from counting from 1 to counting from 0, the sizes stay: "11 21 100
        // 200" becomes {10, 20, 100, 200}.
        o.region = RasterRect{*v[0] - 1, *v[1] - 1, *v[2], *v[3]};
        i += 4;
        return 1;
    }
    return 0;
}

void ApplyWindowOptions(CKeldanDoc& doc, const CWindowOptions& o) {
    doc.SetOpenWindow(o.region, o.reduce);
    doc.SetOpenStatistics(o.bSampled ? CKeldanDoc::EOpenStatistics::Sampled
                                     : CKeldanDoc::EOpenStatistics::Exact);
    // Progress on a terminal, every whole per cent; Ctrl+C stops the read.
    const bool bTerminal = isatty(STDERR_FILENO);
    // last lives in the callback between calls, so a line is printed only when the whole per cent
    // changes; it starts at -1 so that 0% shows as well. At 100 the text is overwritten with
    // blanks.
    doc.SetProgress([bTerminal, last = -1](uint64_t done, uint64_t total) mutable {
        if (bTerminal && total) {
            const int percent = int(done * 100 / total);
            if (percent != last) {
                last = percent;
                std::fprintf(stderr, "\rreading %d%%%s", percent, percent == 100 ? "\r           \r" : "");
            }
        }
        return !IsInterrupted();
    });
}

void CancelOnInterrupt() {
    std::signal(SIGINT, OnInterrupt);
}

bool IsInterrupted() {
    return g_bInterrupted.load();
}
