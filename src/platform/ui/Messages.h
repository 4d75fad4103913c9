// Window messages between the application's own windows, as custom events: the message number keeps
// its value (QEvent::User + number). "Posted" is postEvent (queued), "sent" is sendEvent (at once).
#pragma once

#include "resources/CommandIds.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

enum : unsigned {
    WM_COMMAND = 0x0111, // wParam: the command identifier
    WM_TIMER = 0x0113,   // wParam: the timer identifier
};

class CWindowMessage : public QEvent {
public:
    static QEvent::Type TypeOf(unsigned nMsg) {
        return static_cast<QEvent::Type>(QEvent::User + static_cast<int>(nMsg));
    }
    static bool IsWindowMessage(const QEvent* e) {
        return e->type() >= QEvent::User && e->type() < TypeOf(0x8000);
    }

    CWindowMessage(unsigned nMsg, quintptr wParam = 0, qintptr lParam = 0)
        : QEvent(TypeOf(nMsg)), m_nMsg(nMsg), m_wParam(wParam), m_lParam(lParam) {}

    unsigned m_nMsg;
    quintptr m_wParam;
    qintptr m_lParam;
};

inline void AfxPostMessage(QObject* pTarget, unsigned nMsg, quintptr wParam = 0, qintptr lParam = 0) {
    QCoreApplication::postEvent(pTarget, new CWindowMessage(nMsg, wParam, lParam));
}

inline bool AfxSendMessage(QObject* pTarget, unsigned nMsg, quintptr wParam = 0, qintptr lParam = 0) {
    CWindowMessage msg(nMsg, wParam, lParam);
    return QCoreApplication::sendEvent(pTarget, &msg);
}
