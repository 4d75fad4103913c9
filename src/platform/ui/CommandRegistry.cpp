/*
 * Turns the menu, accelerator and string resources into Qt menus and toolbars. One QAction is made
 * per command on first request and kept in m_actions, so a menu item, a toolbar button and a
 * shortcut for the same command share one state. Triggering an action emits commandTriggered with
 * its identifier, and opening a menu emits menuAboutToShow, which gives a listener the moment to
 * refresh the items.
 */
#include "platform/ui/CommandRegistry.h"

#include "platform/Strings.h"
#include "resources/CommandIds.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace {

// The first menu item of any menu resource that carries the command.
const CMenuItemDef* FindIn(const std::vector<CMenuItemDef>& items, unsigned nID) {
    for (const CMenuItemDef& item : items) {
        // Identifier 0 marks a separator, so it must never match, even when it is the one asked
        // for.
        if (item.nID == nID && nID != 0)
            return &item;
        if (const CMenuItemDef* found = FindIn(item.submenu, nID))
            return found;
    }
    return nullptr;
}

const CMenuItemDef* FindMenuItem(unsigned nID) {
    // Resource 3 is searched first, so its text wins where both resources carry the command.
    for (unsigned res : {3u, 2u})
        for (const CPopupDef& popup : GetMenuResource(res))
            if (const CMenuItemDef* found = FindIn(popup.items, nID))
                return found;
    return nullptr;
}

QString StripMnemonic(QString text) {
    // Cuts the tab and the key name after it: "&Open\tCtrl+O" becomes "&Open". Without a tab there
    // is nothing to remove.
    text.remove(QLatin1Char('\t') + text.section(QLatin1Char('\t'), 1));
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the ampersand and copies the character after it, so "&&" yields one literal "&";
        // an ampersand at the very end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

} // namespace

CCommandRegistry::CCommandRegistry(QWidget* pOwner, unsigned nIDAccelTable)
    : QObject(pOwner), m_pOwner(pOwner), m_nIDAccelTable(nIDAccelTable) {}

QKeySequence CCommandRegistry::KeyOf(const CAccelDef& accel) {
    int key = 0;
    switch (accel.key) {
    case VK_ESCAPE:
        key = Qt::Key_Escape;
        break;
    case VK_INSERT:
        key = Qt::Key_Insert;
        break;
    case VK_ADD:
        key = Qt::Key_Plus;
        break;
    case VK_OEM_PLUS:
        key = Qt::Key_Equal;
        break;
    case VK_OEM_MINUS:
        key = Qt::Key_Minus;
        break;
    default:
        // Both code ranges run without gaps, so the offset carries over: VK_F1 + 4 becomes
        // Qt::Key_F5.
        if (accel.key >= VK_F1 && accel.key < VK_F1 + 24)
            key = Qt::Key_F1 + (accel.key - VK_F1);
        else
            key = accel.key; // 'A'..'Z' and '0'..'9' are Qt's key codes as well
        break;
    }
    int modifiers = 0;
    if (accel.fVirt & FCONTROL)
        modifiers |= Qt::CTRL;
    if (accel.fVirt & FALT)
        modifiers |= Qt::ALT;
    if (accel.fVirt & FSHIFT)
        modifiers |= Qt::SHIFT;
    // Qt keeps modifiers in bits above the key code, so both combine into one value.
    return QKeySequence(key | modifiers);
}

QAction* CCommandRegistry::Find(unsigned nID) const {
    auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CCommandRegistry::Action(unsigned nID) {
    if (QAction* pAction = Find(nID))
        return pAction;

    // The owner widget is the parent and deletes the action; the map only refers to it.
    auto* pAction = new QAction(m_pOwner);
    const std::string prompt = AfxLoadString(nID);
    const CMenuItemDef* pItem = FindMenuItem(nID);
    QString text = pItem ? QString::fromStdString(pItem->text) : QString::fromStdString(prompt);
    // Empty when the text has no tab, which also holds for a command without a menu item.
    const QString menuKey = text.section(QLatin1Char('\t'), 1);

    QList<QKeySequence> keys;
    // Table order is kept, because the first key is the one compared with the menu's and the one
    // Qt displays.
    for (const CAccelDef& accel : GetAcceleratorTable(m_nIDAccelTable))
        if (accel.nID == nID)
            keys.append(KeyOf(accel));
    // When the first accelerator is the key the menu names, the shortcut shows itself in the menu.
    // Otherwise the menu text keeps the named key after its tab, and the accelerators work unshown.
    if (!menuKey.isEmpty() && !keys.isEmpty() && QKeySequence(menuKey) == keys.front())
        text = text.section(QLatin1Char('\t'), 0, 0);
    pAction->setText(text);
    pAction->setShortcuts(keys);
    pAction->setShortcutContext(Qt::WindowShortcut);
    pAction->setStatusTip(QString::fromStdString(prompt));
    pAction->setWhatsThis(QString::fromStdString(prompt));
    pAction->setToolTip(StripMnemonic(text));
    pAction->setData(nID);
    // An item grayed in the resource starts disabled; the others keep Qt's enabled default.
    if (pItem && pItem->bGrayed)
        pAction->setEnabled(false);
    connect(pAction, &QAction::triggered, this, [this, nID] { emit commandTriggered(nID); });
    // Qt matches a shortcut only for an action attached to a widget, so this is what makes
    // accelerators of commands without a menu item work.
    m_pOwner->addAction(pAction);
    m_actions.emplace(nID, pAction);
    return pAction;
}

QList<QMenu*> CCommandRegistry::BuildMenus(unsigned nIDResource, QWidget* pParent) {
    // Every accelerator has its action, menu or not (Save, New, Help have no menu item).
    for (const CAccelDef& accel : GetAcceleratorTable(m_nIDAccelTable))
        Action(accel.nID);

    QList<QMenu*> menus;
    for (const CPopupDef& popup : GetMenuResource(nIDResource)) {
        auto* pMenu = new QMenu(QString::fromStdString(popup.text), pParent);
        for (const CMenuItemDef& item : popup.items) {
            // Tested before the identifier: a submenu entry whose identifier is 0 would otherwise
            // turn into a separator.
            if (!item.submenu.empty()) {
                QMenu* pSub = pMenu->addMenu(QString::fromStdString(item.text));
                for (const CMenuItemDef& sub : item.submenu)
                    if (sub.nID == 0)
                        pSub->addSeparator();
                    else
                        pSub->addAction(Action(sub.nID));
                connect(pSub, &QMenu::aboutToShow, this, [this, pSub] { emit menuAboutToShow(pSub); });
            } else if (item.nID == 0) {
                pMenu->addSeparator();
            } else if (item.nID == ID_FILE_MRU_FILE1) {
                // One resource item expands into the whole run of recent-file commands, which
                // relies on their identifiers being consecutive. Only the first is visible at the
                // start.
                for (unsigned id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id) {
                    QAction* pAction = Action(id);
                    if (id != ID_FILE_MRU_FILE1)
                        pAction->setVisible(false); // until the list has that many entries
                    pMenu->addAction(pAction);
                }
            } else {
                pMenu->addAction(Action(item.nID));
            }
        }
        connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] { emit menuAboutToShow(pMenu); });
        menus.append(pMenu);
    }
    return menus;
}

void CCommandRegistry::BuildToolBar(QToolBar* pToolBar, const std::vector<unsigned>& buttons,
                                    const std::function<QPixmap(int)>& image) {
    // Counts buttons but not separators: with {a, 0, b}, b takes image 1.
    int nImage = 0;
    for (unsigned nID : buttons) {
        if (nID == 0) {
            pToolBar->addSeparator();
            continue;
        }
        QAction* pAction = Action(nID);
        // An action that already has an icon keeps it, yet the index still advances below so that
        // later buttons stay matched to their images.
        if (image && pAction->icon().isNull()) {
            pAction->setIcon(QIcon(image(nImage)));
            pAction->setIconVisibleInMenu(false); // the menus show text only
        }
        ++nImage;
        pToolBar->addAction(pAction);
    }
}
