// keldan-cli export --rgb and --rgb-files: a 24-bit colour picture whose red, green and blue are each
// exactly what the grey export of that band (or file) writes, with the same display options.
#pragma once

#include "app/cli/ExportFile.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CColourOptions {
    bool bBands = false;                                    // --rgb R,G,B given
    std::array<long long, 3> bands{};                       // 1-based; 0: the channel is black
    std::vector<std::string> files;                         // --rgb-files R G B: one file per channel
    std::array<std::optional<std::pair<int, int>>, 3> ends; // --ends-r/-g/-b: instead of --ends
    std::array<std::pair<int, int>, 3> shifts{};            // --shift-r/-g/-b DX,DY: right and down
    bool bChannelOption = false;                            // an --ends-X or --shift-X given
    bool Any() const { return bBands || !files.empty(); }
};

// Takes the colour option at argv[i] (and its values, moving i past them): 1 when it was one, 0 when
// argv[i] is none, -1 after a message on standard error when its values are missing or wrong.
int ParseColourOption(int argc, char** argv, int& i, CColourOptions& colour);

// Writes the colour picture of in (--rgb) or of colour.files to out, a .png or a .bmp. The exit status:
// 0 written, 1 failed, 2 a usage error (a band the file does not have, files of different sizes, a
// region outside the image), 130 cancelled; every failure is told on standard error.
int ExportColour(const std::string& in, const std::string& out, bool bBmp, const CDisplayOptions& options,
                 const CColourOptions& colour);
