// keldan-cli spectrum, profile and stats: the measurements of the viewer's Spectrum, Profile and
// Statistics windows, through the same core functions, as text, JSON or CSV.
//   spectrum FILE LINE SAMPLE [--box H W] [--json|--csv]
//   profile FILE L1 S1 L2 S2 [--band N] [--json|--csv]
//   stats FILE [--region LINE SAMPLE HEIGHT WIDTH] [--band N] [--json|--csv]
// Lines and samples count from 1 in the image's stored order, as probe counts them.
#include "app/cli/CliData.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CliServices.h"
#include "app/cli/Commands.h"
#include "brightness/HeadlessBCDialog.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"
#include "info/Measure.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// How a result is printed. Text holds unless --json or --csv is given; when both are given, the
// later one on the command line wins.
enum class EOutput { Text, Json, Csv };

// Takes the text only when all of it is one number. "12x" stops at the x, so p falls short of end;
// an empty text, a leading space or plus sign, and a value beyond long long give none too.
std::optional<long long> WholeNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end)
        return std::nullopt;
    return value;
}

// A missing value, a NaN and an infinity all become null, since JSON has no number for them.
Json Number(const std::optional<double>& value, bool bInteger) {
    if (!value || !std::isfinite(*value))
        return nullptr;
    // 9.2e18 lies just under 2^63, so the cast cannot overflow. With bInteger, 12.0 goes out as
    // 12, while 12.5 and larger magnitudes stay doubles.
    if (bInteger && std::fabs(*value) < 9.2e18 && *value == std::trunc(*value))
        return static_cast<long long>(*value);
    return *value;
}

Json Text(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// A missing value gives an empty string, so the text output tests the optional itself before it
// adds a label or unit around the field.
std::string Field(const std::optional<double>& value, bool bInteger) {
    return value ? MeasureNumber(*value, bInteger) : std::string();
}

// The shared part of the three commands: the arguments sorted into the file, the numbers and the
// options, and the document opened as the viewer opens it.
struct CArgs {
    std::string file;
    // The whole numbers after the file, in the order given. ParseArgs does not check how many
    // there are; each command does: two for a spectrum, four for a profile, none for stats.
    std::vector<long long> numbers;
    EOutput output = EOutput::Text;
    std::optional<long long> band;
    std::vector<long long> box;    // --box H W
    std::vector<long long> region; // --region LINE SAMPLE HEIGHT WIDTH
};

// FALSE on a usage error.
bool ParseArgs(int argc, char** argv, CArgs& a, bool bBand, bool bBox, bool bRegion) {
    // Moves the caller's index along as it reads, so the main loop goes on after the last number
    // taken. On failure out may hold part of the numbers, which does no harm because ParseArgs
    // then fails as a whole.
    auto numbersAfter = [&](int& i, int count, std::vector<long long>& out) {
        for (int k = 0; k < count; ++k) {
            if (i + 1 >= argc)
                return false;
            const auto n = WholeNumber(argv[++i]);
            if (!n)
                return false;
            out.push_back(*n);
        }
        return true;
    };
    // Starts at 0, so argv must begin with the first argument after the command's name. Options
    // may stand before, between or after the file and its numbers.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            a.output = EOutput::Json;
        } else if (arg == "--csv") {
            a.output = EOutput::Csv;
        } else if (bBand && arg == "--band") {
            if (i + 1 >= argc || !(a.band = ParseBandOption(argv[++i])))
                return false;
        } else if (bBox && arg == "--box") {
            // A repeated --box replaces the earlier one; without the clear, the checks below would
            // still look at the first pair.
            a.box.clear();
            // The order matters: box[0] and box[1] exist only once numbersAfter has succeeded.
            if (!numbersAfter(i, 2, a.box) || a.box[0] < 1 || a.box[1] < 1)
                return false;
        } else if (bRegion && arg == "--region") {
            // Only the count and form of the four numbers are checked here. Whether the region
            // fits is known only with the image open, and MeasureStats answers that.
            a.region.clear();
            if (!numbersAfter(i, 4, a.region))
                return false;
        } else if (arg.size() > 1 && arg[0] == '-' && !WholeNumber(arg)) {
            // Reached also by an option that belongs to another command, such as --box given to
            // profile. A negative number is not an option: in "FILE -5 3" the -5 is kept as a line
            // and later told as outside the image.
            std::fprintf(stderr, "keldan-cli: unknown option '%s'\n", arg.c_str());
            return false;
        } else if (a.file.empty()) {
            a.file = arg;
        } else {
            const auto n = WholeNumber(arg);
            if (!n)
                return false;
            a.numbers.push_back(*n);
        }
    }
    return !a.file.empty();
}

// The viewer's open with a fresh profile; none after the message.
std::unique_ptr<CKeldanDoc> OpenDocument(const std::string& file, CCliServices& services,
                                         CHeadlessBCDialog& dialog) {
    // The frame keeps the address of the caller's dialog, so the dialog must outlive the document.
    // The callers declare services, dialog and document in that order, which destroys the document
    // first. Both settings must be in place before OnOpenDocument.
    services.m_frame.m_pBCDialog = &dialog;
    services.m_frame.m_bAutoBright = true;
    std::unique_ptr<CKeldanDoc> doc = CreateDocument(FindTemplateForPath(file).docClass);
    // An open that reports success but leaves no DIB counts as failed too, so callers get either a
    // usable document or null.
    if (!doc->OnOpenDocument(file) || !doc->GetDIB()) {
        // The general message is printed only when the open left no message of its own.
        if (services.m_ui.m_messages.empty())
            std::fprintf(stderr, "keldan-cli: cannot open %s\n", file.c_str());
        return nullptr;
    }
    return doc;
}

std::string SizeText(const CMeasureSource& src) {
    return std::to_string(src.Lines()) + " lines of " + std::to_string(src.Samples()) + " samples";
}

// --band N within the image's bands (0-based), or none after the message.
std::optional<int64_t> BandOf(const CArgs& a, const CMeasureSource& src) {
    // Without --band the first band is measured.
    const long long band = a.band.value_or(1);
    // Only the upper end is tested, so a.band must already be at least 1. With three bands, 3
    // passes and returns 2, while 4 gets the message.
    if (band > src.Bands()) {
        CliTell("--band " + std::to_string(band) + ": the image has " + std::to_string(src.Bands()) +
                " band" + (src.Bands() == 1 ? "" : "s"));
        return std::nullopt;
    }
    return band - 1;
}

int Spectrum(int argc, char** argv) {
    CArgs a;
    // Only --box is switched on here: a spectrum covers the bands of the image, so --band is
    // refused as an unknown option.
    if (!ParseArgs(argc, argv, a, false, true, false) || a.numbers.size() != 2) {
        std::fputs("usage: keldan-cli spectrum FILE LINE SAMPLE [--box H W] [--json|--csv]\n", stderr);
        return 2;
    }
    CCliServices services;
    CHeadlessBCDialog dialog;
    const auto doc = OpenDocument(a.file, services, dialog);
    if (!doc)
        return 1;
    const CMeasureSource src(*doc);
    // No --box means a box of one pixel, so "--box 1 1" gives the same output as leaving it out.
    const long long h = a.box.empty() ? 1 : a.box[0], w = a.box.empty() ? 1 : a.box[1];
    const auto s = MeasureSpectrum(src, a.numbers[0], a.numbers[1], h, w);
    if (!s) {
        CliTell("line " + std::to_string(a.numbers[0]) + ", sample " + std::to_string(a.numbers[1]) +
                " is outside the image (" + SizeText(src) + ")");
        return 1;
    }
    const bool bInt = src.IsInteger();
    // Decides the form of the output: a single pixel has a null box in JSON and no n in the text.
    const bool bBox = h > 1 || w > 1;
    if (a.output == EOutput::Json) {
        Json j;
        j["line"] = s->line;
        j["sample"] = s->sample;
        // "lines" and "samples" repeat the size asked for; the first and last entries come from
        // the measurement's result.
        j["box"] = bBox ? Json{{"lines", h},
                               {"samples", w},
                               {"first_line", s->firstLine},
                               {"last_line", s->lastLine},
                               {"first_sample", s->firstSample},
                               {"last_sample", s->lastSample}}
                        : Json(nullptr);
        j["value_unit"] = Text(src.IsScaled() ? src.GetUnit() : std::string());
        Json bands = Json::array();
        for (const CSpectrumPoint& p : s->bands) {
            Json b;
            b["band"] = p.band;
            b["wavelength"] = Number(p.wavelength, false);
            b["unit"] = Text(p.unit);
            // Whole-number form is kept for a single pixel of an integer image. Over a box the
            // value stays a double, so 12 is written as 12.0.
            b["value"] = Number(p.value, bInt && !bBox);
            b["sigma"] = Number(p.sigma, false);
            b["n"] = p.n;
            b["scaled"] = Number(p.scaled, false);
            b["scaled_sigma"] = Number(p.scaledSigma, false);
            b["special"] = Text(p.special);
            bands.push_back(std::move(b));
        }
        j["bands"] = std::move(bands);
        std::printf("%s\n", j.dump(2).c_str());
        return 0;
    }
    if (a.output == EOutput::Csv) {
        std::fputs(SpectrumCsv(*s, bInt).c_str(), stdout);
        return 0;
    }
    if (bBox)
        std::printf("L %lld S %lld  box %lld x %lld (lines %lld-%lld, samples %lld-%lld)\n",
                    (long long)s->line, (long long)s->sample, h, w, (long long)s->firstLine,
                    (long long)s->lastLine, (long long)s->firstSample, (long long)s->lastSample);
    else
        std::printf("L %lld S %lld\n", (long long)s->line, (long long)s->sample);
    for (const CSpectrumPoint& p : s->bands) {
        const std::string value = Field(p.value, bInt && !bBox), sigma = Field(p.sigma, false),
                          wl = Field(p.wavelength, false), scaled = Field(p.scaled, false),
                          scaledSigma = Field(p.scaledSigma, false);
        std::string line = "band " + std::to_string(p.band);
        if (p.wavelength)
            line += "  " + wl + (p.unit.empty() ? "" : " " + p.unit);
        // A band without a value shows the name of its special value, or a plain notice when it
        // has none.
        line += "  " + (p.value ? value : (p.special.empty() ? std::string("no valid value") : p.special));
        if (p.sigma)
            line += " +- " + sigma;
        if (p.scaled) {
            line += "  scaled " + scaled;
            if (p.scaledSigma)
                line += " +- " + scaledSigma;
            // The unit belongs to the scaled value, so it is added only inside this branch and
            // never after the stored one.
            if (!src.GetUnit().empty())
                line += " " + src.GetUnit();
        }
        if (bBox)
            line += "  n " + std::to_string(p.n);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int Profile(int argc, char** argv) {
    CArgs a;
    if (!ParseArgs(argc, argv, a, true, false, false) || a.numbers.size() != 4) {
        std::fputs("usage: keldan-cli profile FILE L1 S1 L2 S2 [--band N] [--json|--csv]\n", stderr);
        return 2;
    }
    CCliServices services;
    CHeadlessBCDialog dialog;
    const auto doc = OpenDocument(a.file, services, dialog);
    if (!doc)
        return 1;
    const CMeasureSource src(*doc);
    const auto band = BandOf(a, src);
    // A band the image lacks ends with 2, like a usage error, though it can be found only after
    // the open.
    if (!band)
        return 2;
    // Steps through the two ends as pairs: e = 0 checks L1 S1 and e = 2 checks L2 S2. This comes
    // before MeasureProfile, whose plain list of points has no separate answer for an end outside
    // the image.
    for (size_t e = 0; e < 4; e += 2) {
        const long long l = a.numbers[e], s = a.numbers[e + 1];
        if (l < 1 || s < 1 || l > src.Lines() || s > src.Samples()) {
            CliTell("line " + std::to_string(l) + ", sample " + std::to_string(s) +
                    " is outside the image (" + SizeText(src) + ")");
            return 1;
        }
    }
    const std::vector<CProfilePoint> points =
        MeasureProfile(src, *band, a.numbers[0], a.numbers[1], a.numbers[2], a.numbers[3]);
    const bool bInt = src.IsInteger();
    if (a.output == EOutput::Json) {
        Json j;
        // BandOf gave the band from 0 for the measurement; the output counts from 1 again.
        j["band"] = *band + 1;
        j["from"] = {{"line", a.numbers[0]}, {"sample", a.numbers[1]}};
        j["to"] = {{"line", a.numbers[2]}, {"sample", a.numbers[3]}};
        j["unit"] = Text(src.IsScaled() ? src.GetUnit() : std::string());
        Json list = Json::array();
        for (const CProfilePoint& p : points) {
            Json o;
            o["line"] = p.line;
            o["sample"] = p.sample;
            o["distance_px"] = p.distancePx;
            o["distance_m"] = Number(p.distanceM, false);
            // Each point carries its own value, so an integer image keeps whole numbers here,
            // unlike the box of a spectrum.
            o["value"] = Number(p.value, bInt);
            o["scaled"] = Number(p.scaled, false);
            o["special"] = Text(p.special);
            list.push_back(std::move(o));
        }
        j["points"] = std::move(list);
        std::printf("%s\n", j.dump(2).c_str());
        return 0;
    }
    if (a.output == EOutput::Csv) {
        std::fputs(ProfileCsv(points, bInt).c_str(), stdout);
        return 0;
    }
    for (const CProfilePoint& p : points) {
        const std::string d = MeasureNumber(p.distancePx, false), dm = Field(p.distanceM, false),
                          value = Field(p.value, bInt), scaled = Field(p.scaled, false);
        std::string line =
            "L " + std::to_string(p.line) + " S " + std::to_string(p.sample) + "  d " + d + " px";
        // The distance in metres is optional; without it the text gives pixels alone and the JSON
        // has null.
        if (p.distanceM)
            line += " " + dm + " m";
        line += "  " + (p.value ? value : p.special);
        if (p.scaled)
            line += "  scaled " + scaled + (src.GetUnit().empty() ? "" : " " + src.GetUnit());
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int Stats(int argc, char** argv) {
    CArgs a;
    // The file is the only positional argument; a region's numbers go to a.region, so a stray
    // number is a usage error.
    if (!ParseArgs(argc, argv, a, true, false, true) || !a.numbers.empty()) {
        std::fputs(
            "usage: keldan-cli stats FILE [--region LINE SAMPLE HEIGHT WIDTH] [--band N] [--json|--csv]\n",
            stderr);
        return 2;
    }
    CCliServices services;
    CHeadlessBCDialog dialog;
    const auto doc = OpenDocument(a.file, services, dialog);
    if (!doc)
        return 1;
    const CMeasureSource src(*doc);
    const auto band = BandOf(a, src);
    if (!band)
        return 2;
    std::vector<long long> region = a.region;
    // Without --region the whole image is measured: 100 lines of 200 samples become {1, 1, 100,
    // 200}.
    if (region.empty())
        region = {1, 1, src.Lines(), src.Samples()};
    const auto r = MeasureStats(src, *band, region[0], region[1], region[2], region[3]);
    if (!r) {
        CliTell("the region of " + std::to_string(region[2]) + " lines and " + std::to_string(region[3]) +
                " samples from line " + std::to_string(region[0]) + ", sample " + std::to_string(region[1]) +
                " does not lie inside the image (" + SizeText(src) + ")");
        return 1;
    }
    const bool bInt = src.IsInteger();
    // Builds the same five keys for stored and scaled values, all null when there are no
    // statistics. The integer form applies to min and max only; mean, std and median always go out
    // as doubles.
    auto statsJson = [&](const std::optional<CValueStats>& s, bool bInteger) {
        Json j;
        j["min"] = s ? Number(s->min, bInteger) : Json(nullptr);
        j["max"] = s ? Number(s->max, bInteger) : Json(nullptr);
        j["mean"] = s ? Number(s->mean, false) : Json(nullptr);
        j["std"] = s ? Number(s->std, false) : Json(nullptr);
        j["median"] = s ? Number(s->median, false) : Json(nullptr);
        return j;
    };
    if (a.output == EOutput::Json) {
        Json j;
        j["band"] = r->band;
        j["region"] = {
            {"line", r->line}, {"sample", r->sample}, {"lines", r->lines}, {"samples", r->samples}};
        const Json stored = statsJson(r->stored, bInt);
        // Copies the stored statistics to the top level of the object, while the scaled ones stay
        // nested under "scaled".
        for (const char* key : {"min", "max", "mean", "std", "median"})
            j[key] = stored[key];
        j["valid"] = r->valid;
        // Made an object at once, so that an image without special values gives {} and not null.
        Json specials = Json::object();
        for (const auto& [name, count] : r->specials)
            specials[name] = count;
        j["specials"] = std::move(specials);
        if (r->scaled) {
            Json sc = statsJson(r->scaled, false);
            sc["unit"] = Text(r->unit);
            j["scaled"] = std::move(sc);
        } else {
            j["scaled"] = nullptr;
        }
        std::printf("%s\n", j.dump(2).c_str());
        return 0;
    }
    const std::optional<CValueStats>& s = r->stored;
    const std::optional<CValueStats>& p = r->scaled;
    // bInteger governs the stored column only; the scaled column is always formatted as a
    // non-integer.
    struct Row {
        const char* name;
        std::optional<double> stored, scaled;
        bool bInteger;
    };
    // The median is itself optional, unlike the other four, so it can be missing while they are
    // present and is passed on without wrapping.
    const std::vector<Row> rows = {
        {"min", s ? std::optional(s->min) : std::nullopt, p ? std::optional(p->min) : std::nullopt, bInt},
        {"max", s ? std::optional(s->max) : std::nullopt, p ? std::optional(p->max) : std::nullopt, bInt},
        {"mean", s ? std::optional(s->mean) : std::nullopt, p ? std::optional(p->mean) : std::nullopt, false},
        {"std", s ? std::optional(s->std) : std::nullopt, p ? std::optional(p->std) : std::nullopt, false},
        {"median", s ? s->median : std::nullopt, p ? p->median : std::nullopt, false},
    };
    if (a.output == EOutput::Csv) {
        std::fputs(StatsCsv(*r, bInt).c_str(), stdout);
        return 0;
    }
    std::printf("band %lld  lines %lld-%lld  samples %lld-%lld\n", (long long)r->band, (long long)r->line,
                (long long)(r->line + r->lines - 1), (long long)r->sample,
                (long long)(r->sample + r->samples - 1));
    for (const Row& row : rows) {
        // A dash stands for a missing statistic, so the five rows are always printed.
        std::string line = std::string(row.name) + " " + (row.stored ? Field(row.stored, row.bInteger) : "-");
        if (row.scaled)
            line += "  scaled " + Field(row.scaled, false) + (r->unit.empty() ? "" : " " + r->unit);
        std::printf("%s\n", line.c_str());
    }
    std::printf("valid %lld\n", (long long)r->valid);
    for (const auto& [name, count] : r->specials)
        std::printf("%s %lld\n", name.c_str(), (long long)count);
    return 0;
}

// A file that changed under the reading, or memory refused, ends the run with its reason.
int Guarded(int (*command)(int, char**), int argc, char** argv) {
    // Covers the open as well as the measurement. Exceptions of other types pass through to the
    // caller.
    try {
        return command(argc, argv);
    } catch (const CRasterError& e) {
        CliTell(e.what());
    } catch (const std::bad_alloc&) {
        CliTell("not enough memory for the measurement");
    }
    // Both caught errors end with 1, the status the commands also return for a failed open or a
    // place outside the image.
    return 1;
}

} // namespace

// The three entry points differ only in the function handed to Guarded, whose status they return
// unchanged.
int CmdSpectrum(int argc, char** argv) {
    return Guarded(Spectrum, argc, argv);
}

int CmdProfile(int argc, char** argv) {
    return Guarded(Profile, argc, argv);
}

int CmdStats(int argc, char** argv) {
    return Guarded(Stats, argc, argv);
}
