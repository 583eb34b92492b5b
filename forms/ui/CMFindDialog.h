#pragma once

#include <QDialog>

class CMGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Find/Select dialog of a grid (dialog 186, "Find/Select"): finds rows by the start of
// a column's text as it is typed, or marks and unmarks matching rows. Modeless, one per
// grid; it hides itself when it is deactivated.
class CMFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit CMFindDialog(CMGrid* pGrid);

    // Shows the dialog for a column: its title in "Column:", the focus in "Match:".
    void ShowForColumn(int nColumn);
    int Column() const { return m_nColumn; }
    // Searches from nStartRow; a hit becomes the current row, without one the match text
    // reverts to its previous value, selected. True on a hit.
    bool Search(int nStartRow);
    // "&Dalsi": searches again from the row after the current one.
    void FindNext();
    // "Mark" (bMark) or "Unmark" over all rows.
    void MarkMatching(bool bMark);

protected:
    void changeEvent(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void OnMatchEdited(const QString& strText);
    void ChooseMode();

    CMGrid* m_pGrid;
    int m_nColumn = 0;
    QString m_strPreviousMatch;
    bool m_bReverting = false;
    QLineEdit* m_pColumnEdit;
    QLineEdit* m_pMatchEdit;
    QRadioButton* m_pFindMode;
    QRadioButton* m_pMarkMode;
    QCheckBox* m_pWholeWords;
    QCheckBox* m_pOnlySelected;
    QPushButton* m_pMarkButton;
    QPushButton* m_pUnmarkButton;
};
