// What the command line asks of the viewer: nothing, files to open, the shell's open request for files
// ("-e FILE..."), which go to a running instance when there is one, the usage or the version, or a
// mistake (an unknown option).
#pragma once

#include "display/Zoom.h"

#include <string>
#include <vector>

constexpr const char* kKeldanVersion = "2.0";

// Takes --zoom or --at at args[i] (moving i past its values): 1 when it was one, 0 when it is none, -1
// when its values are missing or not usable (a zoom above 0 and at most 64, whole numbers of at least 1).
int ParseViewPlacement(const std::vector<std::string>& args, size_t& i, CViewPlacement& placement);

struct CCommandLineRequest {
    enum Kind { None, Open, ShellOpen, Help, Version, BadOption };
    Kind nKind = None;
    std::vector<std::string> paths; // Open, ShellOpen: each file, in the order given
    std::string strOption;          // BadOption: the option not understood
    CViewPlacement placement;       // Open: where each window opens
};

// args: the arguments after the program name. Each argument is one file; "-e" (or "/e", either case)
// as the first argument makes the files after it the shell's open request, and alone it opens nothing
// (the shell sends its request later). "--help" ("-h") and "--version" win over everything else; any
// other argument beginning with "-" before a "--" is an unknown option. The options of Qt's own
// (such as "-platform NAME") are passed over.
CCommandLineRequest ParseCommandLine(const std::vector<std::string>& args);

// The usage text, ending in a line break.
std::string CommandLineUsage();
