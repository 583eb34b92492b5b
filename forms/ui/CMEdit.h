#pragma once

#include <functional>
#include <string>

#include <QLineEdit>

#include "CMCellEditor.h"
#include "FormUi.h"
#include "MEditFormat.h"

class UserInteraction;

// The masked edit: an input field that accepts only what its value format allows, helps
// with typing dates, checks its value before the focus may leave, normalises dates and
// groups digits. The same control edits grid cells in place.
class CMEdit : public QLineEdit, public CMCellEditor, public CMValidating {
    Q_OBJECT
public:
    explicit CMEdit(QWidget* pParent = nullptr);

    // Types 1 to 3 keep nLength, a date gets 10 and a date with time 19; nExtra is the
    // decimals of type 3 and the upper-case flag of type 1.
    void SetFormat(int nType, int nReadOnly, int nLength, int nExtra, int nNegative);
    // The format in use: the field's own, or the column's while it edits a grid cell.
    const MEditFormat& Format() const { return m_bInGrid ? m_GridFormat : m_Format; }
    // A form field whose value the form checks as well: after the format check passed,
    // the check is asked on every validation; true refuses the value (the form reported it).
    void SetOwnerCheck(std::function<bool(CMEdit&)> check) { m_ownerCheck = std::move(check); }
    // Digit grouping of number fields (the 0x477 query).
    void SetGrouping(bool bGrouping) { m_bGrouping = bGrouping; }
    bool Grouping() const { return m_bGrouping; }
    // Where the "Nesprávny údaj" message goes; null: message boxes.
    void SetInteraction(UserInteraction* pInteraction) { m_pInteraction = pInteraction; }
    UserInteraction& Interaction() const;

    // Validation: true when the content is invalid (after the message). nKey is the key
    // that asked (Enter, Tab, Up, Down) or 0; a field editing a grid cell then hands the
    // end of editing to the grid.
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
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    void Report();

    MEditFormat m_Format;
    MEditFormat m_GridFormat;
    CMGrid* m_pGrid = nullptr;
    bool m_bInGrid = false;
    bool m_bGrouping = false;
    std::string m_strFocusText;  // the text when the focus came
    bool m_bStoreText = true;    // take the text again at the next focus
    bool m_bReporting = false;   // a message is shown: focus changes are not validation
    UserInteraction* m_pInteraction = nullptr;
    std::function<bool(CMEdit&)> m_ownerCheck;
};
