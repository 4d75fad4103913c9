// The slider control (window class "slider", controls 127 and 128 of the Brightness/Contrast dialog):
// a vertical track with a draggable thumb standing for a level 0 ... 100, 100 at the top. The level
// arithmetic lives in the CSliderLevel it owns.
#pragma once

#include "brightness/SliderLevel.h"

#include <QWidget>

class CSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "slider";

    CSlider(QWidget* pParent, unsigned nID);

    float GetLevel() const { return m_level.GetLevel(); }
    // Moves the thumb to the level and redraws; no notification.
    void SetLevel(float level);

    unsigned GetDlgCtrlID() const { return m_nID; }
    const CSliderLevel& GetSliderLevel() const { return m_level; }
    CLogicalMapping Mapping() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    unsigned m_nID;
    CSliderLevel m_level;
    bool m_bMovedUnpainted = false;
};
