#pragma once

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

#include "MGridColumn.h"

class QFrame;
class QPushButton;
class QWidget;

// A static text of a form template. A single line of plain text that does not fit is cut
// with "..." at its end, and its tooltip shows the whole text.
class CMStaticText : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // Whether the text is shown cut at the current width.
    bool IsElided() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    bool CanElide() const;
};

// Builders of form templates: controls placed at fixed positions, each named after its id.
QPushButton* AddButton(QWidget* pForm, int nId, const QString& strText, const QRect& rect);
QLabel* AddStatic(QWidget* pForm, int nId, const QString& strText, const QRect& rect);
// The grid placeholder: a static frame whose rectangle the grid takes.
QFrame* AddPlaceholder(QWidget* pForm, int nId, const QRect& rect);
// Builds the controls of a framework template (102 the form base, 103 the detail form);
// false for other ids.
bool BuildFormTemplate(QWidget* pForm, int nTemplateId);

// The font of form captions: bold 12-point Arial.
QFont TitleFont();

// The per-control fonts and text colours of a form: up to 100 entries.
class CMControlStyles {
public:
    static constexpr int kMaxEntries = 100;

    // Appends an entry for the control of the form; null (and nothing appended) when the
    // control does not exist or the table is full.
    QWidget* Add(QWidget* pForm, int nControlId, const QFont* pFont, CMColor crColour);
    // Sends each entry's font to its control and gives controls with a colour that text colour.
    void Apply() const;
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        int m_nControlId;
        QPointer<QWidget> m_pControl;
        bool m_bFont;
        QFont m_font;
        CMColor m_crColour;
    };
    std::vector<Entry> m_entries;
};
