/*
 * Builds a dialog from its own copy of a CellExplanation: a selectable heading with table,
 * category, column, value and unit, then a tree that AddChildren fills recursively from m_root.
 * Each row's share is measured against the root value, so nested rows show their part of the whole
 * cell, not of their parent.
 */
#include "CellSourcesWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the tree, matching the order of the header labels.
enum Column { kItem, kValue, kUnit, kShare, kDetail };

}  // namespace

CCellSourcesWindow::CCellSourcesWindow(const CellExplanation& explanation, QWidget* pParent)
    : QDialog(pParent), m_explanation(explanation)
{
    setObjectName(QStringLiteral("cell_sources"));
    setWindowTitle(QStringLiteral("Sources of this value"));
    // The dialog deletes itself when closed, so callers must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* pLayout = new QVBoxLayout(this);
    m_pHeading = new QLabel(this);
    // The unit, with a leading space, is appended only when it is not empty.
    m_pHeading->setText(QString::fromStdString("Table " + explanation.m_strTableId + ", category " +
                                               explanation.m_strCategory + ", column " + explanation.m_strColumn +
                                               ": " + ProvenanceNumber(explanation.m_dCellValue) +
                                               (explanation.m_strUnit.empty() ? "" : " " + explanation.m_strUnit)));
    m_pHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addWidget(m_pHeading);

    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("sources_tree"));
    m_pTree->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value"), QStringLiteral("Unit"),
                              QStringLiteral("Share %"), QStringLiteral("Detail")});
    m_pTree->setUniformRowHeights(true);
    AddChildren(m_pTree->invisibleRootItem(), m_explanation.m_root);
    // The placeholder row is added only when the root has no children, which is exactly when the
    // call above added nothing.
    if (m_explanation.m_root.m_children.empty()) {
        auto* pItem = new QTreeWidgetItem(m_pTree);
        pItem->setText(kItem, QStringLiteral("No contribution reaches this cell."));
    }
    // Only the top-level rows are expanded, so deeper levels start closed.
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        m_pTree->topLevelItem(i)->setExpanded(true);
    // Detail is not sized to its contents; each row's tooltip carries the full text instead.
    for (int c = kItem; c <= kShare; ++c)
        m_pTree->resizeColumnToContents(c);
    pLayout->addWidget(m_pTree, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::close);
    pLayout->addWidget(pButtons);
    resize(900, 480);
}

QString CCellSourcesWindow::Heading() const
{
    return m_pHeading->text();
}

void CCellSourcesWindow::AddChildren(QTreeWidgetItem* pParent, const ProvenanceNode& node)
{
    const QString strUnit = QString::fromStdString(m_explanation.m_strUnit);
    for (const ProvenanceNode& child : node.m_children) {
        auto* pItem = new QTreeWidgetItem(pParent);
        pItem->setText(kItem, QString::fromStdString(child.m_strItem));
        pItem->setText(kValue, QString::fromStdString(ProvenanceNumber(child.m_dValue)));
        // The raw double is stored under UserRole beside the formatted text.
        pItem->setData(kValue, Qt::UserRole, child.m_dValue);
        pItem->setTextAlignment(kValue, Qt::AlignRight | Qt::AlignVCenter);
        pItem->setText(kUnit, strUnit);
        // Shares use the root total, not the parent's value: a child of 5 under a parent of 10 in
        // a cell of 50 shows 10%.
        pItem->setText(kShare, QString::fromStdString(ShareText(child.m_dValue, m_explanation.m_root.m_dValue)));
        pItem->setTextAlignment(kShare, Qt::AlignRight | Qt::AlignVCenter);
        pItem->setText(kDetail, QString::fromStdString(child.m_strDetail));
        pItem->setToolTip(kDetail, QString::fromStdString(child.m_strDetail));
        // Recursion goes as deep as the provenance tree does.
        AddChildren(pItem, child);
    }
}
