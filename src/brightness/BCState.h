// The logic of the Brightness/Contrast dialog: one brightness, one contrast and one negative flag kept
// in step across the two numeric fields, the two sliders, the luminance graph and the check box; the
// transfer table derived from the graph; the per-document settings; the automatic stretch; the
// expand state and the graph options with their profile keys. CBCDialog drives it and supplies the
// controls through IBCControls.
#pragma once

#include "brightness/Stretch.h"
#include "brightness/TransferLine.h"
#include "platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

class CKeldanDoc;

// Controls of dialog 109 and of the Options dialog 131.
enum : unsigned {
    IDC_BRIGHTNESS = 115,
    IDC_CONTRAST = 117,
    IDC_LUMGRAPH = 126,
    IDC_BRIGHTSLIDER = 127,
    IDC_CONTRASTSLIDER = 128,
    IDC_RESET = 202,
    IDC_HIDE = 204,
    IDC_NEGATIVE = 207,
    IDC_EXPAND = 209,
    IDC_OPTIONS = 211,
    IDC_OPT_HISTOGRAM = 212,
    IDC_OPT_GRID = 213,
    IDC_OPT_DN = 214,
    IDC_AUTO = 215,
    IDC_OPT_LIVE = 216,
    IDC_OPT_PERCENT_LOW = 217,
    IDC_OPT_PERCENT_HIGH = 218,
    IDC_OPT_LOG = 219, // Options: the histogram's counts on a log scale
    IDC_DN_LOW = 220,  // the line's ends typed as values
    IDC_DN_HIGH = 221,
    IDC_ZSCALE = 222, // the ends where zscale puts them
};

// What the dialog's logic asks of its window and controls.
class IBCControls {
public:
    virtual ~IBCControls() = default;

    // The luminance graph (126). SetBrightnessContrast redraws without notifying; SetEnds redraws and
    // reports BCN_CHANGED back to the dialog.
    virtual void GraphSetBrightnessContrast(float brightness, float contrast, bool bNegative) = 0;
    virtual void GraphSetEnds(int low, int high) = 0;
    virtual void GraphSetHistogram(const uint32_t* histogram) = 0;
    virtual const uint32_t* GraphGetHistogram() const = 0;
    virtual void GraphSetSampleBits(int bits) = 0;
    virtual void GraphSetValueScale(const std::optional<CLevelValues>& values) { (void)values; }
    virtual void GraphSetOptions(bool bShowDN, bool bShowHistogram, bool bShowGrid) = 0;
    virtual void GraphRedraw() = 0;
    virtual float GraphGetBrightness() const = 0;
    virtual float GraphGetContrast() const = 0;
    virtual uint8_t GraphTransferValue(int dn) const = 0;
    // The DN values of the line's two ends (P0.x, P1.x).
    virtual std::pair<int, int> GraphGetEnds() const = 0;
    // A curve to draw as the table's polyline in place of the line; none: the line again.
    virtual void GraphSetCurve(const TransferTable* pTable) { (void)pTable; }

    // The sliders (127, 128): SetLevel redraws without notifying.
    virtual void SliderSetLevel(unsigned nID, float level) = 0;
    virtual float SliderGetLevel(unsigned nID) const = 0;

    // The numeric fields (115, 117) and the Negative check box (207).
    virtual void SetFieldText(unsigned nID, const std::string& text) = 0;
    virtual std::string GetFieldText(unsigned nID) const = 0;
    // A field that failed validation takes the focus with its text selected.
    virtual void FailField(unsigned nID) = 0;
    virtual void SetNegativeCheck(bool bChecked) = 0;
    virtual bool GetNegativeCheck() const = 0;

    // The window: WMU_APPLYTRANSFER to the main frame, handled before it returns.
    virtual void SendApplyTransfer() = 0;
    // The modal Options dialog with its flags; TRUE on OK.
    // The percent clip's two numbers come with them (0 <= low < high <= 100 on OK).
    virtual bool RunOptionsDialog(BOOL16& bShowDN, BOOL16& bShowGrid, BOOL16& bShowHistogram, BOOL16& bLive,
                                  double& fPercentLow, double& fPercentHigh) = 0;

    // Whether the user is dragging this control's handle or thumb now.
    virtual bool IsDragging(unsigned nID) const = 0;
    // Asks for OnPostedApply once the control's notification has been handled (queued, so that the
    // image is re-mapped after the control has painted, not inside its paint).
    virtual void PostApply() = 0;
    // Whole window or the part without the graph; the expand button shows the bitmaps named by this
    // text followed by "U" (normal) and "D" (pressed).
    virtual void ShowExpanded(bool bExpanded, const std::string& buttonText) = 0;
};

class CBCState {
public:
    explicit CBCState(IBCControls& controls) : m_controls(controls) {
        for (int i = 0; i < 256; ++i)
            m_table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }

    // Initialisation of the window: graph options and the expand state from the profile.
    void OnInitDialog();

    static DisplaySettings GetDefaultSettings() { return DisplaySettings{50.0f, 50.0f, 0}; }
    const TransferTable& GetTransferTable() const { return m_table; }
    bool GetNegative() const { return m_settings.bNegative != 0; }
    float GetBrightness() const { return m_settings.fBrightness; }
    float GetContrast() const { return m_settings.fContrast; }
    int GetBrightnessField() const { return m_nBrightness; }
    int GetContrastField() const { return m_nContrast; }
    bool IsExpanded() const { return m_bExpanded != 0; }
    bool GetShowDN() const { return m_bShowDN != 0; }
    bool GetShowHistogram() const { return m_bShowHistogram != 0; }
    bool GetShowGrid() const { return m_bShowGrid != 0; }
    // "Apply while dragging" ("Graph"/"Live").
    bool GetLive() const { return m_bLive != 0; }
    CKeldanDoc* GetDocument() const { return m_pDoc; }
    // The shape of the table: the straight line, or a curve (equalize, log, sqrt) over its ends.
    EStretchKind GetCurve() const { return m_eCurve; }
    bool IsCurve() const { return ::IsCurve(m_eCurve); }
    // The flag the document applies: a curve carries the negative in its table already.
    bool GetAppliedNegative() const { return GetNegative() && !IsCurve(); }
    // The percent clip of Color > Stretch > Percent ("Graph"/"PercentLow", "Graph"/"PercentHigh").
    double GetPercentLow() const { return m_fPercentLow; }
    double GetPercentHigh() const { return m_fPercentHigh; }

    // A drag re-maps the image at every move when the current image's last re-map took less than
    // this; before its first re-map, when it has at most kLivePixels pixels. Otherwise at release.
    static constexpr double kLiveRemapMs = 30.0;
    static constexpr long long kLivePixels = 16'000'000;
    bool CanApplyWhileDragging() const;

    // Clamps both values to 0 ... 100 and shows them everywhere.
    void SetState(float brightness, float contrast, bool bNegative);
    void SetDocument(CKeldanDoc* pDoc, bool bForce);
    // The document's buffers are gone (and with bDestroyed the document itself).
    void OnDocumentFreed(CKeldanDoc* pDoc, bool bDestroyed);
    void AutoStretch();
    // A stretch over the graph's histogram: min/max and percent move the line's ends (a log or
    // square-root curve stays on them), equalize, log and sqrt make the table that curve, line the
    // straight line again. FALSE, with nothing changed, when the kind needs a histogram with counts
    // and there is none. Applies nothing.
    bool SetStretch(const CStretch& stretch);
    // SetStretch with the dialog's percent numbers, then Apply (Color > Stretch).
    void OnStretch(EStretchKind kind);
    // Table entry i = the graph's display level for DN i.
    void RefreshTable();
    // RefreshTable, then the main frame applies the table to the active document; the time that takes
    // is remembered for the document.
    void Apply();
    // The apply asked for by PostApply, unless an Apply came first.
    void OnPostedApply();

    // Notifications and commands from the window.
    void OnNotify(unsigned nID, unsigned nCode);
    // The user finished editing field 115 or 117 (Enter, Tab, the focus leaving it): both fields are
    // read and validated, brightness first.
    void OnFieldChange();
    void OnReset();
    void OnNegative();
    void OnAuto();
    void OnExpand();
    void OnOptions();

private:
    void PushToControls();
    void WriteFields();
    // The field's integer within 0 ... 100, or FALSE after the validation message.
    bool ReadField(unsigned nID, int16_t& value);
    // A drag changed the values: re-map now when the image keeps up.
    void ApplyWhileDragging(unsigned nID);

    IBCControls& m_controls;
    TransferTable m_table{};
    DisplaySettings m_settings = GetDefaultSettings();
    BOOL16 m_bExpanded = 1;
    BOOL16 m_bShowDN = 1, m_bShowHistogram = 1, m_bShowGrid = 1;
    BOOL16 m_bLive = 1;
    double m_fPercentLow = 0.5, m_fPercentHigh = 99.5;
    EStretchKind m_eCurve = STRETCH_LINE;
    // The curve of each image the dialog has left, restored when it comes back; by the document's image
    // serial, which the next image read into the same document does not share.
    std::unordered_map<uint64_t, EStretchKind> m_curves;
    CKeldanDoc* m_pDoc = nullptr;
    // The content serial of m_pDoc when the dialog took it up.
    uint64_t m_nDocContent = 0;
    // Milliseconds of each image's last re-map (by image serial), forgotten when the image goes.
    std::unordered_map<uint64_t, double> m_remapMs;
    bool m_bApplyPosted = false;
    int16_t m_nBrightness = 50, m_nContrast = 50;
    // Set while the dialog itself writes or reads the fields: their change reports are its own.
    bool m_bUpdatingFields = false;
};
