#include "info/ui/LabelWindow.h"

#include "info/LabelSummary.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The tree node a row shows, kept on the row so that Copy writes what the row holds.
constexpr int kNodeRole = Qt::UserRole + 1;
constexpr size_t kMaxRowBytes = 4096;

void AddRows(QTreeWidgetItem* parent, QTreeWidget* tree, const CLabelNode& node,
             std::vector<const CLabelNode*>& nodes) {
    for (const auto& child : node.children) {
        // A row shows the beginning of a value of megabytes; Copy writes it whole from the node.
        QStringList columns{QString::fromStdString(child.keyword),
                            QString::fromStdString(CutLongLines(child.value, kMaxRowBytes)),
                            QString::fromStdString(CutLongLines(child.comment, kMaxRowBytes))};
        auto* item = parent ? new QTreeWidgetItem(parent, columns) : new QTreeWidgetItem(tree, columns);
        // The whole value (within the row's limit) as the tip of a value the column cuts off.
        if (!columns[1].isEmpty())
            item->setToolTip(1, columns[1]);
        item->setData(0, kNodeRole, static_cast<qulonglong>(nodes.size()));
        nodes.push_back(&child);
        if (child.bBranch)
            AddRows(item, tree, child, nodes);
    }
}
} // namespace

CLabelWindow::CLabelWindow(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle("Label");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_pFilter = new QLineEdit(this);
    m_pFilter->setPlaceholderText("Filter");
    m_pFilter->setClearButtonEnabled(true);
    m_pCopy = new QPushButton("&Copy", this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setColumnCount(3);
    m_pTree->setHeaderLabels({"Keyword", "Value", "Comment"});
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->setUniformRowHeights(true);
    // Keyword and Comment as wide as the user makes them; Value takes the width left.
    m_pTree->header()->setStretchLastSection(false);
    m_pTree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_pTree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Ctrl+C in the tree copies its rows: the main window's Copy (the image) must not take the key.
    m_pTree->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_pFilter, 1);
    top->addWidget(m_pCopy);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pTree, 1);
    resize(520, 420);

    connect(m_pFilter, &QLineEdit::textChanged, this, [this] { Rebuild(); });
    connect(m_pCopy, &QPushButton::clicked, this, [this] { OnCopy(); });
}

CLabelWindow::~CLabelWindow() = default;

bool CLabelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pTree &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                OnCopy();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QList<int> CLabelWindow::ColumnWidths() const {
    return {m_pTree->header()->sectionSize(0), m_pTree->header()->sectionSize(2)};
}

void CLabelWindow::SetColumnWidths(const QList<int>& widths) {
    if (widths.size() != 2)
        return;
    m_bWidthsGiven = true;
    m_pTree->header()->resizeSection(0, std::clamp(widths[0], 20, 2000));
    m_pTree->header()->resizeSection(2, std::clamp(widths[1], 20, 2000));
}

void CLabelWindow::SetEntries(const std::vector<CLabelEntry>& entries) {
    // The unfiltered tree is kept, so clearing the filter brings everything back. A filter already
    // typed applies to the new entries too.
    m_root = BuildLabelTree(entries);
    Rebuild();
}

void CLabelWindow::SetFilter(const QString& text) {
    m_pFilter->setText(text);
}

void CLabelWindow::Rebuild() {
    m_pTree->clear();
    m_shown = FilterLabelTree(m_root, m_pFilter->text().toStdString());
    m_nodes.clear();
    AddRows(nullptr, m_pTree, m_shown, m_nodes);
    // While filtering, every kept branch is open so the matches show.
    if (m_pFilter->text().isEmpty())
        m_pTree->collapseAll();
    else
        m_pTree->expandAll();
    if (!m_bWidthsGiven)
        m_pTree->resizeColumnToContents(0);
}

QString CLabelWindow::CopyText() const {
    // The selected rows in the order the tree shows them, not the order they were selected in.
    QList<QTreeWidgetItem*> selected;
    for (QTreeWidgetItemIterator it(m_pTree, QTreeWidgetItemIterator::Selected); *it; ++it)
        selected.append(*it);
    // With nothing selected the whole tree is copied as filtered, not the full label.
    if (selected.isEmpty())
        return QString::fromStdString(LabelTreeText(m_shown));
    std::string text;
    for (QTreeWidgetItem* item : selected) {
        // A row inside a selected branch is already written with its branch.
        bool inSelectedBranch = false;
        // Goes up through all ancestors, since the selected branch may lie several levels above.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            inSelectedBranch = inSelectedBranch || p->isSelected();
        if (inSelectedBranch)
            continue;
        // A top-level row has depth 0, a row inside two branches has depth 2.
        int depth = 0;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++depth;
        const auto index = item->data(0, kNodeRole).toULongLong();
        text += LabelTreeText(*m_nodes[index], depth);
    }
    return QString::fromStdString(text);
}

void CLabelWindow::OnCopy() {
    QApplication::clipboard()->setText(CopyText());
}
