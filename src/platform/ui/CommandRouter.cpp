/*
 * Offers a command identifier to a list of targets, built anew for each call, until one answers
 * true. Execution and update walk the same list and differ in the second argument of OnCmdMsg:
 * null carries the command out, a CCmdUI collects its state. UpdateAction copies that state into a
 * QAction whose data holds the identifier.
 */
#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QMenu>

std::vector<CCmdTarget*> CCommandRouter::Targets() const {
    std::vector<CCmdTarget*> targets;
    if (m_activeTargets)
        targets = m_activeTargets();
    targets.push_back(m_pFrame);
    targets.push_back(m_pApp);
    return targets;
}

bool CCommandRouter::Execute(unsigned nID) {
    // The walk ends at the first true, so a handler that closes its own document leaves no deleted
    // target to be called afterwards.
    for (CCmdTarget* pTarget : Targets()) {
        if (pTarget && pTarget->OnCmdMsg(nID, nullptr)) {
            emit commandExecuted(nID);
            return true;
        }
    }
    return false;
}

bool CCommandRouter::Update(CCmdUI& cmdUI) {
    for (CCmdTarget* pTarget : Targets())
        if (pTarget && pTarget->OnCmdMsg(cmdUI.m_nID, &cmdUI))
            return true;
    return false;
}

void CCommandRouter::UpdateAction(QAction* pAction) {
    if (!pAction || pAction->isSeparator() || pAction->menu())
        return;
    bool bOk = false;
    const unsigned nID = pAction->data().toUInt(&bOk);
    if (!bOk || nID == 0)
        return;
    CCmdUI cmdUI(nID);
    const bool bHandled = Update(cmdUI);
    pAction->setEnabled(bHandled && cmdUI.m_bEnabled);
    if (cmdUI.m_nCheck) {
        pAction->setCheckable(true);
        pAction->setChecked(*cmdUI.m_nCheck != 0);
    }
    if (cmdUI.m_strText)
        pAction->setText(QString::fromStdString(*cmdUI.m_strText));
}

void CCommandRouter::UpdateActions(const QList<QAction*>& actions) {
    for (QAction* pAction : actions)
        UpdateAction(pAction);
}
