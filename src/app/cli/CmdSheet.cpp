// sheet OUT.png [--columns N] [--size PX] [-j N] PATH...: a contact sheet of the files and trees given,
// in the walk order of export --to: each image with the automatic stretch, scaled to fit a PX square,
// its file name under it, COLUMNS to a row. Rows are made and encoded one band at a time, so a sheet of
// a whole volume is never held in memory at once.
#include "app/cli/CliOutput.h"
#include "app/cli/Commands.h"
#include "display/PngWriter.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "files/FileHelpers.h"
#include "files/Path.h"
#include "files/TreeWalk.h"
#include "shell/ContactSheet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace {

int SheetUsage() {
    std::fputs("usage: keldan-cli sheet OUT.png [--columns N] [--size PX] [-j N] PATH...\n", stderr);
    return 2;
}

// Line breaks become spaces, so a message of several lines still takes one line on stderr after
// its file's name.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

int CmdSheet(int argc, char** argv) {
    std::string out;
    std::vector<std::string> paths;
    unsigned long columns = 8, px = 256, nThreads = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--columns" || arg == "--size" || arg == "-j") {
            unsigned long& to = arg == "--columns" ? columns : arg == "--size" ? px : nThreads;
            const unsigned long limit = arg == "--columns" ? 256 : arg == "--size" ? 2048 : 4096;
            if (i + 1 >= argc || !ParseCount(argv[i + 1], to) || to > limit) {
                std::fprintf(stderr, "keldan-cli: %s needs a number from 1 to %lu\n", arg.c_str(), limit);
                return 2;
            }
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", arg.c_str());
            return SheetUsage();
        } else if (out.empty()) {
            out = arg;
        } else {
            paths.push_back(arg);
        }
    }
    if (out.empty() || paths.empty())
        return SheetUsage();
    // One band of cell rows is held at a time; keep it to a sensible picture width.
    if (columns * (px + 16) > 32768) {
        std::fputs("keldan-cli: --columns x --size makes a sheet wider than 32768 pixels\n", stderr);
        return 2;
    }
    if (strcasecmp(PathExtension(out).c_str(), "png") != 0) {
        std::fprintf(stderr, "keldan-cli: the sheet's name must end in .png: %s\n", out.c_str());
        return 2;
    }

    bool bFailed = false;
    std::vector<std::string> files, names;
    for (CWalkItem& item : CollectWalk(paths, IsRegisteredExtension)) {
        if (!item.error.empty()) {
            std::fprintf(stderr, "keldan-cli: cannot list %s: %s\n", item.path.c_str(), item.error.c_str());
            bFailed = true;
            continue;
        }
        names.push_back(PathFileName(item.path));
        files.push_back(std::move(item.path));
    }
    if (files.empty()) {
        std::fputs("keldan-cli: no image files to put on a sheet\n", stderr);
        return 1;
    }

    // The sheet is never one of its own images (a link to one included), and so never replaces one.
    std::string input;
    for (const std::string& f : files)
        if (IsSameFile(out, f)) {
            std::fprintf(stderr, "keldan-cli: %s\n", CKeldanDoc::OutputIsInputMessage(out, f).c_str());
            return 1;
        }
    const CSheetLayout layout(static_cast<int>(columns), static_cast<int>(px), files.size());
    const unsigned threads = nThreads ? static_cast<unsigned>(nThreads) : MachineCores();
    // Enough rows at a time to keep every thread busy.
    const size_t band = std::max<size_t>(1, (threads + columns - 1) / columns);
    std::vector<CThumbnail> thumbs;
    std::vector<uint8_t> rowPixels;
    size_t bandStart = static_cast<size_t>(-1);
    auto row = [&](uint32_t y) -> const uint8_t* {
        const size_t sheetRow = y / static_cast<uint32_t>(layout.CellHeight());
        const size_t first = sheetRow * columns;
        if (y % layout.CellHeight() == 0) {
            if (sheetRow / band != bandStart) {
                bandStart = sheetRow / band;
                const size_t from = bandStart * band * columns;
                const size_t to = std::min(files.size(), from + band * columns);
                std::vector<std::string> part(files.begin() + from, files.begin() + to);
                thumbs.assign(part.size(), {});
                std::mutex m;
                MakeThumbnails(part, static_cast<int>(px), threads, [&](size_t i, CThumbnail&& t) {
                    std::lock_guard lock(m);
                    thumbs[i] = std::move(t);
                });
                for (size_t i = 0; i < part.size(); ++i) {
                    for (const std::string& msg : thumbs[i].messages)
                        std::fprintf(stderr, "keldan-cli: %s: %s\n", part[i].c_str(), OneLine(msg).c_str());
                    bFailed = bFailed || !thumbs[i].Ok();
                    for (const std::string& f : thumbs[i].filesRead)
                        if (input.empty() && IsSameFile(out, f))
                            input = f;
                }
            }
            const size_t offset = first - bandStart * band * columns;
            std::vector<const CThumbnail*> cells;
            std::vector<std::string> cellNames;
            for (size_t i = first; i < std::min(files.size(), first + columns); ++i) {
                cells.push_back(&thumbs[offset + (i - first)]);
                cellNames.push_back(names[i]);
            }
            rowPixels = layout.DrawRow(cells, cellNames);
        }
        return rowPixels.data() + static_cast<size_t>(y % layout.CellHeight()) * layout.Width() * 3;
    };
    std::string error;
    const bool bWritten = WriteOutputFile(out, [&](std::FILE* fp) {
        error = EncodePngRgb(fp, static_cast<uint32_t>(layout.Width()),
                             static_cast<uint32_t>(layout.Height()), row);
        if (!input.empty()) {
            // A file that was read (a label's data file, say) is never replaced by the sheet.
            error = CKeldanDoc::OutputIsInputMessage(out, input);
            errno = ECANCELED;
            return false;
        }
        return error.empty() && !std::ferror(fp);
    });
    if (!error.empty())
        std::fprintf(stderr, "keldan-cli: %s\n", error.c_str());
    return bWritten && error.empty() && !bFailed ? 0 : 1;
}
