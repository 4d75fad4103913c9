// Command routing: a command goes to the active view, its document, the child frame, the main frame
// and the application, in that order, until one handles it. Commands are carried out whatever their
// update handlers show; the same path runs the update handlers into menu items and buttons.
#pragma once

#include "platform/ui/CmdTarget.h"

#include <QList>
#include <QObject>
#include <functional>
#include <vector>

class QAction;

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    // The active window's targets: its view, the view's document and the child frame (none when no
    // document window is active).
    using ActiveTargets = std::function<std::vector<CCmdTarget*>()>;

    void SetActiveTargets(ActiveTargets targets) { m_activeTargets = std::move(targets); }
    void SetFrameTarget(CCmdTarget* pFrame) { m_pFrame = pFrame; }
    void SetAppTarget(CCmdTarget* pApp) { m_pApp = pApp; }

    // TRUE when some target carried the command out.
    bool Execute(unsigned nID);
    // Runs the update handler; FALSE when no target handles the command (it is then disabled).
    bool Update(CCmdUI& cmdUI);
    // The action's enabled, checked state and text from the update handler of its command.
    void UpdateAction(QAction* pAction);
    void UpdateActions(const QList<QAction*>& actions);

signals:
    // A command was carried out (idle processing has work again).
    void commandExecuted(unsigned nID);

private:
    std::vector<CCmdTarget*> Targets() const;

    ActiveTargets m_activeTargets;
    CCmdTarget* m_pFrame = nullptr;
    CCmdTarget* m_pApp = nullptr;
};
