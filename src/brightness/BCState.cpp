/*
 * Keeps the brightness, contrast, negative and curve choice behind the brightness/contrast dialog,
 * and turns them into a 256-entry transfer table. Input arrives through the On... handlers, which
 * update m_settings or m_eCurve, bring the other controls into line and then call Apply, directly
 * or as a posted request while a control is dragged. Apply rebuilds the table with RefreshTable
 * before it tells the controls to use it. SetDocument stores the settings and curve of the image
 * being left before it loads those of the next, and OnDocumentFreed drops what is remembered for
 * an image that goes away.
 */
#include "brightness/BCState.h"

#include "document/RasterLabel.h"

#include "brightness/AutoStretch.h"
#include "document/KeldanDoc.h"
#include "platform/IntegerField.h"
#include "platform/Profile.h"
#include "platform/Services.h"
#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr size_t kProfileBuffer = 19;

// A missing key counts as true through the default; stored text other than exactly "TRUE" counts
// as false.
bool ReadFlag(const char* section, const char* key) {
    return AfxGetProfileString(section, key, "TRUE", kProfileBuffer) == "TRUE";
}

// Rounds halves up for the range 0 to 100 used here: 49.5 gives trunc(50.0) = 50, 49.4 gives
// trunc(49.9) = 49.
int16_t FieldInteger(float value) {
    return static_cast<int16_t>(std::trunc(static_cast<double>(value) + 0.5));
}

std::string PercentText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The two numbers when the profile holds a valid pair, else the defaults 0.5 and 99.5.
void ReadPercents(double& low, double& high) {
    // The two profile texts are joined into one option text, such as "percent:0.5,99.5", so that
    // ParseStretch does the number and range checks.
    CStretch stretch;
    std::string error;
    const std::string text = "percent:" + AfxGetProfileString("Graph", "PercentLow", "0.5", kProfileBuffer) +
                             "," + AfxGetProfileString("Graph", "PercentHigh", "99.5", kProfileBuffer);
    // One bad number discards both, so a stored low is never paired with a default high.
    if (!ParseStretch(text, stretch, error))
        stretch = CStretch{};
    low = stretch.percentLow;
    high = stretch.percentHigh;
}

} // namespace

namespace {
// The real values behind the levels of a normalised modern image, or none.
std::optional<CLevelValues> LevelValuesOf(const CKeldanDoc* pDoc) {
    const CRasterLabel* label = pDoc ? pDoc->GetRasterLabel() : nullptr;
    if (!label || !label->IsNormalized() || !label->GetRange())
        return std::nullopt;
    const RasterLayout& l = label->GetLayout();
    // The test is whether the label gives a factor or offset at all, so an integer image with an
    // explicit factor of 1.0 is not marked as integer.
    const bool bInteger = IsIntegerType(l.m_eType) && !l.m_fScalingFactor && !l.m_fOffsetValue;
    return CLevelValues{label->GetRange()->m_fLo,
                        label->GetRange()->m_fHi,
                        l.m_fScalingFactor.value_or(1.0),
                        l.m_fOffsetValue.value_or(0.0),
                        l.m_strUnit.value_or(std::string()),
                        bInteger};
}
} // namespace

void CBCState::OnInitDialog() {
    m_bShowDN = ReadFlag("Graph", "DN");
    m_bShowHistogram = ReadFlag("Graph", "Histogram");
    m_bShowGrid = ReadFlag("Graph", "Grid");
    m_bLive = ReadFlag("Graph", "Live");
    ReadPercents(m_fPercentLow, m_fPercentHigh);
    m_controls.GraphSetOptions(GetShowDN(), GetShowHistogram(), GetShowGrid());
    // Only the exact text "Part" collapses the dialog; with no entry yet it opens expanded.
    if (AfxGetProfileString("Control", "BCDlg", "", kProfileBuffer) == "Part") {
        m_bExpanded = 0;
        m_controls.ShowExpanded(false, "EXPANDT");
    } else {
        m_bExpanded = 1;
        m_controls.ShowExpanded(true, "EXPANDF");
    }
}

// Clamps both values to 0 ... 100 and shows them, but neither rebuilds the table nor changes the
// picture: the caller follows with Apply, as OnReset does.
void CBCState::SetState(float brightness, float contrast, bool bNegative) {
    m_settings.fBrightness = std::clamp(brightness, 0.0f, 100.0f);
    m_settings.fContrast = std::clamp(contrast, 0.0f, 100.0f);
    m_settings.bNegative = bNegative ? 1 : 0;
    WriteFields();
    PushToControls();
}

void CBCState::PushToControls() {
    m_controls.GraphSetBrightnessContrast(m_settings.fBrightness, m_settings.fContrast, GetNegative());
    m_controls.SliderSetLevel(IDC_BRIGHTSLIDER, m_settings.fBrightness);
    m_controls.SliderSetLevel(IDC_CONTRASTSLIDER, m_settings.fContrast);
    m_controls.SetNegativeCheck(GetNegative());
}

void CBCState::WriteFields() {
    m_nBrightness = FieldInteger(m_settings.fBrightness);
    m_nContrast = FieldInteger(m_settings.fContrast);
    // While this is set, OnFieldChange returns at once. Otherwise a notification raised by setting
    // the text would read the rounded numbers back, turning a brightness of 49.6 into 50 and
    // dropping the current curve.
    m_bUpdatingFields = true;
    m_controls.SetFieldText(IDC_BRIGHTNESS, std::to_string(m_nBrightness));
    m_controls.SetFieldText(IDC_CONTRAST, std::to_string(m_nContrast));
    m_bUpdatingFields = false;
}

// Forgets the image's timing and curve whichever document it belongs to; the controls are reset
// only when it is the document on show. The pointer is kept when just the image goes and cleared
// when the document itself is destroyed.
void CBCState::OnDocumentFreed(CKeldanDoc* pDoc, bool bDestroyed) {
    if (pDoc) {
        // Told before the buffers go, while the serial is still the going image's.
        m_remapMs.erase(pDoc->GetImageSerial());
        m_curves.erase(pDoc->GetImageSerial());
    }
    if (!pDoc || pDoc != m_pDoc)
        return;
    m_controls.GraphSetHistogram(nullptr);
    // A curve made from the old image's histogram goes with it.
    m_eCurve = STRETCH_LINE;
    m_controls.GraphSetCurve(nullptr);
    if (bDestroyed)
        m_pDoc = nullptr;
}

// Switches the dialog to pDoc, or to none when null. The same document with unchanged content is
// left alone unless bForce is set, and bForce also discards a remembered curve in favour of the
// straight line.
void CBCState::SetDocument(CKeldanDoc* pDoc, bool bForce) {
    if (m_pDoc) {
        m_pDoc->SetDisplaySettings(m_settings);
        m_curves[m_pDoc->GetImageSerial()] = m_eCurve;
    }
    if (!pDoc) {
        m_controls.GraphSetHistogram(nullptr);
        m_pDoc = nullptr;
        return;
    }
    if (pDoc == m_pDoc && pDoc->GetContentSerial() == m_nDocContent && !bForce)
        return;
    // A newly read image starts on the straight line; one the dialog comes back to keeps its curve.
    m_eCurve = STRETCH_LINE;
    if (auto it = m_curves.find(pDoc->GetImageSerial()); it != m_curves.end() && !bForce)
        m_eCurve = it->second;
    // The entry is used up here; it is written again from m_eCurve when SetDocument is next
    // called.
    m_curves.erase(pDoc->GetImageSerial());
    DisplaySettings settings = pDoc->GetDisplaySettings();
    m_controls.GraphSetHistogram(pDoc->GetHistogram());
    const CPDSLabel* pLabel = pDoc->GetLabel();
    m_controls.GraphSetSampleBits(pLabel ? pLabel->GetSampleBits() : 8);
    m_controls.GraphSetValueScale(LevelValuesOf(pDoc));
    m_settings = settings;
    WriteFields();
    PushToControls();
    // Must follow the histogram and the pushed settings, because the table is computed from what
    // the graph holds.
    RefreshTable();
    m_pDoc = pDoc;
    m_nDocContent = pDoc->GetContentSerial();
}

void CBCState::AutoStretch() {
    const uint32_t* histogram = m_controls.GraphGetHistogram();
    if (!histogram || !m_pDoc)
        return;
    CStretchEnds ends = ComputeAutoStretch(histogram, m_pDoc->GetLabel());
    m_controls.GraphSetEnds(ends.low, ends.high);
    RefreshTable();
}

// Fills m_table from the graph's straight line or from the chosen curve. Equalize depends on the
// histogram alone, log and square root on the graph's two ends.
void CBCState::RefreshTable() {
    const uint32_t* histogram = m_controls.GraphGetHistogram();
    std::optional<TransferTable> curve;
    if (m_eCurve == STRETCH_EQUALIZE && histogram)
        curve = EqualizeTable(histogram);
    else if (m_eCurve == STRETCH_LOG || m_eCurve == STRETCH_SQRT)
        curve = CurveTable(m_eCurve, m_controls.GraphGetEnds().first, m_controls.GraphGetEnds().second);
    if (IsCurve() && !curve)
        m_eCurve = STRETCH_LINE; // the histogram that made it is gone
    if (!curve) {
        for (int i = 0; i < 256; ++i)
            m_table[static_cast<size_t>(i)] = m_controls.GraphTransferValue(i);
        m_controls.GraphSetCurve(nullptr);
        return;
    }
    m_table = *curve;
    // The curve tables are built without the negative flag, so it is applied here; the straight
    // line comes from the graph, which is handed the flag together with brightness and contrast.
    if (GetNegative())
        InvertTable(m_table);
    m_controls.GraphSetCurve(&m_table);
}

// Chooses a stretch and rebuilds the table without applying it. False means that a histogram, a
// document or usable ends were lacking, and nothing has been changed.
bool CBCState::SetStretch(const CStretch& stretch) {
    const EStretchKind kind = stretch.kind;
    const uint32_t* histogram = m_controls.GraphGetHistogram();
    switch (kind) {
    case STRETCH_MINMAX:
    case STRETCH_PERCENT: {
        if (!histogram || !m_pDoc)
            return false;
        const std::optional<CStretchEnds> ends =
            kind == STRETCH_MINMAX ? MinMaxEnds(histogram)
                                   : PercentEnds(histogram, stretch.percentLow, stretch.percentHigh);
        if (!ends)
            return false;
        // Log and square root stay selected, since RefreshTable redraws them between the new ends.
        if (m_eCurve == STRETCH_EQUALIZE)
            m_eCurve = STRETCH_LINE; // the ends mean nothing to it
        m_controls.GraphSetEnds(ends->low, ends->high);
        break;
    }
    case STRETCH_EQUALIZE:
        // The trial call makes sure a table can be made; otherwise RefreshTable would quietly fall
        // back to the line while this returned true.
        if (!histogram || !m_pDoc || !EqualizeTable(histogram))
            return false;
        m_eCurve = kind;
        break;
    case STRETCH_LOG:
    case STRETCH_SQRT:
    case STRETCH_LINE:
        m_eCurve = kind;
        break;
    }
    RefreshTable();
    return true;
}

void CBCState::OnStretch(EStretchKind kind) {
    if (SetStretch(CStretch{kind, m_fPercentLow, m_fPercentHigh}))
        Apply();
}

void CBCState::Apply() {
    RefreshTable();
    // Cleared before sending, so an apply still waiting in the queue finds nothing to do in
    // OnPostedApply, and a change from here on can post a new one.
    m_bApplyPosted = false;
    const auto start = std::chrono::steady_clock::now();
    m_controls.SendApplyTransfer();
    if (m_pDoc)
        m_remapMs[m_pDoc->GetImageSerial()] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A measured remap time for this image decides when there is one; before the first Apply the pixel
// count stands in for it.
bool CBCState::CanApplyWhileDragging() const {
    if (!m_bLive || !m_pDoc)
        return false;
    if (auto it = m_remapMs.find(m_pDoc->GetImageSerial()); it != m_remapMs.end())
        return it->second < kLiveRemapMs;
    const CSize size = m_pDoc->GetImageSize();
    // Widened before multiplying: 50000 x 50000 pixels is 2.5 billion, too many for a signed
    // 32-bit integer.
    return static_cast<long long>(size.cx) * size.cy <= kLivePixels;
}

void CBCState::OnPostedApply() {
    if (m_bApplyPosted)
        Apply();
}

// Keeps at most one apply pending, so a burst of drag steps collapses into one remap that uses the
// latest settings.
void CBCState::ApplyWhileDragging(unsigned nID) {
    if (m_bApplyPosted || !m_controls.IsDragging(nID) || !CanApplyWhileDragging())
        return;
    m_bApplyPosted = true;
    m_controls.PostApply();
}

// A change updates the settings and the other controls, with a remap only if live dragging allows
// it; the release applies the final state in either case.
void CBCState::OnNotify(unsigned nID, unsigned nCode) {
    if (nCode == BCN_RELEASED) {
        if (nID == IDC_LUMGRAPH || nID == IDC_BRIGHTSLIDER || nID == IDC_CONTRASTSLIDER)
            Apply();
        return;
    }
    if (nCode != BCN_CHANGED)
        return;
    switch (nID) {
    case IDC_LUMGRAPH:
        m_settings.fBrightness = std::clamp(m_controls.GraphGetBrightness(), 0.0f, 100.0f);
        m_settings.fContrast = std::clamp(m_controls.GraphGetContrast(), 0.0f, 100.0f);
        WriteFields();
        m_controls.SliderSetLevel(IDC_BRIGHTSLIDER, m_settings.fBrightness);
        m_controls.SliderSetLevel(IDC_CONTRASTSLIDER, m_settings.fContrast);
        if (IsCurve())
            RefreshTable(); // the drawn curve follows the moved ends
        ApplyWhileDragging(nID);
        break;
    case IDC_BRIGHTSLIDER:
        // The slider reaches 1 ... 99 only; the fields and the graph can go to the ends.
        m_settings.fBrightness = std::clamp(m_controls.SliderGetLevel(IDC_BRIGHTSLIDER), 1.0f, 99.0f);
        WriteFields();
        m_controls.GraphSetBrightnessContrast(m_settings.fBrightness, m_settings.fContrast, GetNegative());
        ApplyWhileDragging(nID);
        break;
    case IDC_CONTRASTSLIDER:
        m_settings.fContrast = std::clamp(m_controls.SliderGetLevel(IDC_CONTRASTSLIDER), 0.0f, 100.0f);
        WriteFields();
        m_controls.GraphSetBrightnessContrast(m_settings.fBrightness, m_settings.fContrast, GetNegative());
        ApplyWhileDragging(nID);
        break;
    default:
        break;
    }
}

// Accepts whole numbers from 0 to 100. On failure the field is reported through FailField and
// value stays untouched.
bool CBCState::ReadField(unsigned nID, int16_t& value) {
    long long v = 0;
    if (!ValidateIntegerField(m_controls.GetFieldText(nID), 0, 100, v)) {
        m_controls.FailField(nID);
        return false;
    }
    value = static_cast<int16_t>(v);
    return true;
}

void CBCState::OnFieldChange() {
    if (m_bUpdatingFields)
        return;
    int16_t brightness = 0, contrast = 0;
    // Also set while reading, so that notifications raised during FailField do not re-enter this
    // handler. The && stops at the first bad field, so one mistake is reported at a time, and
    // nothing is stored until both are valid.
    m_bUpdatingFields = true;
    bool ok = ReadField(IDC_BRIGHTNESS, brightness) && ReadField(IDC_CONTRAST, contrast);
    m_bUpdatingFields = false;
    if (!ok)
        return;
    m_nBrightness = brightness;
    m_nContrast = contrast;
    m_eCurve = STRETCH_LINE; // typed values are the straight line's
    m_settings.fBrightness = static_cast<float>(brightness);
    m_settings.fContrast = static_cast<float>(contrast);
    PushToControls();
    Apply();
}

void CBCState::OnReset() {
    m_eCurve = STRETCH_LINE;
    SetState(50.0f, 50.0f, false);
    Apply();
}

void CBCState::OnNegative() {
    m_settings.bNegative = m_controls.GetNegativeCheck() ? 1 : 0;
    m_controls.GraphSetBrightnessContrast(m_settings.fBrightness, m_settings.fContrast, GetNegative());
    Apply();
}

void CBCState::OnAuto() {
    AutoStretch();
    Apply();
}

void CBCState::OnExpand() {
    // The choice is saved at once as "Part" or "Full", which OnInitDialog reads back.
    if (m_bExpanded) {
        m_bExpanded = 0;
        AfxWriteProfileString("Control", "BCDlg", "Part");
        m_controls.ShowExpanded(false, "EXPANDT");
    } else {
        m_bExpanded = 1;
        AfxWriteProfileString("Control", "BCDlg", "Full");
        m_controls.ShowExpanded(true, "EXPANDF");
    }
}

void CBCState::OnOptions() {
    // The dialog edits copies, so cancelling leaves the state and the profile as they were.
    BOOL16 bShowDN = m_bShowDN, bShowGrid = m_bShowGrid, bShowHistogram = m_bShowHistogram, bLive = m_bLive;
    double low = m_fPercentLow, high = m_fPercentHigh;
    if (!m_controls.RunOptionsDialog(bShowDN, bShowGrid, bShowHistogram, bLive, low, high))
        return;
    // A pair out of order or outside 0 ... 100, such as 99.5 and 0.5, is ignored while the other
    // options are still taken. An unchanged pair is not written.
    if (low >= 0 && low < high && high <= 100 && (low != m_fPercentLow || high != m_fPercentHigh)) {
        m_fPercentLow = low;
        m_fPercentHigh = high;
        AfxWriteProfileString("Graph", "PercentLow", PercentText(low));
        AfxWriteProfileString("Graph", "PercentHigh", PercentText(high));
    }
    m_bLive = bLive ? 1 : 0;
    m_bShowDN = bShowDN ? 1 : 0;
    m_bShowGrid = bShowGrid ? 1 : 0;
    m_bShowHistogram = bShowHistogram ? 1 : 0;
    m_controls.GraphSetOptions(GetShowDN(), GetShowHistogram(), GetShowGrid());
    m_controls.GraphRedraw();
    // Stored in the spelling that ReadFlag compares against.
    AfxWriteProfileString("Graph", "DN", GetShowDN() ? "TRUE" : "FALSE");
    AfxWriteProfileString("Graph", "Histogram", GetShowHistogram() ? "TRUE" : "FALSE");
    AfxWriteProfileString("Graph", "Grid", GetShowGrid() ? "TRUE" : "FALSE");
    AfxWriteProfileString("Graph", "Live", GetLive() ? "TRUE" : "FALSE");
}
