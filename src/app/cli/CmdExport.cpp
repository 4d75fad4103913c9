// keldan-cli export FILE OUT [options]: opens FILE as the viewer does with a fresh profile (auto-bright
// on, the brightness/contrast dialog taking the document), changes the display as the options say
// through the same palette readers and the same dialog logic, and writes the image as displayed: a
// .bmp exactly as Save As writes it, a .png with the same pixels and colours.
#include "app/cli/CliArrays.h"
#include "app/cli/CliData.h"
#include "app/cli/CliServices.h"
#include "app/cli/Commands.h"
#include "app/cli/PngWriter.h"
#include "brightness/HeadlessBCDialog.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "files/FileHelpers.h"
#include "files/Path.h"
#include "platform/AtomicFile.h"
#include "platform/Dib.h"
#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <strings.h>

namespace {

int Usage() {
    std::fputs("usage: keldan-cli export FILE OUT.bmp|OUT.png [--auto|--no-auto] [--palette PALFILE]\n"
               "                         [--ends LOW HIGH] [--brightness B] [--contrast C] [--negative]\n"
               "                         [--stretch minmax|percent[:A,B]|equalize|log|sqrt] [--band N] [--array N]\n",
               stderr);
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "keldan-cli: %s\n", text.c_str());
    return 1;
}

struct CExportOptions {
    std::string in, out;
    bool bAuto = true;
    std::string palette;
    std::optional<std::pair<std::string, std::string>> ends;
    std::optional<std::string> brightness, contrast;
    bool bNegative = false;
    std::optional<CStretch> stretch;
    std::optional<long long> band;
    std::optional<long long> array;
};

// 0 when the command line is complete, else the exit code of the usage error.
int ParseOptions(int argc, char** argv, CExportOptions& o) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& to) {
            if (i + 1 >= argc)
                return false;
            to = argv[++i];
            return true;
        };
        if (arg == "--auto" || arg == "--no-auto") {
            o.bAuto = arg == "--auto";
        } else if (arg == "--negative") {
            o.bNegative = true;
        } else if (arg == "--palette") {
            if (!value(o.palette))
                return Usage();
        } else if (arg == "--ends") {
            std::string low, high;
            if (!value(low) || !value(high))
                return Usage();
            o.ends.emplace(low, high);
        } else if (arg == "--brightness" || arg == "--contrast") {
            std::string text;
            if (!value(text))
                return Usage();
            (arg == "--brightness" ? o.brightness : o.contrast) = text;
        } else if (arg == "--stretch") {
            std::string text, error;
            CStretch s;
            if (!value(text))
                return Usage();
            if (!ParseStretch(text, s, error)) {
                std::fprintf(stderr, "keldan-cli: --stretch: %s\n", error.c_str());
                return Usage();
            }
            o.stretch = s;
        } else if (arg == "--band" || arg == "--array") {
            std::string text;
            if (!value(text) || !((arg == "--band" ? o.band : o.array) = ParseBandOption(text.c_str())))
                return Usage();
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", arg.c_str());
            return Usage();
        } else if (o.in.empty()) {
            o.in = arg;
        } else if (o.out.empty()) {
            o.out = arg;
        } else {
            return Usage();
        }
    }
    return o.in.empty() || o.out.empty() ? Usage() : 0;
}

bool ParseEnd(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

bool HasExtension(const std::string& path, const char* ext) {
    return strcasecmp(PathExtension(path).c_str(), ext) == 0;
}

// The PNG goes into a temporary file beside OUT, renamed into place once complete. Failures are told as
// Save As tells them.
bool WritePng(const CKeldanDoc& doc, const std::string& out) {
    if (IsSameFile(out, doc.GetPathName())) {
        // Never over the image file itself, as Save As refuses it.
        AfxMessageBox(AfxLoadString(AFX_IDP_INVALID_FILENAME), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CAtomicFile file;
    CFileException fe;
    if (!file.Open(out, &fe)) {
        AfxReportSaveLoadException(out, &fe, true, AFX_IDP_INVALID_FILENAME);
        return false;
    }
    file.SetBufferSize(1 << 18);
    errno = 0;
    const std::string error = EncodePng(doc.GetDIB(), file.Stream());
    if (!error.empty() && !std::ferror(file.Stream())) {
        file.Abort();
        Fail(error);
        return false;
    }
    if (std::ferror(file.Stream())) {
        fe = CFileException(CFileException::OsErrorToCause(errno ? errno : EIO), out, errno ? errno : EIO);
    } else if (file.Commit(&fe)) {
        return true;
    }
    file.Abort();
    AfxReportSaveLoadException(out, &fe, true, AFX_IDP_FAILED_TO_SAVE_DOC);
    return false;
}

} // namespace

int CmdExport(int argc, char** argv) {
    CExportOptions o;
    if (int rc = ParseOptions(argc, argv, o))
        return rc;
    const bool bPng = HasExtension(o.out, "png");
    if (!bPng && !HasExtension(o.out, "bmp"))
        return Fail("the output name must end in .png or .bmp: " + o.out);
    int low = 0, high = 0;
    if (o.ends && (!ParseEnd(o.ends->first, low) || !ParseEnd(o.ends->second, high) || low < 0 ||
                   low > high || high > 255))
        return Fail("--ends needs two whole numbers 0 <= LOW <= HIGH <= 255");

    // The viewer's open: the dialog takes the new document and, with auto-bright on, stretches it.
    CCliServices services;
    CHeadlessBCDialog dialog;
    services.m_frame.m_pBCDialog = &dialog;
    services.m_frame.m_bAutoBright = o.bAuto;
    std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(o.in).docClass);
    if (!doc->OnOpenDocument(o.in) || !doc->GetDIB()) {
        if (services.m_ui.m_messages.empty())
            return Fail("cannot open " + o.in);
        return 1;
    }
    if (o.array) {
        const EArrayOption shown = ApplyArrayOption(*doc, *o.array);
        if (shown != EArrayOption::Shown)
            return shown == EArrayOption::UsageError ? Usage() : 1;
    }
    if (o.band && !ApplyBandOption(*doc, *o.band))
        return Usage();

    if (!o.palette.empty()) {
        services.m_app.m_strPaletteFile = o.palette;
        doc->OnLoadPalette();
        if (!doc->IsPaletteLoaded())
            return 1; // the reader has said why
    }
    if (o.ends)
        dialog.SetEnds(low, high);
    // Typed into the fields one after the other, each checked as the dialog checks it.
    if (o.brightness && !dialog.TypeField(IDC_BRIGHTNESS, *o.brightness))
        return 1;
    if (o.contrast && !dialog.TypeField(IDC_CONTRAST, *o.contrast))
        return 1;
    if (o.stretch && !dialog.ChooseStretch(*o.stretch))
        return Fail("--stretch: the image has no counted pixel to stretch over");
    if (o.bNegative)
        dialog.ClickNegative();

    if (bPng)
        return WritePng(*doc, o.out) ? 0 : 1;
    return doc->OnSaveDocument(o.out) ? 0 : 1;
}
