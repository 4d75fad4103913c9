// walk FILE [--back] [--limit N] [--top DIR]: the files that pressing Next (or Previous) again and again
// would try to open, found exactly as a step searches; nothing is opened, so a damaged file is listed
// too. --top keeps the walk inside DIR's tree (a mounted volume, say) instead of the whole file system;
// without it $KELDAN_WALK_TOP does, as it does for the viewer.
#include "app/cli/Commands.h"

#include "files/Navigation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {
int WalkUsage() {
    std::fputs("usage: keldan-cli walk FILE [--back] [--limit N] [--top DIR]\n", stderr);
    return 2;
}

// The whole, normal form of a path as the walk uses it: no trailing "/", the root as "".
bool WalkPath(const char* arg, std::string& out) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(arg, ec);
    if (ec) {
        std::fprintf(stderr, "keldan-cli: %s: %s\n", arg, ec.message().c_str());
        return false;
    }
    out = p.lexically_normal().string();
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return true;
}
} // namespace

int CmdWalk(int argc, char** argv) {
    const char* file = nullptr;
    const char* top = nullptr;
    int nDirection = 0;
    unsigned long long nLimit = 0; // 0: to the end of the walk
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--back")) {
            nDirection = 1;
        } else if (!std::strcmp(argv[i], "--limit")) {
            if (++i >= argc)
                return WalkUsage();
            char* end = nullptr;
            errno = 0;
            nLimit = std::strtoull(argv[i], &end, 10);
            if (!*argv[i] || *end || errno || argv[i][0] == '-' || nLimit == 0) {
                std::fprintf(stderr, "keldan-cli: --limit needs a positive number, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--top")) {
            if (++i >= argc || !*argv[i])
                return WalkUsage();
            top = argv[i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", argv[i]);
            return WalkUsage();
        } else if (!file) {
            file = argv[i];
        } else {
            return WalkUsage();
        }
    }
    if (!file || !*file)
        return WalkUsage();

    // The walk works on whole paths; the given file need not exist.
    std::string path, strTop = GetWalkTop(); // as a step in the viewer, unless --top says otherwise
    if (!WalkPath(file, path) || (top && !WalkPath(top, strTop)))
        return 1;
    if (top && path.compare(0, strTop.size() + 1, strTop + "/") != 0) {
        std::fprintf(stderr, "keldan-cli: %s is not inside %s\n", file, top);
        return 2;
    }

    for (unsigned long long n = 0; nLimit == 0 || n < nLimit; ++n) {
        std::optional<std::string> next = FindStepFile(path, nDirection, {}, strTop);
        if (!next)
            break;
        path = *next;
        std::fputs(path.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
