// keldan-cli probe FILE LINE SAMPLE [--band N] [--json]: what the viewer's readout shows for one pixel
// after the open with a fresh profile (auto-bright on), through the same probe: line and sample
// (from 1), the stored value, the scaled value and unit, a special value's name, the grey level as
// export shows it, and latitude and longitude when the label describes a map projection.
#include "app/cli/CliData.h"
#include "app/cli/CliServices.h"
#include "app/cli/CliWindow.h"
#include "app/cli/Commands.h"
#include "brightness/HeadlessBCDialog.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "formats/Formats.h"
#include "info/PixelProbe.h"
#include "raster/RasterFormat.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: keldan-cli probe FILE LINE SAMPLE [--band N] [--json]\n", stderr);
    return 2;
}

std::optional<long long> WholeNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end)
        return std::nullopt;
    return value;
}

nlohmann::ordered_json Number(double value, bool bInteger) {
    if (!std::isfinite(value))
        return nullptr;
    if (bInteger && std::fabs(value) < 9.2e18)
        return static_cast<long long>(value);
    return value;
}

// TRUE when a modern reader takes the file and its label's image holds the pixel.
bool PixelInsideModernImage(const std::string& file, long long line, long long sample) {
    try {
        const std::string path = AbsolutePath(file);
        const std::string head = ReadProbeBytes(path);
        const CRasterFormat* format = FindRasterFormat(path, head);
        if (!format)
            return false;
        const RasterLayout layout = format->ReadLayout(path, head);
        return line >= 1 && sample >= 1 && line <= layout.m_nLines && sample <= layout.m_nSamples;
    } catch (const std::exception&) {
        return false; // the open tells
    }
}

} // namespace

int CmdProbe(int argc, char** argv) {
    std::string file;
    std::optional<long long> line, sample, band;
    bool bJson = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            bJson = true;
        } else if (arg == "--band") {
            if (i + 1 >= argc || !(band = ParseBandOption(argv[++i])))
                return Usage();
        } else if (arg.size() > 1 && arg[0] == '-' && !WholeNumber(arg)) {
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", arg.c_str());
            return Usage();
        } else if (file.empty()) {
            file = arg;
        } else if (!line) {
            if (!(line = WholeNumber(arg)))
                return Usage();
        } else if (!sample) {
            if (!(sample = WholeNumber(arg)))
                return Usage();
        } else {
            return Usage();
        }
    }
    if (file.empty() || !line || !sample)
        return Usage();

    // The viewer's open with a fresh profile: the dialog takes the document and stretches it.
    CCliServices services;
    CHeadlessBCDialog dialog;
    services.m_frame.m_pBCDialog = &dialog;
    services.m_frame.m_bAutoBright = true;
    std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(file).docClass);
    // Only the pixel's own value is read; an image larger than the cache takes its stretch from a
    // sample of lines rather than a pass over the whole file. A pixel outside the image opens it whole,
    // to be told as before.
    if (PixelInsideModernImage(file, *line, *sample))
        doc->SetOpenWindow(RasterRect{*line - 1, *sample - 1, 1, 1}, 1);
    doc->SetOpenStatistics(CKeldanDoc::EOpenStatistics::SampledWhenLazy);
    CancelOnInterrupt();
    doc->SetProgress([](uint64_t, uint64_t) { return !IsInterrupted(); });
    const bool bOpened = doc->OnOpenDocument(file) && doc->GetDIB();
    if (!bOpened) {
        if (services.m_ui.m_messages.empty())
            std::fprintf(stderr, "keldan-cli: cannot open %s\n", file.c_str());
        return 1;
    }
    if (band && !ApplyBandOption(*doc, *band))
        return Usage();

    const CPixelProbe probe(*doc);
    const std::optional<CProbeResult> r = probe.At(*line, *sample);
    if (!r) {
        const CSize size = doc->GetImageSize();
        std::fprintf(stderr,
                     "keldan-cli: line %lld, sample %lld is outside the image (%d lines of %d samples)\n",
                     *line, *sample, size.cy, size.cx);
        return 1;
    }
    if (!bJson) {
        std::printf("%s\n", ProbeText(*r).c_str());
        return 0;
    }
    nlohmann::ordered_json j;
    j["line"] = r->line;
    j["sample"] = r->sample;
    j["band"] = r->band;
    j["raw"] = r->bNoValue ? nlohmann::ordered_json(nullptr) : Number(r->raw, r->bRawInteger);
    j["scaled"] = r->scaled ? Number(*r->scaled, false) : nlohmann::ordered_json(nullptr);
    j["unit"] =
        r->scaled && !r->unit.empty() ? nlohmann::ordered_json(r->unit) : nlohmann::ordered_json(nullptr);
    j["special"] = r->special.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r->special);
    j["level"] = r->level;
    j["latitude"] = r->geo ? nlohmann::ordered_json(r->geo->latitude) : nlohmann::ordered_json(nullptr);
    j["longitude"] = r->geo ? nlohmann::ordered_json(r->geo->longitude) : nlohmann::ordered_json(nullptr);
    std::printf("%s\n", j.dump(2).c_str());
    return 0;
}
