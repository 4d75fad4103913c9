#include "info/ui/LabelWindow.h"

#include "info/LabelSummary.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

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
    m_pTree->header()->setSectionResizeMode(QHeaderView::Interactive);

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

void CLabelWindow::SetEntries(const std::vector<CLabelEntry>& entries) {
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
    m_pTree->resizeColumnToContents(0);
}

QString CLabelWindow::CopyText() const {
    // The selected rows in the order the tree shows them, not the order they were selected in.
    QList<QTreeWidgetItem*> selected;
    for (QTreeWidgetItemIterator it(m_pTree, QTreeWidgetItemIterator::Selected); *it; ++it)
        selected.append(*it);
    if (selected.isEmpty())
        return QString::fromStdString(LabelTreeText(m_shown));
    std::string text;
    for (QTreeWidgetItem* item : selected) {
        // A row inside a selected branch is already written with its branch.
        bool inSelectedBranch = false;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            inSelectedBranch = inSelectedBranch || p->isSelected();
        if (inSelectedBranch)
            continue;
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
