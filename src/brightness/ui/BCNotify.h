// The notifications of the luminance graph and the sliders to the dialog that holds them: events of
// the types BCN_CHANGED and BCN_RELEASED, sent (delivered at once) to the parent widget with the
// control's identifier, as the command message of a control carries it.
#pragma once

#include "resources/CommandIds.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

class CBCNotifyEvent : public QEvent {
public:
    CBCNotifyEvent(unsigned nCode, unsigned nID, QWidget* pControl)
        : QEvent(static_cast<QEvent::Type>(nCode)), m_nID(nID), m_pControl(pControl) {}
    unsigned Code() const { return static_cast<unsigned>(type()); }
    unsigned ControlID() const { return m_nID; }
    QWidget* Control() const { return m_pControl; }

    static bool IsNotify(const QEvent* e) { return e->type() == kChanged || e->type() == kReleased; }
    static constexpr QEvent::Type kChanged = static_cast<QEvent::Type>(BCN_CHANGED);
    static constexpr QEvent::Type kReleased = static_cast<QEvent::Type>(BCN_RELEASED);

private:
    unsigned m_nID;
    QWidget* m_pControl;
};

// Sends the notification to the control's parent, if it has one.
inline void NotifyParent(QWidget* pControl, unsigned nID, unsigned nCode) {
    if (QWidget* parent = pControl->parentWidget()) {
        CBCNotifyEvent e(nCode, nID, pControl);
        QCoreApplication::sendEvent(parent, &e);
    }
}
