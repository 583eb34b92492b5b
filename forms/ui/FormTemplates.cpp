/*
 * Builds forms from fixed templates: buttons, static texts and a grid placeholder are created at
 * given rectangles and named from their ids by ControlName. CMStaticText is the label these
 * templates use; a single overlong line is drawn cut with dots, and the whole text appears as its
 * tooltip. CMControlStyles records per-control fonts and colours through Add and sends them to the
 * controls in Apply.
 */
#include "FormTemplates.h"

#include <QFrame>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

#include "FormUi.h"
#include "ResourceIds.h"

QPushButton* AddButton(QWidget* pForm, int nId, const QString& strText, const QRect& rect)
{
    auto* pButton = new QPushButton(strText, pForm);
    pButton->setObjectName(ControlName(nId));
    pButton->setGeometry(rect);
    // With auto-default off, a button in a dialog does not become the Return key's default just by
    // taking the focus.
    pButton->setAutoDefault(false);
    return pButton;
}

QLabel* AddStatic(QWidget* pForm, int nId, const QString& strText, const QRect& rect)
{
    auto* pLabel = new CMStaticText(strText, pForm);
    pLabel->setObjectName(ControlName(nId));
    pLabel->setGeometry(rect);
    return pLabel;
}

bool CMStaticText::CanElide() const
{
    // Only single-line plain text without word wrap or pixmap is cut here; everything else is left
    // to QLabel's own drawing.
    return !wordWrap() && textFormat() != Qt::RichText && !Qt::mightBeRichText(text()) && pixmap().isNull() &&
           !text().contains(QLatin1Char('\n'));
}

bool CMStaticText::IsElided() const
{
    return CanElide() && fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void CMStaticText::paintEvent(QPaintEvent* pEvent)
{
    if (!IsElided()) {
        QLabel::paintEvent(pEvent);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // The margin is taken off all four sides, and the alignment is mirrored for right-to-left
    // layouts.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString strShown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), strShown, foregroundRole());
}

bool CMStaticText::event(QEvent* pEvent)
{
    // An explicit tooltip goes to QLabel. Otherwise the full text is shown while it is cut and any
    // tooltip is hidden when it is not. Returning true stops QLabel from acting on the event.
    if (pEvent->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (IsElided())
            QToolTip::showText(static_cast<QHelpEvent*>(pEvent)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(pEvent);
}

QFrame* AddPlaceholder(QWidget* pForm, int nId, const QRect& rect)
{
    auto* pFrame = new QFrame(pForm);
    pFrame->setObjectName(ControlName(nId));
    pFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    pFrame->setGeometry(rect);
    return pFrame;
}

bool BuildFormTemplate(QWidget* pForm, int nTemplateId)
{
    if (nTemplateId == IDD_FORM_BASE) {
        pForm->resize(640, 410);
        AddStatic(pForm, IDC_STATIC_TITLE, QString(), QRect(10, 8, 400, 22));
        AddPlaceholder(pForm, IDC_GRID_PLACEHOLDER, QRect(10, 36, 620, 324));
        const struct {
            int m_nId;
            const char* m_pszText;
        } buttons[] = {{IDC_CLOSE, "OK"},          {IDC_DETAIL, "DETAIL"},      {IDC_PRINT, "PRINT"},
                       {IDC_SELECT, "Vyber"},      {IDC_CODE_LIST, "Cislenik"}, {IDC_NEW, "Nová"}};
        // Buttons 90 wide at a 100-pixel pitch from x = 10, so the sixth spans 510 to 600 on the
        // 640-pixel form.
        int x = 10;
        for (const auto& button : buttons) {
            AddButton(pForm, button.m_nId, QString::fromUtf8(button.m_pszText), QRect(x, 372, 90, 26));
            x += 100;
        }
        return true;
    }
    if (nTemplateId == IDD_FORM_DETAIL) {
        pForm->resize(420, 300);
        const struct {
            int m_nId;
            const char* m_pszText;
            QRect m_rect;
            bool m_bHidden;
        } buttons[] = {
            {IDC_CLOSE, "OK", QRect(320, 10, 90, 26), false},
            {IDC_DETAIL_SAVE, "ZAPIS", QRect(320, 42, 90, 26), false},
            {IDC_DETAIL_EDIT, "EDIT", QRect(320, 74, 90, 26), true},
            {IDC_DETAIL_CANCEL, "STORNO", QRect(320, 106, 90, 26), true},
            {IDC_DETAIL_DELETE, "VYMAZ", QRect(320, 138, 90, 26), true},
            {IDC_PRINT, "PRINT", QRect(320, 170, 90, 26), false},
            {IDC_DETAIL_FIRST, "FIRST", QRect(10, 262, 70, 26), true},
            {IDC_DETAIL_PREVIOUS, "PREVIOUS", QRect(86, 262, 70, 26), true},
            {IDC_DETAIL_NEXT, "NEXT", QRect(162, 262, 70, 26), true},
            {IDC_DETAIL_LAST, "LAST", QRect(238, 262, 70, 26), true},
            {IDC_CODE_LIST, "...", QRect(386, 266, 22, 22), false},
        };
        // Hidden entries are still created, only invisible.
        for (const auto& button : buttons)
            AddButton(pForm, button.m_nId, QString::fromUtf8(button.m_pszText), button.m_rect)->setVisible(!button.m_bHidden);
        return true;
    }
    return false;
}

QFont TitleFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

QWidget* CMControlStyles::Add(QWidget* pForm, int nControlId, const QFont* pFont, CMColor crColour)
{
    QWidget* pControl = FindControl(pForm, nControlId);
    // Null when the control is not found or all 100 entries are taken; nothing is appended then.
    if (pControl == nullptr || Count() >= kMaxEntries)
        return nullptr;
    // The font is copied with a flag, so a null pFont leaves the control's font alone in Apply.
    m_entries.push_back({nControlId, pControl, pFont != nullptr, pFont ? *pFont : QFont(), crColour});
    return pControl;
}

void CMControlStyles::Apply() const
{
    for (const Entry& entry : m_entries) {
        // QPointer turns null once its control is destroyed, so such entries are skipped.
        if (!entry.m_pControl)
            continue;
        if (entry.m_bFont)
            entry.m_pControl->setFont(entry.m_font);
        // A colour of 0 means no colour. Otherwise it goes to the window-text, text and
        // button-text roles, which covers labels, edits and buttons.
        if (entry.m_crColour != 0) {
            QPalette palette = entry.m_pControl->palette();
            const QColor colour = ToQColor(entry.m_crColour);
            palette.setColor(QPalette::WindowText, colour);
            palette.setColor(QPalette::Text, colour);
            palette.setColor(QPalette::ButtonText, colour);
            entry.m_pControl->setPalette(palette);
        }
        entry.m_pControl->update();
    }
}
