// What the command line asks of start-up: nothing, a file to open, or the shell's open request for a
// file ("-e FILE"), which goes to a running instance when there is one.
#pragma once

#include <string>
#include <vector>

struct CCommandLineRequest {
    enum Kind { None, Open, ShellOpen };
    Kind nKind = None;
    std::string strPath;
};

// args: the arguments after the program name. The command line is those joined by single blanks.
// Empty: nothing. A line beginning "-e" or "-E" (with or without more behind it): nothing, except that
// a first argument of exactly "-e" ("/e") followed by more makes the rest the shell's open request.
// "/e" counts as the switch only as a whole first argument, since "/" begins every absolute path here.
// Anything else is one path to open.
CCommandLineRequest ParseCommandLine(const std::vector<std::string>& args);
