/*
 * Opens one image without a window, applies the display options as the viewer's dialog would, and
 * either writes a file or hands back grey levels. ParseDisplayOption fills CDisplayOptions;
 * ExportFile and ExportGreyPicture both go through Export, which sets up the services, catches
 * exceptions and gathers messages, while Convert does the work. The order in Convert matters:
 * window options before the open, then array and band, then the exports of plain values, then
 * palette, ends, brightness, contrast, stretch and negative, each acting on what the earlier ones
 * left.
 */
#include "app/cli/ExportFile.h"

#include "info/ZScale.h"

#include "app/cli/CliArrays.h"
#include "app/cli/CliData.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliServices.h"
#include "brightness/HeadlessBCDialog.h"
#include "display/PngWriter.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "files/FileHelpers.h"
#include "info/DocumentTiff.h"
#include "info/ZScale.h"
#include "platform/AtomicFile.h"
#include "platform/Dib.h"
#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>

namespace {

// The whole text must be a number, so "10%" fails; the range 0 to 255 is left to the caller.
bool ParseEnd(const char* text, int& value) {
    const char* end = text + std::char_traits<char>::length(text);
    auto [p, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && p == end && p != text;
}

// A finite decimal number, all of the text.
bool ParseValue(const char* text, double& value) {
    const char* end = text + std::char_traits<char>::length(text);
    auto [p, ec] = std::from_chars(text, end, value);
    // from_chars also reads "inf" and "nan" as numbers, so the last test is what refuses them.
    return ec == std::errc() && p == end && p != text && std::isfinite(value);
}

// The TIFF, as the PNG, into a temporary file beside OUT renamed into place once complete; what the
// file lacks (a map GeoTIFF cannot hold) is told, and the file is still written.
bool WriteTiff(const CKeldanDoc& doc, const std::string& out, const CDisplayOptions& o,
               CSilentUserInterface& ui) {
    // Tested before anything is opened for writing, because the commit would replace the very file
    // the document came from.
    if (IsSameFile(out, doc.GetPathName())) {
        AfxMessageBox(AfxLoadString(AFX_IDP_INVALID_FILENAME), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CAtomicFile file;
    CFileException fe;
    if (!file.Open(out, &fe)) {
        AfxReportSaveLoadException(out, &fe, true, AFX_IDP_INVALID_FILENAME);
        return false;
    }
    file.SetBufferSize(1 << 20);
    CDocumentTiffOptions options;
    options.bValues = o.bValues;
    // The option counts bands from 1 and the writer from 0: --band 3 becomes 2. Without --values
    // no band is passed on here.
    if (o.bValues && o.band)
        options.band = *o.band - 1;
    options.threads = o.nThreads;
    // Cleared so that a non-zero errno after a stream error comes from this write and not from
    // earlier work; EIO stands in when none was set.
    errno = 0;
    const CDocumentTiffResult result = WriteDocumentTiff(doc, file.Stream(), options);
    for (const std::string& note : result.notes)
        CliTell(doc.GetPathName() + ": " + note);
    // The writer's own message is used just when the stream is sound. After a stream error the
    // system's cause is reported instead, and a failed Commit falls through to the same Abort and
    // report with the cause it put in fe.
    if (!result.error.empty() && !std::ferror(file.Stream())) {
        file.Abort();
        ui.Report(result.error);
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

// The display buffer through its colour table, as grey levels. FALSE when the buffer is no indexed one.
bool TakeGreyPicture(const CKeldanDoc& doc, CGreyPicture& picture) {
    // The buffer must exist; Convert has checked that before it gets here.
    const BITMAPINFOHEADER* lpbi = doc.GetDIB();
    const int bits = lpbi->biBitCount;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return false;
    const RGBQUAD* colours = DIBColors(lpbi);
    const uint32_t nColours = DIBNumColors(lpbi);
    picture.width = static_cast<uint32_t>(lpbi->biWidth);
    picture.height = static_cast<uint32_t>(lpbi->biHeight < 0 ? -lpbi->biHeight : lpbi->biHeight);
    picture.levels.assign(size_t(picture.width) * picture.height, 0);
    // Kept with the levels because the document is gone once Convert returns, and ExportColour
    // still has to compare its output with these names.
    picture.filesRead = doc.GetFilesRead();
    const uint32_t stride = DIBStride(lpbi->biWidth, bits);
    for (uint32_t y = 0; y < picture.height; ++y) {
        // A positive height means the bottom row is stored first: in a picture 4 rows high, y = 0
        // is read from stored row 3. A negative height is stored top first and read straight
        // through.
        const uint8_t* row =
            DIBPixels(lpbi) + size_t(lpbi->biHeight < 0 ? y : picture.height - 1 - y) * stride;
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t bit = x * uint32_t(bits);
            // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12: byte
            // 1, shift 8 - 4 - 4 = 0, so the low half. At 8 bits the shift is 0 and the mask keeps
            // the whole byte.
            const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= nColours)
                continue;
            const RGBQUAD& c = colours[index];
            // A colour that is not grey leaves the level at 0, as does an index beyond the table
            // above.
            if (c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue)
                picture.levels[size_t(y) * picture.width + x] = c.rgbRed;
        }
    }
    return true;
}

// Returns true once the file is written or picture is filled. On false, the flags in outcome tell
// a cancel, a refused region and a missing band from other failures, and ExportColour turns them
// into exit statuses.
bool Convert(const std::string& in, const std::string& out, ExportFormat format, const CDisplayOptions& o,
             CCliServices& services, CExportOutcome& outcome, CGreyPicture* picture) {
    // The viewer's open: the dialog takes the new document and, with auto-bright on, stretches it.
    CHeadlessBCDialog dialog;
    // The frame keeps a bare pointer to this local dialog, so it must not be used after Convert
    // returns; Export then reads just the messages. The dialog is declared before the document and
    // so outlives it.
    services.m_frame.m_pBCDialog = &dialog;
    services.m_frame.m_bAutoBright = o.bAuto;
    std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(in).docClass);
    ApplyWindowOptions(*doc, o.window);
    const bool bOpened = doc->OnOpenDocument(in) && doc->GetDIB();
    // Copied before any early return, so that the caller learns the reason for a failed open too.
    outcome.bRegionOutside = doc->IsWindowRefused();
    outcome.bCancelled = doc->IsCancelled();
    if (!bOpened && outcome.bCancelled) {
        services.m_ui.Report("cancelled: " + in);
        return false;
    }
    // Without a raster the region or reduction had no effect, so the export is refused instead of
    // writing the whole picture as if it were the part asked for.
    if (bOpened && !doc->GetRaster() && (o.window.region || o.window.reduce > 1)) {
        services.m_ui.Report("--region and --reduce need an image of the modern path; " + in +
                             " is an SFDU product, shown whole");
        return false;
    }
    if (!bOpened) {
        // Adds a general message just when the open has left none, so a more exact reason is not
        // followed by a vague one.
        if (services.m_ui.m_messages.empty())
            services.m_ui.Report("cannot open " + in);
        return false;
    }
    if (o.array) {
        const EArrayOption shown = ApplyArrayOption(*doc, *o.array);
        if (shown != EArrayOption::Shown) {
            // A usage error shares the flag of a missing band, which gives exit status 2 in
            // ExportColour; another array failure gives 1.
            outcome.bNoSuchBand = shown == EArrayOption::UsageError;
            return false;
        }
    }
    if (o.band && !ApplyBandOption(*doc, *o.band)) {
        outcome.bNoSuchBand = true;
        return false;
    }
    if (format == ExportFormat::Npy)
        return WriteValuesNpy(*doc, out); // the values as read: no display option changes them
    // A TIFF of values leaves here, before any display option; a TIFF of the picture goes on and
    // is written at the end.
    if (format == ExportFormat::Tiff && o.bValues)
        return WriteTiff(*doc, out, o, services.m_ui);
    if (!o.palette.empty()) {
        // The file name must be set before the call. The call's own result is not used, so success
        // is asked of the document afterwards.
        services.m_app.m_strPaletteFile = o.palette;
        doc->OnLoadPalette();
        if (!doc->IsPaletteLoaded())
            return false; // the reader has said why
    }
    if (o.ends)
        dialog.SetEnds(o.ends->first, o.ends->second);
    // These ends are set after those of --ends and so replace them. If both kinds are given here,
    // zscale wins over --ends-value.
    if (o.endsValue || o.bZScale) {
        std::string error;
        std::optional<std::pair<int, int>> ends;
        if (o.bZScale) {
            ends = ZScaleEnds(*doc, error);
        } else if (const auto scale = DocumentLevelScale(*doc)) {
            ends = EndsForValues(*scale, o.endsValue->first, o.endsValue->second, error);
        }
        if (!ends) {
            services.m_ui.Report(std::string(o.bZScale ? "--stretch zscale: " : "--ends-value: ") + error);
            return false;
        }
        dialog.SetEnds(ends->first, ends->second);
    }
    // Typed into the fields one after the other, each checked as the dialog checks it.
    if (o.brightness && !dialog.TypeField(IDC_BRIGHTNESS, *o.brightness))
        return false;
    if (o.contrast && !dialog.TypeField(IDC_CONTRAST, *o.contrast))
        return false;
    // Chosen after the ends and the typed fields, so it works on the state they left.
    if (o.stretch && !dialog.ChooseStretch(*o.stretch)) {
        services.m_ui.Report("--stretch: the image has no counted pixel to stretch over");
        return false;
    }
    if (o.bNegative)
        dialog.ClickNegative();
    // ExportGreyPicture's request ends here with the levels taken after all the display options,
    // and nothing is written to out.
    if (picture && !TakeGreyPicture(*doc, *picture)) {
        services.m_ui.Report("cannot take the grey levels of " + in);
        return false;
    }
    if (picture)
        return true;
    if (format == ExportFormat::Tiff)
        return WriteTiff(*doc, out, o, services.m_ui);
    // Save As's own writers, so that an export equals the viewer's save of the same view.
    return doc->SaveImageFile(out, format == ExportFormat::Png ? EImageFileType::Png : EImageFileType::Bmp);
}

} // namespace

// Returns 1 when an option was taken, with i on its last value, and 0 when argv[i] is none. A
// negative result follows a message: -2 for wrong values of --ends or --ends-value, -1 for the
// other cases decided here. When an option is repeated, the later value replaces the earlier one.
int ParseDisplayOption(int argc, char** argv, int& i, CDisplayOptions& o) {
    const std::string arg = argv[i];
    auto missing = [&](int n) {
        // With argc = 5 and i = 3, one value fits (4 < 5) but two do not (5 < 5 fails).
        if (i + n < argc)
            return false;
        std::fprintf(stderr, "keldan-cli: %s needs %s\n", arg.c_str(), n == 1 ? "a value" : "two values");
        return true;
    };
    if (arg == "--auto" || arg == "--no-auto") {
        o.bAuto = arg == "--auto";
    } else if (arg == "--negative") {
        o.bNegative = true;
    } else if (arg == "--values") {
        o.bValues = true;
    } else if (arg == "--palette") {
        if (missing(1))
            return -1;
        o.palette = argv[++i];
    } else if (arg == "--ends") {
        if (missing(2))
            return -1;
        int low = 0, high = 0;
        if (!ParseEnd(argv[i + 1], low) || !ParseEnd(argv[i + 2], high) || low < 0 || low > high ||
            high > 255) {
            std::fputs("keldan-cli: --ends needs two whole numbers 0 <= LOW <= HIGH <= 255\n", stderr);
            return -2;
        }
        i += 2;
        o.ends.emplace(low, high);
    } else if (arg == "--ends-value") {
        if (missing(2))
            return -1;
        double low = 0, high = 0;
        if (!ParseValue(argv[i + 1], low) || !ParseValue(argv[i + 2], high) || low > high) {
            std::fputs("keldan-cli: --ends-value needs two numbers LOW <= HIGH\n", stderr);
            return -2;
        }
        i += 2;
        o.endsValue.emplace(low, high);
    } else if (arg == "--stretch" && i + 1 < argc && std::string(argv[i + 1]) == "zscale") {
        ++i;
        o.bZScale = true;
    } else if (arg == "--stretch") {
        if (missing(1))
            return -1;
        CStretch stretch;
        std::string error;
        if (!ParseStretch(argv[++i], stretch, error)) {
            std::fprintf(stderr, "keldan-cli: --stretch: %s\n", error.c_str());
            return -1;
        }
        o.stretch = stretch;
    } else if (arg == "--band" || arg == "--array") {
        if (missing(1))
            return -1;
        // The conditional picks the field to assign, and the assigned optional is then tested: an
        // empty one means the text was no valid number.
        if (!((arg == "--band" ? o.band : o.array) = ParseBandOption(argv[++i]))) {
            std::fprintf(stderr, "keldan-cli: %s needs a whole number of at least 1\n", arg.c_str());
            return -1;
        }
    } else if (const int taken = ParseWindowOption(argc, argv, i, o.window)) {
        // Any non-zero result is passed on, so a negative one from the window options reaches the
        // caller unchanged.
        return taken;
    } else if (arg == "--brightness" || arg == "--contrast") {
        // The text is kept as given; the dialog's field checks it when Convert types it in, so a
        // bad number is refused there and not here.
        if (missing(1))
            return -1;
        (arg == "--brightness" ? o.brightness : o.contrast) = std::string(argv[++i]);
    } else {
        return 0;
    }
    return 1;
}

namespace {

// Services and outcome are made afresh for each call, so messages of one file do not mix with the
// next. The file is written when picture is null.
CExportOutcome Export(const std::string& in, const std::string& out, ExportFormat format,
                      const CDisplayOptions& options, const std::string& program, CGreyPicture* picture) {
    CCliServices services(program);
    CExportOutcome outcome;
    AfxTakeReportedOsError(); // nothing of an earlier file on this thread
    // The command line's own messages (the values file, the band) are kept after the message boxes.
    std::optional<CCliTellSink> sink;
    // An empty program name asks for messages to be collected for the caller; with a name no sink
    // is set up.
    if (program.empty())
        sink.emplace();
    try {
        // bad_alloc is itself a std::exception, so its handler has to come first to give the
        // message about memory.
        outcome.bOk = Convert(in, out, format, options, services, outcome, picture);
    } catch (const std::bad_alloc&) {
        services.m_ui.Report("out of memory: " + in);
    } catch (const std::exception& e) {
        // Nothing may escape a worker thread; the framework's own exceptions are reported where raised.
        services.m_ui.Report(std::string("cannot convert ") + in + ": " + e.what());
    }
    // Taken on failure alone, so a success does not carry an error that was reported on the way.
    if (!outcome.bOk)
        outcome.nWriteError = AfxTakeReportedOsError();
    for (const CSilentMessage& m : services.m_ui.m_messages)
        outcome.messages.push_back(m.text);
    if (sink) {
        outcome.messages.insert(outcome.messages.end(), sink->m_messages.begin(), sink->m_messages.end());
        // An error taken from the framework has priority; the sink's is used when there was none.
        if (!outcome.nWriteError)
            outcome.nWriteError = sink->m_nWriteError;
    }
    return outcome;
}

} // namespace

CExportOutcome ExportFile(const std::string& in, const std::string& out, ExportFormat format,
                          const CDisplayOptions& options, const std::string& program) {
    return Export(in, out, format, options, program, nullptr);
}

CExportOutcome ExportGreyPicture(const std::string& in, const CDisplayOptions& options,
                                 const std::string& program, CGreyPicture& picture) {
    // The PNG format is just a way past the early exits for values in Convert; the empty output
    // name is not used, since a non-null picture returns before any writer.
    return Export(in, "", ExportFormat::Png, options, program, &picture);
}
