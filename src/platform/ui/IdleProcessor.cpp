/*
 * Runs a handler when the event loop is about to block, provided the pending flag is set. An
 * application-wide event filter sets the flag for chosen event types, and the dispatcher's
 * aboutToBlock signal leads through OnAboutToBlock to RunUntilDone, which clears it. Install()
 * needs the application object to exist already.
 */
#include "platform/ui/IdleProcessor.h"

#include "platform/ui/Messages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

CIdleProcessor::CIdleProcessor(std::function<bool(long)> onIdle, QObject* pParent)
    : QObject(pParent), m_onIdle(std::move(onIdle)) {}

CIdleProcessor::~CIdleProcessor() {
    // The application object may already be gone at exit, and with it the filter list.
    if (m_bInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void CIdleProcessor::Install() {
    if (m_bInstalled)
        return;
    m_bInstalled = true;
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CIdleProcessor::OnAboutToBlock);
}

void CIdleProcessor::RunUntilDone() {
    if (m_bInIdle || !m_onIdle)
        return;
    m_bInIdle = true;
    // Cleared before the handler runs, so that a MarkPending() call from inside it survives and
    // brings another run.
    m_bPending = false;
    ++m_nRuns;
    for (long nCount = 0; m_onIdle(nCount); ++nCount) {
    }
    m_bInIdle = false;
}

void CIdleProcessor::OnAboutToBlock() {
    if (m_bPending)
        RunUntilDone();
}

bool CIdleProcessor::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (m_bInIdle) // what idle processing itself causes is no new work for it
        return QObject::eventFilter(pWatched, pEvent);
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::Close:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Drop:
    case QEvent::DeferredDelete:
        m_bPending = true;
        break;
    default:
        // Message numbers below 0x8000 count: WM_COMMAND (0x0111) arrives as type 1000 + 273 =
        // 1273.
        if (CWindowMessage::IsWindowMessage(pEvent))
            m_bPending = true;
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
