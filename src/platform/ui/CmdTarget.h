// Command routing: a command reaches the active view, its document, the child frame, the main frame and
// the application, in that order, until one handles it. The same path runs the update handlers.
#pragma once

#include <optional>
#include <string>

// What an update handler says about a command's menu item, toolbar button or status pane.
class CCmdUI {
public:
    explicit CCmdUI(unsigned nID) : m_nID(nID) {}
    void Enable(bool bOn = true) { m_bEnabled = bOn; }
    void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
    void SetText(const std::string& text) { m_strText = text; }

    unsigned m_nID;
    bool m_bEnabled = true;
    std::optional<int> m_nCheck;
    std::optional<std::string> m_strText;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // With pCmdUI none: carry out the command. Otherwise run its update handler into pCmdUI.
    // TRUE when this target handles the command.
    virtual bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
        (void)nID;
        (void)pCmdUI;
        return false;
    }
};
