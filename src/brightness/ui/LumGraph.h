// The luminance graph control (window class "lumgrph", control 126 of the Brightness/Contrast
// dialog): the transfer line over a white square with grid, histogram and DN texts, and its two
// draggable end-point handles. The geometry lives in the CTransferLine it owns.
#pragma once

#include "brightness/TransferLine.h"
#include "brightness/ui/DragControl.h"

#include <optional>

class CLumGraph : public CDragControl {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "lumgrph";

    CLumGraph(QWidget* pParent, unsigned nID);

    // Moves the line to this brightness and contrast (0 ... 100) and redraws; no notification.
    void SetBrightnessContrast(float brightness, float contrast, bool bNegative);
    // P0 = (low, 255), P1 = (high, 0); redraws and notifies BCN_CHANGED.
    void SetEnds(int low, int high);
    uint8_t TransferValue(int dn) const { return m_line.TransferValue(dn); }
    // Store only; the caller redraws when needed.
    void SetOptions(bool bShowDN, bool bShowHistogram, bool bShowGrid) {
        m_line.SetOptions(bShowDN, bShowHistogram, bShowGrid);
    }
    void SetHistogram(const uint32_t* histogram) { m_line.SetHistogram(histogram); }
    void SetSampleBits(int bits) { m_line.SetSampleBits(bits); }
    // A curve drawn as the table's polyline in place of the line (none: the line); redraws when it
    // changes.
    void SetCurve(const TransferTable* pTable);
    const std::optional<TransferTable>& GetCurve() const { return m_curve; }
    void SetValueScale(const std::optional<CLevelValues>& values) { m_line.SetValueScale(values); }
    // Bars of log(1 + count); redraws.
    void SetLogCounts(bool bLog) {
        m_line.SetLogCounts(bLog);
        update();
    }
    float GetBrightness() const { return m_line.GetBrightness(); }
    float GetContrast() const { return m_line.GetContrast(); }
    virtual EHandle HitTest(QPoint point) const;

    const CTransferLine& GetLine() const { return m_line; }
    CLogicalMapping Mapping() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void OnLButtonDown(CPoint point) override { m_line.OnLButtonDown(point); }
    bool OnMouseMove(CPoint point) override { return m_line.OnMouseMove(point); }
    bool OnLButtonUp() override { return m_line.OnLButtonUp(); }

private:
    CTransferLine m_line;
    std::optional<TransferTable> m_curve;

    // Chart positions of P0 and P1 at the last paint, shared by every graph: the old handles to erase.
    static CPoint s_ptPrevious0, s_ptPrevious1;
};
