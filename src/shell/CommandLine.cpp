/*
 * Turns the program's arguments into one request in a single pass from left to right, then settles
 * the kind of request from what was collected. Help and version end the pass at once, while an
 * unknown option is only noted, so that a later --help still wins. Nothing is opened or printed
 * here: the caller acts on the request and prints the usage text.
 */
#include "shell/CommandLine.h"

#include <algorithm>
#include <array>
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

template <size_t N> bool IsIn(const std::array<std::string_view, N>& list, const std::string& arg) {
    return std::find(list.begin(), list.end(), arg) != list.end();
}

} // namespace

CCommandLineRequest ParseCommandLine(const std::vector<std::string>& args) {
    CCommandLineRequest request;
    size_t i = 0;
    // Only the first argument is tested, so a later "/e" is taken as a file and a later "-e" as an
    // unknown option.
    if (!args.empty() && args[0].size() == 2 && (args[0][0] == '-' || args[0][0] == '/') && IsE(args[0][1])) {
        request.nKind = CCommandLineRequest::ShellOpen;
        i = 1;
    }
    // Cleared by "--", after which even "-x.img" is a file.
    bool bOptions = true;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (bOptions && arg == "--") {
            bOptions = false;
        } else if (bOptions && (arg == "--help" || arg == "-h")) {
            return CCommandLineRequest{CCommandLineRequest::Help, {}, {}};
        } else if (bOptions && arg == "--version") {
            return CCommandLineRequest{CCommandLineRequest::Version, {}, {}};
        } else if (bOptions && IsIn(kQtValueOptions, arg)) {
            // Skips the option's value too, so that NAME in "-platform NAME" is not taken for a
            // file. If the value is missing, the loop simply ends.
            ++i;
        } else if (bOptions && (IsIn(kQtFlagOptions, arg) || arg.rfind("-style=", 0) == 0)) {
        } else if (bOptions && arg.size() > 1 && arg[0] == '-') {
            // The first unknown option is the one reported. A lone "-" does not come here, being
            // one character long, and counts as a file.
            if (request.nKind != CCommandLineRequest::BadOption) {
                request.nKind = CCommandLineRequest::BadOption;
                request.strOption = arg;
            }
        } else if (!arg.empty()) {
            request.paths.push_back(arg);
        }
    }
    // An unknown option drops the files, and no files at all gives None, even after "-e".
    // ShellOpen with files is left as it is.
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
           "       keldan --help | --version\n"
           "Without a window: keldan-cli info FILE (see keldan-cli --help).\n";
}
