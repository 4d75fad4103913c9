// The controls of the brightness/contrast dialog without windows: the real line and slider logic
// behind IBCControls, with a record of what the dialog asked for. Field writes report a change like
// the edit controls do, so the dialog's own writes must not be taken for the user's.
#pragma once

#include "TestDoc.h"
#include "brightness/BCState.h"
#include "brightness/SliderLevel.h"
#include "brightness/TransferLine.h"
#include "resources/CommandIds.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Lets a CBCState be driven without windows. Calls go to a real CTransferLine and two CSliderLevel
// objects, while counters and vectors record the requests for a test to check. Setting the graph's
// ends or a field's text calls back into state within the same call, once the new value is stored;
// the other setters do not report. A test links the object to the logic through state and presets
// answers such as optionsChoice before they are asked for.
class FakeControls : public IBCControls {
public:
    void GraphSetBrightnessContrast(float b, float c, bool n) override {
        line.SetBrightnessContrast(b, c, n);
    }
    void GraphSetEnds(int low, int high) override {
        line.SetEnds(low, high);
        if (state)
            state->OnNotify(IDC_LUMGRAPH, BCN_CHANGED);
    }
    void GraphSetHistogram(const uint32_t* h) override { line.SetHistogram(h); }
    const uint32_t* GraphGetHistogram() const override { return line.GetHistogram(); }
    void GraphSetSampleBits(int bits) override { line.SetSampleBits(bits); }
    void GraphSetOptions(bool dn, bool hist, bool grid) override { line.SetOptions(dn, hist, grid); }
    void GraphRedraw() override { ++graphRedraws; }
    float GraphGetBrightness() const override { return line.GetBrightness(); }
    float GraphGetContrast() const override { return line.GetContrast(); }
    uint8_t GraphTransferValue(int dn) const override { return line.TransferValue(dn); }
    std::pair<int, int> GraphGetEnds() const override { return {line.GetP0().x, line.GetP1().x}; }
    void GraphSetCurve(const TransferTable* table) override {
        // The table is copied, so later changes by the caller do not alter the record. Null means
        // the line is drawn again and clears it.
        drawnCurve = table ? std::optional(*table) : std::nullopt;
    }
    void SliderSetLevel(unsigned id, float level) override { Slider(id).SetLevel(level); }
    float SliderGetLevel(unsigned id) const override {
        // Slider is non-const because it hands out a writable reference; the cast lets this const
        // reader share its id lookup.
        return const_cast<FakeControls*>(this)->Slider(id).GetLevel();
    }
    // Any id other than IDC_BRIGHTNESS is taken as the contrast field, here and in GetFieldText
    // and Type.
    void SetFieldText(unsigned id, const std::string& text) override {
        (id == IDC_BRIGHTNESS ? brightnessText : contrastText) = text;
        if (state)
            state->OnFieldChange();
    }
    std::string GetFieldText(unsigned id) const override {
        return id == IDC_BRIGHTNESS ? brightnessText : contrastText;
    }
    void FailField(unsigned id) override { failedFields.push_back(id); }
    void SetNegativeCheck(bool b) override { negativeCheck = b; }
    bool GetNegativeCheck() const override { return negativeCheck; }
    void SendApplyTransfer() override {
        if (applyMs > 0) // a re-map as slow as a big 16-bit image's
            std::this_thread::sleep_for(std::chrono::milliseconds(applyMs));
        ++applies;
        // The table is stored after the delay, as state gives it at that moment. Without state
        // only the counter moves, so applies can exceed the number of tables.
        if (state)
            appliedTables.push_back(state->GetTransferTable());
    }
    bool RunOptionsDialog(BOOL16& dn, BOOL16& grid, BOOL16& hist, BOOL16& live, double& low,
                          double& high) override {
        // What was shown is recorded even if the answer is a cancel, which leaves the arguments
        // untouched. The order is dn, grid, hist, live here and in optionsChoice, whereas
        // GraphSetOptions takes hist before grid.
        optionsShown = {dn, grid, hist, live};
        percentShown = {low, high};
        if (!optionsAnswer)
            return false;
        dn = optionsChoice[0], grid = optionsChoice[1], hist = optionsChoice[2], live = optionsChoice[3];
        low = percentChoice.first, high = percentChoice.second;
        return true;
    }
    bool IsDragging(unsigned id) const override { return id == dragging; }
    // Only counts the request; a test that wants the deferred apply to happen must bring it about
    // itself.
    void PostApply() override { ++postedApplies; }
    void ShowExpanded(bool expanded, const std::string& text) override {
        shownExpanded.push_back(expanded);
        buttonText = text;
    }

    // The user types into a field.
    void Type(unsigned id, const std::string& text) {
        (id == IDC_BRIGHTNESS ? brightnessText : contrastText) = text;
        // Unlike the setters above, this does not check state, so it must be set before a test
        // types.
        state->OnFieldChange();
    }

    CSliderLevel& Slider(unsigned id) { return id == IDC_BRIGHTSLIDER ? brightSlider : contrastSlider; }

    CBCState* state = nullptr;
    CTransferLine line;
    CSliderLevel brightSlider, contrastSlider;
    std::string brightnessText = "50", contrastText = "50";
    bool negativeCheck = false;
    int applies = 0;
    int applyMs = 0;
    std::vector<TransferTable> appliedTables;
    int graphRedraws = 0;
    std::vector<unsigned> failedFields;
    std::vector<BOOL16> optionsShown;
    bool optionsAnswer = false;
    BOOL16 optionsChoice[4] = {0, 0, 0, 0};
    // The -1 pair remains until the options dialog is first asked for.
    std::pair<double, double> percentShown{-1, -1};
    std::pair<double, double> percentChoice{0.5, 99.5};
    std::optional<TransferTable> drawnCurve; // the curve the graph draws in place of the line
    unsigned dragging = 0;                   // the control the user drags, 0 for none
    int postedApplies = 0;
    std::vector<bool> shownExpanded;
    std::string buttonText;
};
