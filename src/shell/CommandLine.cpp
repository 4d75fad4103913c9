#include "shell/CommandLine.h"

namespace {

std::string Join(const std::vector<std::string>& args, size_t from) {
    std::string line;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from)
            line += ' ';
        line += args[i];
    }
    return line;
}

bool IsE(char c) {
    return c == 'e' || c == 'E';
}

} // namespace

CCommandLineRequest ParseCommandLine(const std::vector<std::string>& args) {
    CCommandLineRequest request;
    const std::string line = Join(args, 0);
    if (line.empty())
        return request;
    const std::string& first = args.front();
    const bool bExactSwitch = first.size() == 2 && (first[0] == '-' || first[0] == '/') && IsE(first[1]);
    const bool bDashSwitch = line.size() >= 2 && line[0] == '-' && IsE(line[1]);
    if (bExactSwitch || bDashSwitch) {
        if (bExactSwitch && args.size() > 1) {
            request.nKind = CCommandLineRequest::ShellOpen;
            request.strPath = Join(args, 1);
        }
        return request;
    }
    request.nKind = CCommandLineRequest::Open;
    request.strPath = line;
    return request;
}
