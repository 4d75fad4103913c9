/*
 * Builds the short text that describes a label to a reader, in lines ended by CR LF. Labels of the
 * raster kind take their own path, which reads PDS4 fields from the layout and otherwise shares
 * the common opening with the older labels. That opening picks a further section by product.
 * Missing fields mostly drop their line, so the text varies in length; two separate helpers
 * shorten overlong lines and count the lines of a finished text.
 */
#include "info/LabelSummary.h"

#include "document/RasterLabel.h"
#include "label/PDSLabel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

// The second keyword is tried only when the first gives nothing, and may be null. Underscores
// become blanks in what is returned, so callers compare with the blank form: NOT_APPLICABLE
// arrives as "NOT APPLICABLE".
std::string FieldValue(const CPDSLabel& label, const char* keyword, const char* keyword2) {
    std::string value = label.Lookup(keyword);
    if (value.empty() && keyword2)
        value = label.Lookup(keyword2);
    std::replace(value.begin(), value.end(), '_', ' ');
    return value;
}

// Replaces the first T and the first Z by blanks, keeping the length: "1979-03-05T12:04:35"
// becomes "1979-03-05 12:04:35". Text with neither letter comes back as it is.
std::string FormatTime(std::string text) {
    for (char c : {'T', 'Z'}) {
        size_t pos = text.find(c);
        if (pos != std::string::npos)
            text[pos] = ' ';
    }
    return text;
}

// Words a signed count without its sign, which the caller has to express: 2 and -2 both give
// "2nd". The two special cases are not symmetrical, -1 being "last" and 1 "first", and 0 gives an
// empty text.
std::string FormatOrdinal(int16_t n) {
    if (n == -1)
        return "last";
    if (n == 0)
        return {};
    if (n == 1)
        return "first";
    // Widening to int before abs matters for -32768, whose absolute value does not fit in 16 bits.
    std::string digits = std::to_string(std::abs(static_cast<int>(n)));
    const char* suffix = "th";
    // A 1 before the last digit keeps "th", so 11, 12 and 113 are 11th, 12th and 113th, while 21
    // is 21st and 102 is 102nd.
    if (digits.size() < 2 || digits[digits.size() - 2] != '1') {
        switch (digits.back()) {
        case '1':
            suffix = "st";
            break;
        case '2':
            suffix = "nd";
            break;
        case '3':
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return digits + suffix;
}

std::string ShutterModeText(const std::string& code) {
    static const struct {
        const char* code;
        const char* text;
    } modes[] = {
        {"NAONLY", "Narrow angle only"},
        {"WAONLY", "Wide angle only"},
        {"BOTSIM", "Both simultaneous"},
        {"BOTALT", "Both alternating"},
        {"BSIMAN", "Both simultaneous, then narrow angle"},
        {"BODARK", "Both, shutter closed"},
        {"NADARK", "Narrow angle, shutter closed"},
        {"WADARK", "Wide angle, shutter closed"},
    };
    // The match is exact, case included; a code not in the table is shown as the label has it.
    for (const auto& mode : modes)
        if (code == mode.code)
            return mode.text;
    return code;
}

namespace {

// Appends caption, value and line end when the value is present.
void AppendLine(std::string& text, const char* caption, const std::string& value) {
    if (!value.empty())
        text.append(caption).append(value).append("\r\n");
}

void AppendVoyager(std::string& text, const CPDSLabel& label) {
    AppendLine(text, "Instrument name: ", FieldValue(label, "INSTRUMENT_NAME"));

    // Voyager frame ids such as 1550J1+003: the picture number, then the day from closest encounter.
    std::string id = FieldValue(label, "IMAGE_ID", "FRAME_ID");
    // The first four characters are the picture number and the last four the signed day, so
    // 1550J1+003 splits into 1550 and +003. An id of four characters or fewer serves as both.
    if (!id.empty()) {
        text.append("Image #").append(id.substr(0, 4)).append(", ");
        std::string tail = id.size() > 4 ? id.substr(id.size() - 4) : id;
        int32_t days = CPDSLabel::ParseLong(tail.c_str());
        // The sign picks the wording: 3 gives "3rd day after closest encounter", -1 gives "last
        // day before closest encounter" and 0 "day of closest encounter". FormatOrdinal would
        // return nothing for 0, hence the case of its own.
        if (days == 0)
            text.append("day of ");
        else
            text.append(FormatOrdinal(static_cast<int16_t>(days)))
                .append(days < 0 ? " day before " : " day after ");
        text.append("closest encounter\r\n");
    }

    std::string shutter = FieldValue(label, "SHUTTER_MODE_ID", "INSTRUMENT_SHUTTER_MODE");
    if (!shutter.empty())
        AppendLine(text, "Shutter mode: ", ShutterModeText(shutter));
}

void AppendVikingEdr(std::string& text, const CPDSLabel& label) {
    AppendLine(text, "Instrument name: ", FieldValue(label, "INSTRUMENT_NAME"));
    AppendLine(text, "Orbit number: ", FieldValue(label, "ORBIT_NUMBER"));
}

void AppendGalileo(std::string& text, const CPDSLabel& label) {
    std::string t = FieldValue(label, "TIME_FROM_CLOSEST_APPROACH");
    if (!t.empty())
        AppendLine(text, "Time from closest approach: ", FormatTime(t));
    std::string s = FieldValue(label, "SATELLITE_TIME_FROM_CLST_APR");
    if (!s.empty())
        AppendLine(text, "Satellite time from closest approach: ", FormatTime(s));
}

void AppendMap(std::string& text, const CPDSLabel& label) {
    AppendLine(text, "Description: ", FieldValue(label, "DESCRIPTION"));
    AppendLine(text, "Orbit number: ", FieldValue(label, "ORBIT_NUMBER"));
    AppendLine(text, "Projection type: ", FieldValue(label, "MAP_PROJECTION_TYPE"));
    AppendLine(text, "Resolution: ", FieldValue(label, "MAP_RESOLUTION"));
    AppendLine(text, "Scale: ", FieldValue(label, "MAP_SCALE"));

    // The bounds table keeps each value to eight characters so its columns stay in line.
    auto bound = [&](const char* keyword) { return FieldValue(label, keyword).substr(0, 8); };
    // The minimum latitude alone decides whether the table appears. Another bound that is missing
    // leaves its cell empty and the table stands.
    std::string minLat = bound("MINIMUM_LATITUDE");
    if (minLat.empty())
        return;
    text.append("\tLatitude\tLongitude:\r\n");
    text.append("    Min.\t").append(minLat).append("\t ").append(bound("MINIMUM_LONGITUDE")).append("\r\n");
    text.append("    Max.\t")
        .append(bound("MAXIMUM_LATITUDE"))
        .append("\t ")
        .append(bound("MAXIMUM_LONGITUDE"))
        .append("\r\n");
}

} // namespace

namespace {

// Target, spacecraft, mission phase, note, filter, exposure, time, the product's section and the clock
// count: what every label's summary begins with.
// A value with the unit the label gives it, as a reader writes it: "0.4800 <SECONDS>" -> "0.4800 s",
// "38000 <ms>" -> "38000 ms"; any other unit without its brackets.
std::string WithReadableUnit(const std::string& value) {
    // Only a bracket that closes the value counts as a unit. A value without one, or with nothing
    // before the bracket, is returned unchanged.
    const size_t open = value.rfind('<');
    if (open == std::string::npos || value.empty() || value.back() != '>' || open == 0)
        return value;
    // The 2 stands for the two brackets: in "0.4800 <SECONDS>" the opening one is at 7 and the
    // length is 16, so 16 - 7 - 2 = 7 characters are taken.
    std::string unit = value.substr(open + 1, value.size() - open - 2);
    std::string number = value.substr(0, open);
    while (!number.empty() && number.back() == ' ')
        number.pop_back();
    if (number.empty() || unit.empty())
        return value;
    // The upper-case copy serves only the comparison; a unit that is not recognised keeps the
    // label's spelling.
    std::string upper = unit;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "SECONDS" || upper == "SECOND" || upper == "SEC" || upper == "S")
        unit = "s";
    else if (upper == "MILLISECONDS" || upper == "MILLISECOND" || upper == "MSEC" || upper == "MS")
        unit = "ms";
    return number + " " + unit;
}

void AppendCommon(std::string& text, const CPDSLabel& label) {
    // Target and spacecraft share a line, so the line end is added once, when at least one of them
    // is there.
    std::string target = FieldValue(label, "TARGET_NAME", "TARGET_BODY");
    std::string spacecraft = FieldValue(label, "SPACECRAFT_NAME");
    if (!target.empty())
        text.append("Target: ").append(target).append("  ");
    if (!spacecraft.empty())
        text.append("Spacecraft: ").append(spacecraft);
    if (!target.empty() || !spacecraft.empty())
        text.append("\r\n");

    AppendLine(text, "Mission phase: ", FieldValue(label, "MISSION_PHASE_NAME", "MISSION_PHASE"));

    // A note that says it does not apply is left out like a missing one.
    std::string note = FieldValue(label, "NOTE");
    if (note != "NOT APPLICABLE")
        AppendLine(text, "Note: ", note);

    std::string filter = FieldValue(label, "FILTER_NAME");
    std::string exposure = WithReadableUnit(FieldValue(label, "EXPOSURE_DURATION"));
    // Filter and exposure also share a line. The exposure ends it when present; otherwise the
    // filter has to, or the image time would run on behind it.
    if (!filter.empty())
        text.append("Filter name: ").append(filter).append("  ");
    if (!exposure.empty())
        text.append("Exposure: ").append(exposure).append("\r\n");
    else if (!filter.empty())
        text.append("\r\n");

    std::string time = FieldValue(label, "IMAGE_TIME", "SPACECRAFT_EVENT_TIME");
    if (!time.empty())
        AppendLine(text, "Image time: ", FormatTime(time));

    // Products without a case here get no section of their own and go straight on to the clock
    // count.
    switch (label.GetProduct()) {
    case PRODUCT_VOYAGER:
        AppendVoyager(text, label);
        break;
    case PRODUCT_VO_EDR:
        AppendVikingEdr(text, label);
        break;
    case PRODUCT_GO_SSI_REDR:
        AppendGalileo(text, label);
        break;
    case PRODUCT_VO_DIM:
    case PRODUCT_VO_DTM:
    case PRODUCT_MGN_MIDR:
    case PRODUCT_MGN_GDR_EMISSIVITY:
    case PRODUCT_MGN_GDR_REFLECTIVITY:
    case PRODUCT_MGN_GDR_TOPOGRAPHIC:
    case PRODUCT_MGN_GDR_SLOPE:
        AppendMap(text, label);
        break;
    default:
        break;
    }

    AppendLine(text, "Clock count: ", FieldValue(label, "IMAGE_NUMBER", "SPACECRAFT_CLOCK_COUNT"));
}

std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

// A label of the modern path: the fields a scientist looks for, then size, type and the shown band.
std::string BuildRasterSummary(const CRasterLabel& label) {
    std::string text;
    const RasterLayout& l = label.GetLayout();
    if (l.m_strFormat == "pds4") {
        // A PDS4 label's elements are no ODL keywords: its fields come from the layout.
        const RasterProductInfo& i = l.m_info;
        AppendLine(text, "Product class: ", i.m_strProductClass);
        AppendLine(text, "Title: ", i.m_strTitle);
        AppendLine(text, "Target: ", i.m_strTarget);
        AppendLine(text, "Mission: ", i.m_strMission);
        AppendLine(text, "Instrument host: ", i.m_strSpacecraft);
        AppendLine(text, "Instrument: ", i.m_strInstrument);
        AppendLine(text, "Start time: ", FormatTime(i.m_strStartTime));
        AppendLine(text, "Stop time: ", FormatTime(i.m_strStopTime));
        AppendLine(text, "Logical identifier: ", i.m_strProductId);
        // The position among the arrays is told only when there is a choice; m_nArray counts from
        // 0, so index 1 of 3 reads "2 of 3".
        if (l.m_vecArrays.size() > 1)
            text.append("Array shown: ")
                .append(std::to_string(l.m_nArray + 1))
                .append(" of ")
                .append(std::to_string(l.m_vecArrays.size()))
                .append("\r\n");
    } else {
        AppendCommon(text, label);
        AppendLine(text, "Instrument: ", l.m_info.m_strInstrument);
        AppendLine(text, "Start time: ", FormatTime(l.m_info.m_strStartTime));
        AppendLine(text, "Product ID: ", l.m_info.m_strProductId);
    }
    text.append("Image size: ")
        .append(std::to_string(l.m_nSamples))
        .append("x")
        .append(std::to_string(l.m_nLines))
        .append(" pixels, ")
        .append(std::to_string(l.m_nBands))
        .append(l.m_nBands == 1 ? " band\r\n" : " bands\r\n");
    text.append("Sample type: ").append(SampleTypeName(l.m_eType));
    // Byte order means nothing for one-byte samples, so it is named only for wider ones.
    if (SampleBytes(l.m_eType) > 1)
        text.append(" ").append(ByteOrderName(l.m_eOrder));
    text.append("\r\n");
    if (l.m_nBands > 1)
        text.append("Band shown: ").append(std::to_string(label.GetBand() + 1)).append("\r\n");
    if (const auto& range = label.GetRange()) {
        // The range is converted from stored to physical values, a missing factor counting as 1
        // and a missing offset as 0. A stored 100 with factor 0.5 and offset 10 is shown as 60.
        const double f = l.m_fScalingFactor.value_or(1.0), o = l.m_fOffsetValue.value_or(0.0);
        text.append("Values: ")
            .append(Number(range->m_fLo * f + o))
            .append(" to ")
            .append(Number(range->m_fHi * f + o));
        if (l.m_strUnit)
            text.append(" ").append(*l.m_strUnit);
        text.append("\r\n");
    }
    return text;
}

} // namespace

std::string BuildLabelSummary(const CPDSLabel* pLabel) {
    std::string text;
    // A null label gives an empty text, so callers need no check of their own.
    if (!pLabel)
        return text;
    // Raster labels derive from CPDSLabel and must be caught first, or they would be summed up by
    // the older fields below.
    if (const auto* raster = dynamic_cast<const CRasterLabel*>(pLabel))
        return BuildRasterSummary(*raster);
    const CPDSLabel& label = *pLabel;
    AppendCommon(text, label);

    std::string samples = FieldValue(label, "LINE_SAMPLES");
    // The samples decide whether a size is shown; if only the lines are missing, a question mark
    // takes their place, as in "800x?".
    if (!samples.empty()) {
        std::string lines = FieldValue(label, "LINES", "IMAGE_LINES");
        text.append("Image size: ").append(samples).append("x").append(lines.empty() ? "?" : lines);
        text.append(" pixels,  ");
    }
    // The sample width is always reported, even when the image size is not known.
    std::string bits = FieldValue(label, "SAMPLE_BITS");
    text.append(bits.empty() ? "?" : bits).append(" bits/pixel\r\n");

    AppendLine(text, "Image ID: ", FieldValue(label, "IMAGE_ID", "FRAME_ID"));
    return text;
}

// Shortens each line of more than nMaxBytes bytes and marks the cut with an ellipsis. The line end
// does not count towards the limit, and neither do the ellipsis's three bytes, so a cut line can
// come out slightly longer than nMaxBytes.
std::string CutLongLines(const std::string& text, size_t nMaxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), size_t(1) << 20));
    size_t start = 0;
    while (start < text.size()) {
        // end is where the line's text stops and next where the following line starts, two bytes
        // on. They are equal in a last line without a line end, so nothing is added after it.
        size_t end = text.find("\r\n", start);
        const size_t next = end == std::string::npos ? text.size() : end + 2;
        if (end == std::string::npos)
            end = text.size();
        if (end - start <= nMaxBytes) {
            out.append(text, start, next - start);
        } else {
            // cut lies before end, so text[cut] exists. With a limit of 5 and "abcdéfg", byte 5 is
            // the second half of é; cut steps back to 4 and "abcd" is kept.
            size_t cut = start + nMaxBytes;
            while (cut > start && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;                                                   // not inside a UTF-8 sequence
            out.append(text, start, cut - start).append("\xE2\x80\xA6"); // U+2026
            // Puts back the original line end, which the cut skipped together with the rest of the
            // line.
            out.append(text, end, next - end);
        }
        start = next;
    }
    return out;
}

int SummaryLineCount(const std::string& text) {
    // Counts line ends plus one: "a\r\nb" has 2 lines, "a\r\nb\r\n" has 3 because the empty line
    // after the last end counts, and an empty text has 1.
    int lines = 1;
    for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2))
        ++lines;
    return lines;
}
