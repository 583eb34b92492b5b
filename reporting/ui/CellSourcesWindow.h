#pragma once

#include <QDialog>

#include "CellProvenance.h"

class QTreeWidget;
class QTreeWidgetItem;

// "Sources of this value": the explanation of one table cell as a tree whose levels open and
// close, with the columns Item, Value, Unit, Share % and Detail. The top level is open.
class CCellSourcesWindow : public QDialog {
    Q_OBJECT
public:
    CCellSourcesWindow(const CellExplanation& explanation, QWidget* pParent);

    QTreeWidget* Tree() const { return m_pTree; }
    // The line above the tree: table, category, column and the cell's number.
    QString Heading() const;

private:
    void AddChildren(QTreeWidgetItem* pParent, const ProvenanceNode& node);

    CellExplanation m_explanation;
    QTreeWidget* m_pTree = nullptr;
    class QLabel* m_pHeading = nullptr;
};
