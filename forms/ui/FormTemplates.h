#pragma once

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

#include "MGridColumn.h"

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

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
