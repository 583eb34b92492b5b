/*
 * Masked line edit that applies a value format to typing and deletion, checks the value when the
 * user leaves, and doubles as a grid's in-place editor. Each key press is turned into an
 * MEditState (the text plus the selection, counted in characters), passed to TypeCharacter or
 * DeleteCharacters, and shown back. Enter, Tab, Up, Down and focus loss run Validate, which checks
 * the text against Format() and then hands the decision to the grid, the owner check, or the form.
 * BeginCellEdit swaps in the column's format until EndCellEdit. The focus handlers convert the
 * text between its editing and display forms, and m_strFocusText records the value as it was when
 * the focus came.
 */
#include "CMEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "CMGrid.h"
#include "EditTyping.h"
#include "FormText.h"
#include "UserInteraction.h"
#include "ValueChecks.h"

namespace {

// Positions of the line edit count UTF-16 units, those of the typing rules characters.
int ToCharacterPos(const QString& strText, int nUnits)
{
    // Counts the code points in the first nUnits UTF-16 units. Example: for "a😀b" and 3 units the
    // result is 2, since the emoji takes two units.
    return static_cast<int>(strText.left(nUnits).toUcs4().size());
}

int ToUnitPos(const QString& strText, int nCharacters)
{
    // The inverse of ToCharacterPos; a character count past the end clamps to the whole text.
    const QList<uint> characters = strText.toUcs4();
    return static_cast<int>(QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                                              std::min<qsizetype>(nCharacters, characters.size()))
                                .size());
}

MEditState StateOf(const QLineEdit& edit)
{
    MEditState state;
    const QString strText = edit.text();
    state.m_strText = strText.toStdString();
    if (edit.hasSelectedText()) {
        const int nStart = edit.selectionStart();
        state.m_nSelStart = ToCharacterPos(strText, nStart);
        // The end is the start plus the selected length, both converted to characters.
        state.m_nSelEnd = ToCharacterPos(strText, nStart + static_cast<int>(edit.selectedText().size()));
    } else {
        state.SetCaret(ToCharacterPos(strText, edit.cursorPosition()));
    }
    return state;
}

void ShowState(QLineEdit& edit, const MEditState& state)
{
    const QString strText = QString::fromStdString(state.m_strText);
    // setText is skipped when the text is unchanged, since it resets the line edit's undo history
    // and moves the cursor; the caret is set afterwards in either case.
    if (strText != edit.text())
        edit.setText(strText);
    edit.setCursorPosition(ToUnitPos(strText, state.Caret()));
}

}  // namespace

CMEdit::CMEdit(QWidget* pParent) : QLineEdit(pParent)
{
    // The default format is plain text with the same maximum length as the widget.
    setMaxLength(kMaxFieldLength);
    m_Format.SetFormat(MEditFormat::kText, 0, kMaxFieldLength, 0, 0);
}

void CMEdit::SetFormat(int nType, int nReadOnly, int nLength, int nExtra, int nNegative)
{
    m_Format.SetFormat(nType, nReadOnly, nLength, nExtra, nNegative);
    // While a cell is being edited, the column's format decides read-only; the field's own setting
    // applies again at EndCellEdit.
    if (!m_bInGrid)
        setReadOnly(nReadOnly != 0);
}

UserInteraction& CMEdit::Interaction() const
{
    return m_pInteraction != nullptr ? *m_pInteraction : DefaultInteraction();
}

void CMEdit::Report()
{
    // The flag makes focusOutEvent ignore the focus loss caused by the message box, so validation
    // is not started a second time.
    m_bReporting = true;
    Interaction().ShowMessage("Nesprávny údaj", "Pozor", UserInteraction::Icon::Stop);
    m_bReporting = false;
}

bool CMEdit::Validate(int nKey)
{
    const MEditFormat& format = Format();
    if (format.m_nReadOnly)
        return false;
    std::string strText = EditorText();
    // ValidateFieldText may update theLastYearEntered; the earlier value is restored below when
    // the text turns out to be unchanged.
    const int nEarlierYear = theLastYearEntered;
    const bool bValid = ValidateFieldText(format, strText);
    // Date validation may rewrite the text into its normalised form, and that form is shown.
    if (format.IsDate() && strText != EditorText())
        setText(QString::fromStdString(strText));
    if (!bValid) {
        Report();
        return true;
    }
    // Once the format check has passed, a single party decides: the grid for a cell, otherwise the
    // form's owner check, otherwise a comparison with the text taken when the focus came.
    if (m_bInGrid && m_pGrid != nullptr) {
        if (m_pGrid->EditorFinished(this, nKey)) {
            selectAll();
            return true;
        }
        // m_bStoreText makes the next focusIn take the accepted text as the new reference.
        m_bStoreText = true;
        return false;
    }
    if (!m_bInGrid && m_ownerCheck) {
        if (m_ownerCheck(*this)) {
            selectAll();
            return true;
        }
        NotifyContentChanged(this);
        m_bStoreText = true;
        return false;
    }
    // An unchanged value is not reported to the form as a change.
    if (TrimText(strText) == m_strFocusText) {
        theLastYearEntered = nEarlierYear;
        m_bStoreText = true;
        return false;
    }
    NotifyContentChanged(this);
    return false;
}

void CMEdit::BeginCellEdit(const MEditFormat& format, const std::string& strText, bool bSelectAll)
{
    // The column's format is kept separately, so the field's own m_Format survives the cell edit.
    m_GridFormat = format;
    m_bInGrid = true;
    setReadOnly(format.m_nReadOnly != 0);
    setText(QString::fromStdString(strText));
    if (bSelectAll)
        selectAll();
    else
        setCursorPosition(0);
}

void CMEdit::EndCellEdit()
{
    m_bInGrid = false;
    setReadOnly(m_Format.m_nReadOnly != 0);
    hide();
}

std::string CMEdit::EditorText() const
{
    return text().toStdString();
}

bool CMEdit::event(QEvent* pEvent)
{
    // The field wants Tab itself: it validates before the focus moves.
    if (IsPlainTabPress(pEvent)) {
        keyPressEvent(static_cast<QKeyEvent*>(pEvent));
        return true;
    }
    return QLineEdit::event(pEvent);
}

void CMEdit::keyPressEvent(QKeyEvent* pEvent)
{
    pEvent->accept();
    const int nKey = pEvent->key();
    const bool bShift = pEvent->modifiers() & Qt::ShiftModifier;
    switch (nKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Example: Tab with Shift asks as Backtab, and Enter asks as Return.
        const int nAsked = nKey == Qt::Key_Enter ? Qt::Key_Return : (nKey == Qt::Key_Tab && bShift ? Qt::Key_Backtab : nKey);
        // Validation may end the grid's editing: whether this was a form field is decided before.
        const bool bInGrid = m_bInGrid;
        if (!Validate(nAsked) && !bInGrid)
            focusNextPrevChild(!(bShift || nKey == Qt::Key_Backtab));
        return;
    }
    case Qt::Key_Escape:
        // Leaving a cell with Esc stores nothing, so there is nothing to check.
        if (m_bInGrid && m_pGrid != nullptr)
            m_pGrid->EditorFinished(this, Qt::Key_Escape);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down leave a cell only inside a grid; in a form field they do nothing.
        if (m_bInGrid)
            Validate(nKey);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        QLineEdit::keyPressEvent(pEvent);
        return;
    // Home, End, PageUp and PageDown are swallowed and do not move the caret.
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Plain Backspace and Delete go through the typing rules. With Shift or Ctrl they fall
        // through to the clipboard check below, where Shift+Delete can match Cut.
        if (!(pEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            MEditState state = StateOf(*this);
            if (DeleteCharacters(Format(), state, nKey == Qt::Key_Delete))
                ShowState(*this, state);
            return;
        }
        break;
    default:
        break;
    }
    // The clipboard shortcuts are carried out by the line edit, without the typing rules.
    if (pEvent->matches(QKeySequence::Copy) || pEvent->matches(QKeySequence::Cut) ||
        pEvent->matches(QKeySequence::Paste) || pEvent->matches(QKeySequence::Undo) ||
        pEvent->matches(QKeySequence::Redo) || pEvent->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(pEvent);
        return;
    }
    // Any other Ctrl or Alt combination is dropped instead of inserting text.
    if (pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return;
    const QString strTyped = pEvent->text();
    // Each typed character is applied on its own, with the state read again each time, so an event
    // carrying several characters still follows the rules per character. Control characters and
    // DEL are skipped.
    for (char32_t ch : strTyped.toUcs4()) {
        if (ch < U' ' || ch == 0x7F)
            continue;
        MEditState state = StateOf(*this);
        if (TypeCharacter(Format(), state, ch))
            ShowState(*this, state);
    }
}

void CMEdit::focusInEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusInEvent(pEvent);
    // A cell editor keeps the text exactly as the grid supplied it.
    if (m_bInGrid)
        return;
    const MEditFormat& format = Format();
    const std::string strShown = FocusInText(format, EditorText(), m_bGrouping);
    if (m_bStoreText) {
        // The reference text is taken in its editing form, so the comparison in Validate compares
        // like with like; a date reference of ".." is stored as empty.
        m_strFocusText = TrimText(FocusInText(format, EditorText(), m_bGrouping));
        if (format.IsDate() && m_strFocusText == "..")
            m_strFocusText.clear();
        m_bStoreText = false;
    }
    if (strShown != EditorText())
        setText(QString::fromStdString(strShown));
    // Entering with Tab selects everything, so typing replaces the value; any other entry puts the
    // caret at the start.
    if (pEvent->reason() == Qt::TabFocusReason || pEvent->reason() == Qt::BacktabFocusReason)
        selectAll();
    else
        setCursorPosition(0);
}

void CMEdit::focusOutEvent(QFocusEvent* pEvent)
{
    const Qt::FocusReason reason = pEvent->reason();
    // Window switches, popups and the field's own message box do not count as leaving the field.
    if (m_bReporting || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(pEvent);
        return;
    }
    if (m_bInGrid) {
        // The focus moved elsewhere: a valid value ends editing; an invalid one keeps the focus.
        if (m_pGrid != nullptr && Validate(0))
            QTimer::singleShot(0, this, [this] { setFocus(); });
        QLineEdit::focusOutEvent(pEvent);
        return;
    }
    // After leaving, a form field shows its display form, which depends on the format and on
    // m_bGrouping.
    const std::string strShown = FocusOutText(Format(), EditorText(), m_bGrouping);
    if (strShown != EditorText())
        setText(QString::fromStdString(strShown));
    QLineEdit::focusOutEvent(pEvent);
}
