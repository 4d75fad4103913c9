// walk FILE [--back] [--limit N] [--top DIR]: the files that pressing Next (or Previous) again and again
// would try to open, found exactly as a step searches; nothing is opened, so a damaged file is listed
// too. --top keeps the walk inside DIR's tree (a mounted volume, say) instead of the whole file system;
// without it $KELDAN_WALK_TOP does, as it does for the viewer.
// Output: one name per line with "\\" and control characters escaped ("\\n", "\\t", "\\xNN"), so a
// line is always one name; -0 ends each name with a NUL instead, as find -print0 does; --json prints
// one JSON array of the names: a name that is valid UTF-8 as a string, one that is not as an object
// {"path": its text with U+FFFD, "path_bytes": the exact bytes percent-escaped} (CliOutput.h).
#include "app/cli/Commands.h"

#include "app/cli/CliOutput.h"
#include "files/Navigation.h"

#include <nlohmann/json.hpp>

#include <climits>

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
    std::fputs("usage: keldan-cli walk FILE [--back] [--limit N] [--top DIR] [-0|--json]\n", stderr);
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
    if (out.size() >= PATH_MAX) {
        std::fprintf(stderr, "keldan-cli: %s: %s\n", arg, std::strerror(ENAMETOOLONG));
        return false;
    }
    return true;
}

enum class Output { Lines, Nul, Json };

void PutEscaped(const std::string& name) {
    static const char hex[] = "0123456789abcdef";
    std::string line;
    line.reserve(name.size() + 1);
    for (unsigned char c : name) {
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            line += "\\x";
            line += hex[c >> 4];
            line += hex[c & 15];
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}
} // namespace

int CmdWalk(int argc, char** argv) {
    const char* file = nullptr;
    const char* top = nullptr;
    int nDirection = 0;
    Output output = Output::Lines;
    unsigned long long nLimit = 0; // 0: to the end of the walk
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--back")) {
            nDirection = 1;
        } else if (!std::strcmp(argv[i], "-0")) {
            output = Output::Nul;
        } else if (!std::strcmp(argv[i], "--json")) {
            output = Output::Json;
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

    nlohmann::json names = nlohmann::json::array();
    for (unsigned long long n = 0; nLimit == 0 || n < nLimit; ++n) {
        std::optional<std::string> next = FindStepFile(path, nDirection, {}, strTop);
        if (!next)
            break;
        path = *next;
        if (output == Output::Json) {
            // A name that is not UTF-8 comes as {"path": text, "path_bytes": escaped bytes}.
            if (IsUtf8(path))
                names.push_back(path);
            else
                names.push_back({{"path", path}, {"path_bytes", PercentEscapeInvalidUtf8(path)}});
        } else if (output == Output::Nul) {
            std::fwrite(path.c_str(), 1, path.size() + 1, stdout);
        } else {
            PutEscaped(path);
        }
    }
    if (output == Output::Json)
        // Invalid sequences become U+FFFD in the text; "path_bytes" holds the exact name (CliOutput.h).
        std::printf("%s\n", names.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
