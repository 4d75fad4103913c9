/*
 * Turns the argument list into one request by a single pass from left to right, in which the order
 * of the tests decides what an argument means. View options go through ParseViewPlacement, which
 * advances the shared index past their values; what no option test claims becomes a path. A
 * mistake is noted but does not end the pass, since a later help or version argument still has to
 * win. The final kind is settled only after the loop, when it is known whether any paths were
 * found.
 */
#include "shell/CommandLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace {

bool IsE(char c) {
    return c == 'e' || c == 'E';
}

// Qt's own options: those that take a value, then those that stand alone. QApplication takes them off
// the command line, but --help and --version are answered before it starts (with no display).
constexpr std::array<std::string_view, 12> kQtValueOptions = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin",
    "-style",    "-stylesheet",         "-session",       "-display",
    "-geometry", "-qwindowgeometry",    "-qwindowtitle",  "-qwindowicon"};
constexpr std::array<std::string_view, 4> kQtFlagOptions = {"-reverse", "-widgetcount", "-nograb", "-dograb"};

// A whole-string match, so "-platformx" is not taken for "-platform".
template <size_t N> bool IsIn(const std::array<std::string_view, N>& list, const std::string& arg) {
    return std::find(list.begin(), list.end(), arg) != list.end();
}

// The end-pointer test rejects trailing text: "12a" parses as 12 but stops before the "a".
// Overflow is reported through ec. Since out may already be written when the result is false,
// callers use it only on true.
bool WholeAtLeastOne(const std::string& text, int64_t& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && out >= 1;
}

} // namespace

// On -1 neither i nor placement has changed, so the caller goes on to read the unusable values as
// arguments of their own.
int ParseViewPlacement(const std::vector<std::string>& args, size_t& i, CViewPlacement& placement) {
    if (args[i] == "--zoom") {
        if (i + 1 >= args.size())
            return -1;
        const std::string& z = args[i + 1];
        if (z == "fit") {
            placement.bFit = true;
            placement.zoom.reset();
        } else {
            float f = 0;
            const auto r = std::from_chars(z.data(), z.data() + z.size(), f);
            // Written as !(f > 0.0f) so that "nan", which from_chars accepts, fails too; "inf"
            // fails the upper limit, and "2x" fails the end-pointer test.
            if (r.ec != std::errc() || r.ptr != z.data() + z.size() || !(f > 0.0f) || f > 64.0f)
                return -1;
            // Fit and a fixed zoom exclude each other, so each branch clears the other's setting
            // and the last --zoom given wins.
            placement.zoom = f;
            placement.bFit = false;
        }
        // Leaves i on the last value, not after it, because the caller's loop adds the final step.
        ++i;
        return 1;
    }
    if (args[i] == "--at") {
        int64_t line = 0, sample = 0;
        if (i + 2 >= args.size() || !WholeAtLeastOne(args[i + 1], line) ||
            !WholeAtLeastOne(args[i + 2], sample))
            return -1;
        placement.at = std::pair{line, sample};
        i += 2;
        return 1;
    }
    return 0;
}

CCommandLineRequest ParseCommandLine(const std::vector<std::string>& args) {
    CCommandLineRequest request;
    size_t i = 0;
    if (!args.empty() && args[0].size() == 2 && (args[0][0] == '-' || args[0][0] == '/') && IsE(args[0][1])) {
        request.nKind = CCommandLineRequest::ShellOpen;
        i = 1;
    }
    bool bOptions = true;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (bOptions && arg == "--") {
            bOptions = false;
        } else if (bOptions && (arg == "--help" || arg == "-h")) {
            return CCommandLineRequest{CCommandLineRequest::Help, {}, {}, {}};
        } else if (bOptions && arg == "--version") {
            return CCommandLineRequest{CCommandLineRequest::Version, {}, {}, {}};
        } else if (const int taken = bOptions ? ParseViewPlacement(args, i, request.placement) : 0) {
            // A negative result also enters this branch, so a malformed --zoom is not tested again
            // as an unknown option. Only the first mistake is kept.
            if (taken < 0 && request.nKind != CCommandLineRequest::BadOption) {
                request.nKind = CCommandLineRequest::BadOption;
                request.strOption = arg;
            }
        } else if (bOptions && IsIn(kQtValueOptions, arg)) {
            // Skips the option's value, so in "-style fusion a.img" only a.img becomes a path. If
            // the value is absent, i runs past the end and the loop stops.
            ++i;
        } else if (bOptions && (IsIn(kQtFlagOptions, arg) || arg.rfind("-style=", 0) == 0)) {
        } else if (bOptions && arg.size() > 1 && arg[0] == '-') {
            if (request.nKind != CCommandLineRequest::BadOption) {
                request.nKind = CCommandLineRequest::BadOption;
                request.strOption = arg;
            }
        } else if (!arg.empty()) {
            request.paths.push_back(arg);
        }
    }
    // BadOption also replaces ShellOpen, and its paths are dropped so that nothing is opened after
    // a mistake. Without paths, "-e" alone falls back to None.
    if (request.nKind == CCommandLineRequest::BadOption)
        request.paths.clear();
    else if (request.paths.empty())
        request.nKind = CCommandLineRequest::None;
    else if (request.nKind == CCommandLineRequest::None)
        request.nKind = CCommandLineRequest::Open;
    return request;
}

std::string CommandLineUsage() {
    return "Usage: keldan [FILE...]              open each file in its own window\n"
           "       keldan -e FILE...             open the files in the running viewer (else in a new one)\n"
           "       keldan --grab OUT.png [FILE...]  write a picture of the viewer with the files open\n"
           "       keldan FILE --zoom Z|fit --at LINE SAMPLE   open at a zoom, centred on a line and sample\n"
           "                                     (also with --grab)\n"
           "       keldan --help | --version\n"
           "Without a window: keldan-cli info FILE (see keldan-cli --help).\n";
}
