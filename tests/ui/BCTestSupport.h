// Helpers of the brightness/contrast window tests: a parent that records the controls'
// notifications, and mouse input sent straight to a control as a captured pointer delivers it.
#pragma once

#include "brightness/ui/BCNotify.h"

#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

class NotifySink : public QWidget {
public:
    NotifySink() { resize(400, 400); }
    bool event(QEvent* e) override {
        if (CBCNotifyEvent::IsNotify(e)) {
            auto* n = static_cast<CBCNotifyEvent*>(e);
            log.emplace_back(n->ControlID(), n->Code());
            return true;
        }
        return QWidget::event(e);
    }
    int Count(unsigned code) const {
        int n = 0;
        for (const auto& entry : log)
            n += entry.second == code ? 1 : 0;
        return n;
    }
    std::vector<std::pair<unsigned, unsigned>> log; // control, code
};

// Counts the notifications that reach a window, without taking them away from it.
class NotifyCounter : public QObject {
public:
    explicit NotifyCounter(QObject* target) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (CBCNotifyEvent::IsNotify(e))
            log.emplace_back(static_cast<CBCNotifyEvent*>(e)->ControlID(),
                             static_cast<CBCNotifyEvent*>(e)->Code());
        return false;
    }
    int Count(unsigned code) const {
        int n = 0;
        for (const auto& entry : log)
            n += entry.second == code ? 1 : 0;
        return n;
    }
    std::vector<std::pair<unsigned, unsigned>> log;
};

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
}
inline void Move(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseMove, p, Qt::LeftButton);
}
inline void Release(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// Shows the window and lets the window system expose it, so that repaint() paints at once.
inline void ShowExposed(QWidget* w) {
    w->show();
    for (int i = 0; i < 100 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// What the widget shows, in its own pixels.
inline QImage Shot(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
