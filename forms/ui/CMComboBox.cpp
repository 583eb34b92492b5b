/*
 * Combo box that serves both as a grid's in-place cell editor and as a form field, sharing the
 * grid's end-of-editing protocol through Validate. BeginCellEdit sets the in-grid flag that the
 * key and focus handlers consult. With the list closed, Tab, Enter, Up and Down go through
 * Validate to CMGrid::EditorFinished, and so does a focus loss to another widget; Esc goes
 * straight to the grid. EndCellEdit clears the flag and hides the control, so later keys act as a
 * form field's.
 */
#include "CMComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "CMGrid.h"

CMComboBox::CMComboBox(QWidget* pParent) : QComboBox(pParent) {}

bool CMComboBox::Validate(int nKey)
{
    // The grid decides; true means it keeps the editor open, so the caller must not move on.
    if (m_bInGrid && m_pGrid != nullptr) {
        if (m_pGrid->EditorFinished(this, nKey))
            return true;
    }
    // A form field has no grid to ask: it accepts the value and tells its form the content
    // changed.
    if (!m_bInGrid)
        NotifyContentChanged(this);
    return false;
}

void CMComboBox::BeginCellEdit(const MEditFormat&, const std::string& strText, bool)
{
    m_bInGrid = true;
    const QString strValue = QString::fromStdString(strText);
    // Example: text "B" with items A, B, C selects index 1. Text not in the list is shown as edit
    // text when the combo is editable; otherwise the selection is cleared.
    const int nIndex = findText(strValue);
    if (nIndex >= 0)
        setCurrentIndex(nIndex);
    else if (isEditable())
        setEditText(strValue);
    else
        setCurrentIndex(-1);
}

void CMComboBox::EndCellEdit()
{
    m_bInGrid = false;
    // An open list is closed as well as the control itself.
    hidePopup();
    hide();
}

std::string CMComboBox::EditorText() const
{
    return currentText().toStdString();
}

bool CMComboBox::event(QEvent* pEvent)
{
    // A plain Tab would otherwise be used for focus navigation before keyPressEvent runs; routing
    // it here lets Tab validate first.
    if (IsPlainTabPress(pEvent)) {
        keyPressEvent(static_cast<QKeyEvent*>(pEvent));
        return true;
    }
    return QComboBox::event(pEvent);
}

void CMComboBox::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    const bool bListOpen = view() != nullptr && view()->isVisible();
    const bool bShift = pEvent->modifiers() & Qt::ShiftModifier;
    if (!bListOpen) {
        switch (nKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            pEvent->accept();
            // Enter is passed on as Return and Shift+Tab as Backtab, so the grid sees one key for
            // each direction.
            int nAsked = nKey == Qt::Key_Enter ? Qt::Key_Return : nKey;
            if (nKey == Qt::Key_Tab && bShift)
                nAsked = Qt::Key_Backtab;
            // Saved before Validate, because ending the grid's editing can clear m_bInGrid.
            const bool bInGrid = m_bInGrid;
            const bool bInvalid = Validate(nAsked);
            // A form field moves on with Tab like any other control.
            if (!bInvalid && !bInGrid && (nKey == Qt::Key_Tab || nKey == Qt::Key_Backtab))
                focusNextPrevChild(!(bShift || nKey == Qt::Key_Backtab));
            return;
        }
        case Qt::Key_Escape:
            if (m_bInGrid && m_pGrid != nullptr) {
                pEvent->accept();
                m_pGrid->EditorFinished(this, Qt::Key_Escape);
                return;
            }
            break;
        default:
            break;
        }
    }
    QComboBox::keyPressEvent(pEvent);
}

void CMComboBox::focusOutEvent(QFocusEvent* pEvent)
{
    const Qt::FocusReason reason = pEvent->reason();
    // Focus lost to a window switch or a popup (such as the combo's own list) is not a real leave,
    // and neither is focus moving to a child of the combo. Otherwise the grid is asked to finish,
    // with key 0.
    if (m_bInGrid && m_pGrid != nullptr && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
        !isAncestorOf(QApplication::focusWidget()))
        Validate(0);
    QComboBox::focusOutEvent(pEvent);
}
