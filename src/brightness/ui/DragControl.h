// What the luminance graph and the sliders share: a custom control of a window class of its own,
// known by its control ID, dragged with the left button, that reports to the dialog holding it.
#pragma once

#include "brightness/ui/BCNotify.h"
#include "platform/Types.h"

#include <QPen>
#include <QWidget>

class CDragControl : public QWidget {
public:
    unsigned GetDlgCtrlID() const { return m_nID; }

protected:
    CDragControl(QWidget* pParent, unsigned nID, const char* pszClassName);

    // The drag steps of the control's geometry, in window pixels. A move answers whether it changed
    // what the control shows; a release whether it ended a drag.
    virtual void OnLButtonDown(CPoint point) = 0;
    virtual bool OnMouseMove(CPoint point) = 0;
    virtual bool OnLButtonUp() = 0;

    // A paint shows the last move.
    void MarkPainted() { m_bMovedUnpainted = false; }
    void Notify(unsigned nCode) { NotifyParent(this, m_nID, nCode); }

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    unsigned m_nID;
    bool m_bMovedUnpainted = false; // a move since the last paint
};

// A pen one screen pixel wide at any mapping: on a screen of device-pixel ratio dpr, that many
// device pixels (rounded, at least one), so that lines keep their weight on a high-density screen.
QPen CosmeticPen(const QColor& colour, qreal dpr);
