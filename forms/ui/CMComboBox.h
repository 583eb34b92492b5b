#pragma once

#include <QComboBox>

#include "CMCellEditor.h"
#include "FormUi.h"

// A drop-down list used as a cell editor supplied by a form, and as a form field. While
// the list is closed, Tab, Enter, Up and Down do not change the selection: they end the
// editing of a grid cell (or confirm a form field) instead.
class CMComboBox : public QComboBox, public CMCellEditor, public CMValidating {
    Q_OBJECT
public:
    explicit CMComboBox(QWidget* pParent = nullptr);

    // Asks the grid whether editing may end (nKey the key that asked, or 0); true when the
    // grid keeps the editor open. Without a grid the answer is false.
    bool Validate(int nKey);
    bool IsContentInvalid() override { return Validate(0); }

    // CMCellEditor
    QWidget* EditorWidget() override { return this; }
    void AttachGrid(CMGrid* pGrid) override { m_pGrid = pGrid; }
    void BeginCellEdit(const MEditFormat& format, const std::string& strText, bool bSelectAll) override;
    void EndCellEdit() override;
    std::string EditorText() const override;
    bool IsInGrid() const { return m_bInGrid; }

protected:
    bool event(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    CMGrid* m_pGrid = nullptr;
    bool m_bInGrid = false;
};
