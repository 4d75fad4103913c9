// The brightness/contrast dialog without a window: the real CBCState behind IBCControls, with the
// luminance graph's line, the two sliders, the two fields and the Negative check box held as values.
// Programs that run without a display use it where the viewer has its tool window, so a table they
// apply is the one the dialog would have made. It never reads or writes the profile: the window's own
// options (graph options, expand state) change no table.
#pragma once

#include "brightness/BCState.h"
#include "brightness/SliderLevel.h"
#include "brightness/TransferLine.h"
#include "document/ToolWindows.h"
#include "platform/Services.h"

#include <string>

class CHeadlessBCDialog : public IBCDialog, private IBCControls {
public:
    CHeadlessBCDialog() : m_state(static_cast<IBCControls&>(*this)) {}
    CHeadlessBCDialog(const CHeadlessBCDialog&) = delete;
    CHeadlessBCDialog& operator=(const CHeadlessBCDialog&) = delete;

    // IBCDialog, as the documents and the main frame use the dialog.
    void SetDocument(CKeldanDoc* pDoc, bool bForce) override { m_state.SetDocument(pDoc, bForce); }
    void OnDocumentFreed(CKeldanDoc* pDoc, bool bDestroyed) override {
        m_state.OnDocumentFreed(pDoc, bDestroyed);
    }
    void AutoStretch() override { m_state.AutoStretch(); }
    const TransferTable& GetTransferTable() const override { return m_state.GetTransferTable(); }
    bool GetNegative() const override { return m_state.GetAppliedNegative(); }
    bool IsCurveTable() const override { return m_state.IsCurve(); }
    DisplaySettings GetDefaultSettings() const override { return CBCState::GetDefaultSettings(); }

    // What a user does in the window. Each ends with the table applied to the dialog's document, as
    // the main frame applies it to the active one.
    // Text typed into field IDC_BRIGHTNESS or IDC_CONTRAST; FALSE when the dialog refused it (its
    // message has been shown).
    bool TypeField(unsigned nID, const std::string& text);
    void ClickNegative();
    void PressAuto() { m_state.OnAuto(); }
    void PressReset() { m_state.OnReset(); }
    // The line's end points set as the automatic stretch sets them: DN low becomes black, DN high white.
    void SetEnds(int low, int high);
    // Color > Stretch with this kind (and percent numbers); FALSE when the image gives it nothing to
    // work on (no counted pixel).
    bool ChooseStretch(const CStretch& stretch);

    const CBCState& GetState() const { return m_state; }
    const CTransferLine& GetLine() const { return m_line; }
    // Applies made so far.
    int GetApplyCount() const { return m_nApplies; }

private:
    // IBCControls.
    void GraphSetBrightnessContrast(float brightness, float contrast, bool bNegative) override {
        m_line.SetBrightnessContrast(brightness, contrast, bNegative);
    }
    void GraphSetEnds(int low, int high) override;
    void GraphSetHistogram(const uint32_t* histogram) override { m_line.SetHistogram(histogram); }
    const uint32_t* GraphGetHistogram() const override { return m_line.GetHistogram(); }
    void GraphSetSampleBits(int bits) override { m_line.SetSampleBits(bits); }
    void GraphSetValueScale(const std::optional<CLevelValues>& values) override {
        m_line.SetValueScale(values);
    }
    void GraphSetOptions(bool bShowDN, bool bShowHistogram, bool bShowGrid) override {
        m_line.SetOptions(bShowDN, bShowHistogram, bShowGrid);
    }
    void GraphRedraw() override {}
    float GraphGetBrightness() const override { return m_line.GetBrightness(); }
    float GraphGetContrast() const override { return m_line.GetContrast(); }
    uint8_t GraphTransferValue(int dn) const override { return m_line.TransferValue(dn); }
    std::pair<int, int> GraphGetEnds() const override { return {m_line.GetP0().x, m_line.GetP1().x}; }
    void SliderSetLevel(unsigned nID, float level) override { Slider(nID).SetLevel(level); }
    float SliderGetLevel(unsigned nID) const override {
        return (nID == IDC_BRIGHTSLIDER ? m_brightSlider : m_contrastSlider).GetLevel();
    }
    // Like an edit control's text set by its program: no change report.
    void SetFieldText(unsigned nID, const std::string& text) override { Field(nID) = text; }
    std::string GetFieldText(unsigned nID) const override {
        return nID == IDC_BRIGHTNESS ? m_strBrightness : m_strContrast;
    }
    void FailField(unsigned) override { m_bFieldFailed = true; }
    void SetNegativeCheck(bool bChecked) override { m_bNegativeCheck = bChecked; }
    bool GetNegativeCheck() const override { return m_bNegativeCheck; }
    void SendApplyTransfer() override;
    // No window to ask: the options stay as they are.
    bool RunOptionsDialog(BOOL16&, BOOL16&, BOOL16&, BOOL16&, double&, double&) override { return false; }
    bool IsDragging(unsigned) const override { return false; } // nothing to drag without a window
    void PostApply() override { m_state.OnPostedApply(); }
    void ShowExpanded(bool, const std::string&) override {}

    CSliderLevel& Slider(unsigned nID) { return nID == IDC_BRIGHTSLIDER ? m_brightSlider : m_contrastSlider; }
    std::string& Field(unsigned nID) { return nID == IDC_BRIGHTNESS ? m_strBrightness : m_strContrast; }

    CTransferLine m_line;
    CSliderLevel m_brightSlider, m_contrastSlider;
    // The fields as the window starts them.
    std::string m_strBrightness = "50", m_strContrast = "50";
    bool m_bNegativeCheck = false;
    bool m_bFieldFailed = false;
    int m_nApplies = 0;
    CBCState m_state; // last: it refers to the controls above
};
