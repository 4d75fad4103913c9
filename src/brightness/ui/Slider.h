// The slider control (window class "slider", controls 127 and 128 of the Brightness/Contrast dialog):
// a vertical track with a draggable thumb standing for a level 0 ... 100, 100 at the top. The level
// arithmetic lives in the CSliderLevel it owns.
#pragma once

#include "brightness/SliderLevel.h"
#include "brightness/ui/DragControl.h"

class CSlider : public CDragControl {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "slider";

    CSlider(QWidget* pParent, unsigned nID);

    float GetLevel() const { return m_level.GetLevel(); }
    // Moves the thumb to the level and redraws; no notification.
    void SetLevel(float level);

    const CSliderLevel& GetSliderLevel() const { return m_level; }
    CLogicalMapping Mapping() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void OnLButtonDown(CPoint point) override { m_level.OnLButtonDown(point); }
    bool OnMouseMove(CPoint point) override { return m_level.OnMouseMove(point); }
    bool OnLButtonUp() override { return m_level.OnLButtonUp(); }

private:
    CSliderLevel m_level;
};
