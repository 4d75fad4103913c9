// keldan-cli export FILE OUT [options]: opens FILE as the viewer does with a fresh profile (auto-bright
// on, the brightness/contrast dialog taking the document), changes the display as the options say
// through the same palette readers and the same dialog logic, and writes the image as displayed: a
// .bmp exactly as Save As writes it, a .png with the same pixels and colours; a .npy holds the values as
// info --values writes them. With --to it converts whole trees (CmdExportTree).
#include "app/cli/Commands.h"
#include "app/cli/ExportColour.h"
#include "app/cli/ExportFile.h"
#include "files/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <thread>

namespace {

int Usage() {
    std::fputs(
        "usage: keldan-cli export FILE OUT.bmp|OUT.png|OUT.npy|OUT.tif [--auto|--no-auto] [--palette "
        "PALFILE]\n"
        "                         [--ends LOW HIGH] [--ends-value LO HI] [--brightness B] [--contrast C] "
        "[--negative]\n"
        "                         [--stretch minmax|percent[:A,B]|equalize|log|sqrt|zscale] [--band N] "
        "[--array N]\n"
        "                         [--region LINE SAMPLE HEIGHT WIDTH] [--reduce F] [--sampled]\n"
        "                         [--values (OUT.tif: the stored values)]\n"
        "       keldan-cli export FILE OUT.png|OUT.bmp --rgb R,G,B [colour options] [display options]\n"
        "       keldan-cli export --rgb-files RFILE GFILE BFILE OUT.png|OUT.bmp [colour options] [display "
        "options]\n"
        "                         colour options: [--ends-r|--ends-g|--ends-b LOW HIGH] "
        "[--shift-r|--shift-g|--shift-b DX,DY]\n"
        "       keldan-cli export --to DIR [--format png|bmp|npy|tiff] [-j N] [--shard K/N] [--overwrite]\n"
        "                         [--jsonl] [--quiet] [--top DIR] [display options] PATH...\n",
        stderr);
    return 2;
}

bool HasExtension(const std::string& path, const char* ext) {
    return strcasecmp(PathExtension(path).c_str(), ext) == 0;
}

} // namespace

int CmdExport(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (!std::strcmp(argv[i], "--to"))
            return CmdExportTree(argc, argv);
    std::string in, out;
    CDisplayOptions o;
    CColourOptions colour;
    for (int i = 0; i < argc; ++i) {
        if (int taken = ParseColourOption(argc, argv, i, colour)) {
            if (taken < 0)
                return Usage();
        } else if (int taken = ParseDisplayOption(argc, argv, i, o)) {
            if (taken < 0)
                return taken == -1 ? Usage() : 1;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", argv[i]);
            return Usage();
        } else if (in.empty()) {
            in = argv[i];
        } else if (out.empty()) {
            out = argv[i];
        } else {
            return Usage();
        }
    }
    if (!colour.files.empty()) { // the one name left is the output's
        if (!out.empty())
            return Usage();
        out = in;
        in = "-";
    }
    if (in.empty() || out.empty())
        return Usage();
    ExportFormat format = ExportFormat::Png;
    if (HasExtension(out, "bmp")) {
        format = ExportFormat::Bmp;
    } else if (HasExtension(out, "npy")) {
        format = ExportFormat::Npy;
    } else if (HasExtension(out, "tif") || HasExtension(out, "tiff")) {
        format = ExportFormat::Tiff;
    } else if (!HasExtension(out, "png")) {
        std::fprintf(stderr, "keldan-cli: the output name must end in .png, .bmp, .npy or .tif: %s\n",
                     out.c_str());
        return 1;
    }
    if (o.bValues && format != ExportFormat::Tiff && format != ExportFormat::Npy) {
        std::fputs("keldan-cli: --values writes a .tif (or .npy) file\n", stderr);
        return Usage();
    }
    if (colour.Any() || colour.bChannelOption) {
        const char* refused = !colour.Any() ? "--ends-r/g/b and --shift-r/g/b need --rgb or --rgb-files"
                              : colour.bBands && !colour.files.empty()
                                  ? "--rgb and --rgb-files are one or the other"
                              : colour.bBands && o.band ? "--rgb chooses the bands: --band is not for it"
                              : !o.palette.empty()      ? "a palette does not apply to a colour picture"
                              : format != ExportFormat::Png && format != ExportFormat::Bmp
                                  ? "a colour picture is written as .png or .bmp"
                                  : nullptr;
        if (refused) {
            std::fprintf(stderr, "keldan-cli: %s\n", refused);
            return Usage();
        }
        CancelOnInterrupt();
        return ExportColour(in, out, format == ExportFormat::Bmp, o, colour);
    }
    // One file: its tiles are compressed on up to four processors.
    o.nThreads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    CancelOnInterrupt();
    const CExportOutcome outcome = ExportFile(in, out, format, o, "keldan-cli");
    if (outcome.bNoSuchBand)
        return Usage();
    if (outcome.bRegionOutside)
        return 2;
    if (outcome.bCancelled)
        return 130;
    return outcome.bOk ? 0 : 1;
}
