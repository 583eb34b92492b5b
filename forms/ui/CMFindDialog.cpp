/*
 * Builds and drives the grid's Find/Select tool window. In find mode, each user edit of the match
 * text searches from the current row and moves the selection to the hit, reverting the text when
 * nothing matches. Alt+D (the hidden "&Dalsi") searches on from the next row and wraps to the top.
 * In mark mode, the Mark and Unmark buttons apply to the model's matching rows. ChooseMode runs
 * whenever the dialog is shown or activated, so mark mode is offered only while the model allows
 * marking; losing activation hides the dialog.
 */
#include "CMFindDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "CMGrid.h"
#include "ResourceIds.h"

// Qt::Tool with the grid as parent gives a tool window that stays above the grid's window.
CMFindDialog::CMFindDialog(CMGrid* pGrid) : QDialog(pGrid, Qt::Tool), m_pGrid(pGrid)
{
    // The object names carry the resource ids of the dialog and its controls.
    setObjectName(QStringLiteral("dlg_%1").arg(IDD_FIND_SELECT));
    setWindowTitle(QStringLiteral("Find/Select"));

    m_pColumnEdit = new QLineEdit(this);
    m_pColumnEdit->setObjectName(ControlName(IDC_FIND_COLUMN));
    m_pColumnEdit->setReadOnly(true);
    // The column box only displays the title; NoFocus keeps Tab navigation out of it.
    m_pColumnEdit->setFocusPolicy(Qt::NoFocus);
    m_pMatchEdit = new QLineEdit(this);
    m_pMatchEdit->setObjectName(ControlName(IDC_FIND_MATCH));

    m_pFindMode = new QRadioButton(QStringLiteral("&find (next Alt D)"), this);
    m_pFindMode->setObjectName(ControlName(IDC_FIND_MODE_FIND));
    m_pMarkMode = new QRadioButton(QStringLiteral("&mark"), this);
    m_pMarkMode->setObjectName(ControlName(IDC_FIND_MODE_MARK));
    m_pWholeWords = new QCheckBox(QStringLiteral("whole words"), this);
    m_pWholeWords->setObjectName(ControlName(IDC_FIND_WHOLE_WORDS));
    m_pOnlySelected = new QCheckBox(QStringLiteral("Only from selected"), this);
    m_pOnlySelected->setObjectName(ControlName(IDC_FIND_ONLY_SELECTED));
    m_pMarkButton = new QPushButton(QStringLiteral("Mark"), this);
    m_pMarkButton->setObjectName(ControlName(IDC_FIND_MARK_BUTTON));
    m_pUnmarkButton = new QPushButton(QStringLiteral("Unmark"), this);
    m_pUnmarkButton->setObjectName(ControlName(IDC_FIND_UNMARK_BUTTON));
    // The hidden default button (Enter hides the dialog) and the hidden "&Dalsi".
    auto* pDefault = new QPushButton(QStringLiteral("OK"), this);
    pDefault->setObjectName(ControlName(IDOK_DEFAULT));
    pDefault->setDefault(true);
    pDefault->hide();
    auto* pNext = new QPushButton(QStringLiteral("&Dalsi"), this);
    pNext->setObjectName(ControlName(IDC_FIND_NEXT));
    pNext->hide();

    auto* pModes = new QGroupBox(this);
    auto* pModeLayout = new QVBoxLayout(pModes);
    pModeLayout->addWidget(m_pFindMode);
    pModeLayout->addWidget(m_pMarkMode);
    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("Column:"), this), 0, 0);
    pLayout->addWidget(m_pColumnEdit, 0, 1, 1, 2);
    pLayout->addWidget(new QLabel(QStringLiteral("Match:"), this), 1, 0);
    pLayout->addWidget(m_pMatchEdit, 1, 1, 1, 2);
    pLayout->addWidget(pModes, 2, 0, 2, 2);
    pLayout->addWidget(m_pWholeWords, 2, 2);
    pLayout->addWidget(m_pOnlySelected, 3, 2);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pMarkButton);
    pButtons->addWidget(m_pUnmarkButton);
    pLayout->addLayout(pButtons, 4, 0, 1, 3);

    // textEdited reacts to the user's typing only, not to setText.
    connect(m_pMatchEdit, &QLineEdit::textEdited, this, &CMFindDialog::OnMatchEdited);
    connect(pDefault, &QPushButton::clicked, this, &QDialog::hide);
    connect(pNext, &QPushButton::clicked, this, &CMFindDialog::FindNext);
    // A hidden button takes no mnemonic: Alt+D is caught before the focused control sees it.
    for (QWidget* pChild : findChildren<QWidget*>())
        pChild->installEventFilter(this);
    connect(m_pMarkButton, &QPushButton::clicked, this, [this] { MarkMatching(true); });
    connect(m_pUnmarkButton, &QPushButton::clicked, this, [this] { MarkMatching(false); });
    // Mark and Unmark are usable only in mark mode. One toggled connection covers both directions,
    // because the two radio buttons exclude each other.
    auto updateButtons = [this] {
        m_pMarkButton->setEnabled(m_pMarkMode->isChecked());
        m_pUnmarkButton->setEnabled(m_pMarkMode->isChecked());
    };
    connect(m_pMarkMode, &QRadioButton::toggled, this, updateButtons);
    m_pFindMode->setChecked(true);
    updateButtons();
}

void CMFindDialog::ChooseMode()
{
    // When the model does not allow marking, mark mode is disabled and find mode is forced on.
    const bool bMarking = m_pGrid->Model().m_bMarking;
    m_pMarkMode->setEnabled(bMarking);
    if (!bMarking)
        m_pFindMode->setChecked(true);
}

void CMFindDialog::ShowForColumn(int nColumn)
{
    const MGridColumn* pColumn = m_pGrid->Model().GetColumn(nColumn);
    if (pColumn == nullptr)
        return;
    m_nColumn = nColumn;
    m_pColumnEdit->setText(QString::fromStdString(pColumn->m_strTitle));
    // The current match text becomes the fallback that a failed search restores.
    m_strPreviousMatch = m_pMatchEdit->text();
    ChooseMode();
    show();
    raise();
    activateWindow();
    m_pMatchEdit->setFocus();
    m_pMatchEdit->selectAll();
}

void CMFindDialog::showEvent(QShowEvent* pEvent)
{
    ChooseMode();
    QDialog::showEvent(pEvent);
}

bool CMFindDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::ShortcutOverride) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Accepting the ShortcutOverride keeps any Alt+D shortcut from taking the key; the
        // KeyPress that follows then runs FindNext.
        if (pKey->key() == Qt::Key_D && (pKey->modifiers() & Qt::AltModifier)) {
            if (pEvent->type() == QEvent::ShortcutOverride)
                pKey->accept();  // the key press comes here instead of to a shortcut
            else
                FindNext();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CMFindDialog::changeEvent(QEvent* pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::ActivationChange) {
        // Becoming active rechecks the mode; losing activation to another window hides the dialog.
        if (isActiveWindow())
            ChooseMode();
        else if (isVisible())
            hide();
    }
}

bool CMFindDialog::Search(int nStartRow)
{
    CMGridModel& model = m_pGrid->Model();
    // FindRow returns the matching row, or a negative value when nothing matches.
    const int nRow = model.FindRow(m_nColumn, m_pMatchEdit->text().toStdString(), nStartRow);
    if (nRow >= 0) {
        m_strPreviousMatch = m_pMatchEdit->text();
        model.SetCurSel(nRow, true, true);
        return true;
    }
    // m_bReverting keeps OnMatchEdited from starting a new search for the restored text.
    m_bReverting = true;
    m_pMatchEdit->setText(m_strPreviousMatch);
    m_pMatchEdit->selectAll();
    m_bReverting = false;
    return false;
}

void CMFindDialog::OnMatchEdited(const QString&)
{
    if (m_bReverting || !m_pFindMode->isChecked())
        return;
    // The search starts at the current row, so extending the text can still match that row; a
    // negative current row starts the search at row 0.
    Search(std::max(m_pGrid->Model().GetCurSel(), 0));
}

void CMFindDialog::FindNext()
{
    const int nRows = m_pGrid->Model().RowCount();
    if (nRows == 0)
        return;
    // Example: with 5 rows and current row 4, the search starts at (4+1)%5 = 0, wrapping to the
    // top; a current row of -1 also gives 0.
    Search((m_pGrid->Model().GetCurSel() + 1) % nRows);
}

void CMFindDialog::MarkMatching(bool bMark)
{
    // Acts only in mark mode; outside it the buttons are disabled as well.
    if (!m_pMarkMode->isChecked())
        return;
    m_pGrid->Model().MarkRows(m_nColumn, m_pMatchEdit->text().toStdString(), m_pWholeWords->isChecked(),
                              m_pOnlySelected->isChecked(), bMark);
    // The grid and its parent are repainted so the new marks show.
    m_pGrid->update();
    if (m_pGrid->parentWidget())
        m_pGrid->parentWidget()->update();
}
