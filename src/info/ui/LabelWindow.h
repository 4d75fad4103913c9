// The Label tool window: every entry of the active image's label as a tree (keyword, value and
// comment columns; objects, groups and XML elements as branches), a filter box that keeps the
// matching rows and their branches, and Copy of the selected rows (or all) as text.
#pragma once

#include "info/LabelTree.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CLabelWindow : public QDialog {
    Q_OBJECT
public:
    explicit CLabelWindow(QWidget* pParent);
    ~CLabelWindow() override;

    // The label to show (none: an empty tree); the filter text stays.
    void SetEntries(const std::vector<CLabelEntry>& entries);
    void SetFilter(const QString& text);
    // The text Copy puts on the clipboard: the selected rows with what they hold, or every row.
    QString CopyText() const;

    QTreeWidget* GetTree() const { return m_pTree; }
    // The Keyword and Comment columns' widths (Value takes the rest), as kept in the profile.
    QList<int> ColumnWidths() const;
    void SetColumnWidths(const QList<int>& widths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    QLineEdit* GetFilterField() const { return m_pFilter; }

private:
    void Rebuild();
    void OnCopy();

    CLabelNode m_root;
    CLabelNode m_shown;                     // the rows the filter keeps
    std::vector<const CLabelNode*> m_nodes; // m_shown's nodes, by row
    QLineEdit* m_pFilter = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QPushButton* m_pCopy = nullptr;
    bool m_bWidthsGiven = false; // the user's widths came back: no fitting to the contents
};
