// One QAction per command, made in one place from the menu resources, the accelerator table and the
// string table: menu text, shortcut (from the accelerator table only), status-bar prompt (the string
// of the command's identifier). Menus and the toolbar are built from the same actions.
#pragma once

#include "resources/Menus.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

class CCommandRegistry : public QObject {
    Q_OBJECT
public:
    // Actions belong to pOwner and are added to it, so accelerators work whichever menu is shown.
    explicit CCommandRegistry(QWidget* pOwner, unsigned nIDAccelTable = 2);

    // The command's action, made on first use.
    QAction* Action(unsigned nID);
    // The action, or none when it was never made.
    QAction* Find(unsigned nID) const;
    // Every action made so far, by identifier.
    const std::map<unsigned, QAction*>& Actions() const { return m_actions; }

    // The popups of a menu resource; the recent-file item stands for the four recent-file commands.
    // The menus belong to pParent.
    QList<QMenu*> BuildMenus(unsigned nIDResource, QWidget* pParent);
    // Buttons (0 = separator) with the images, one per button in order.
    void BuildToolBar(QToolBar* pToolBar, const std::vector<unsigned>& buttons,
                      const std::function<QPixmap(int)>& image);

    // The key an accelerator entry stands for.
    static QKeySequence KeyOf(const CAccelDef& accel);

signals:
    // The user chose the command from a menu, a button or a key.
    void commandTriggered(unsigned nID);
    // A menu built here is about to open: its items need their update handlers run.
    void menuAboutToShow(QMenu* pMenu);

private:
    QWidget* m_pOwner;
    unsigned m_nIDAccelTable;
    std::map<unsigned, QAction*> m_actions;
};
