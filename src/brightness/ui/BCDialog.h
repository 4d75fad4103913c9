// The Brightness/Contrast tool window (dialog 109): two numeric fields, two sliders, the luminance
// graph and the Negative check box kept in step by CBCState, the Reset, Help, Hide, Auto and Options
// buttons and the expand button that hides or shows the graph half of the window.
#pragma once

#include "brightness/BCState.h"
#include "document/ToolWindows.h"
#include "platform/Services.h"

#include <QDialog>
#include <QSize>

class CLumGraph;
class CSlider;
class CExpandButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CBCDialog : public QDialog, public IBCDialog, private IBCControls {
    Q_OBJECT
public:
    // Creates the window at once, modeless and hidden, owned by the main frame.
    explicit CBCDialog(QWidget* pParent);
    ~CBCDialog() override;

    void SetDocument(CKeldanDoc* pDoc, bool bForce) override;
    void OnDocumentFreed(CKeldanDoc* pDoc, bool bDestroyed) override;
    // The controls enabled exactly while the dialog has an image.
    void ShowHasImage();
    void AutoStretch() override;
    const TransferTable& GetTransferTable() const override;
    bool GetNegative() const override;
    bool IsCurveTable() const override { return m_state.IsCurve(); }
    DisplaySettings GetDefaultSettings() const override;

    const CBCState& GetState() const { return m_state; }
    CBCState& GetState() { return m_state; }
    // The child control with this identifier, as the dialog template numbers them.
    QWidget* GetDlgItem(unsigned nID) const;
    CLumGraph* GetGraph() const { return m_pGraph; }
    CSlider* GetSlider(unsigned nID) const;
    QSize GetFullSize() const { return m_sizeFull; }
    // The line's ends typed as values (fields 220, 221) and the zscale button (222).
    QLineEdit* GetEndField(bool bHigh) const { return bHigh ? m_pHigh : m_pLow; }
    QPushButton* GetZScaleButton() const { return m_pZScale; }
    QSize GetPartSize() const { return m_sizePart; }

signals:
    // WMU_APPLYTRANSFER to the main frame, delivered at once: apply the table to the active document.
    void applyTransfer();

protected:
    bool event(QEvent* e) override;

private:
    // IBCControls: what the dialog's logic asks of the window.
    void GraphSetBrightnessContrast(float brightness, float contrast, bool bNegative) override;
    void GraphSetEnds(int low, int high) override;
    void GraphSetHistogram(const uint32_t* histogram) override;
    const uint32_t* GraphGetHistogram() const override;
    void GraphSetSampleBits(int bits) override;
    void GraphSetValueScale(const std::optional<CLevelValues>& values) override;
    void GraphSetOptions(bool bShowDN, bool bShowHistogram, bool bShowGrid) override;
    void GraphRedraw() override;
    float GraphGetBrightness() const override;
    float GraphGetContrast() const override;
    uint8_t GraphTransferValue(int dn) const override;
    std::pair<int, int> GraphGetEnds() const override;
    void GraphSetCurve(const TransferTable* pTable) override;
    void SliderSetLevel(unsigned nID, float level) override;
    float SliderGetLevel(unsigned nID) const override;
    void SetFieldText(unsigned nID, const std::string& text) override;
    std::string GetFieldText(unsigned nID) const override;
    void FailField(unsigned nID) override;
    void SetNegativeCheck(bool bChecked) override;
    bool GetNegativeCheck() const override;
    void SendApplyTransfer() override;
    bool RunOptionsDialog(BOOL16& bShowDN, BOOL16& bShowGrid, BOOL16& bShowHistogram, BOOL16& bLive,
                          double& fPercentLow, double& fPercentHigh) override;
    bool IsDragging(unsigned nID) const override;
    void PostApply() override;
    void ShowExpanded(bool bExpanded, const std::string& buttonText) override;

    QLineEdit* Field(unsigned nID) const;
    void OnHelp();
    void OnEditingFinished(QLineEdit* pField);
    // The ends' fields show the values the line's ends stand for now.
    void ShowEndValues();
    // The user finished typing an end: both fields taken, the line moved there and applied.
    void OnEndTyped(QLineEdit* pField);
    void OnZScale();

    // The page that Help and F1 open.
    static constexpr const char* kHelpTopic = "brightness";

    QLineEdit* m_pBrightness;
    QLineEdit* m_pContrast;
    CLumGraph* m_pGraph;
    CSlider* m_pBrightSlider;
    CSlider* m_pContrastSlider;
    QCheckBox* m_pNegative;
    CExpandButton* m_pExpand;
    QLineEdit* m_pLow;
    QLineEdit* m_pHigh;
    QPushButton* m_pZScale;
    QLabel* m_pUnit;
    QSize m_sizeFull, m_sizePart;
    CBCState m_state;
    bool m_bCommitting = false; // a field's value is being taken
};
