#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "FormTemplates.h"
#include "FormUi.h"

class CMFocusGuard;
class UserInteraction;

// What CMForm and CMFormDet share: the template's controls, the initial update run once
// on first showing, the control-style table, the focus protocol, the interaction windows
// report through, and closing the window the form lives in.
class CMFormBase : public QWidget, public CMContentSink {
    Q_OBJECT
public:
    // Builds the template's controls when it is a framework template (102, 103).
    CMFormBase(int nTemplateId, QWidget* pParent);
    ~CMFormBase() override;

    int TemplateId() const { return m_nTemplateId; }
    bool m_bChanged = false;   // a control's value was changed by the user
    bool m_bModified = false;  // Close asks "Save changes?" when set

    // The initialisation hook: clears m_bModified and applies the control styles again.
    virtual bool InitForm();

    // Where messages and questions go; null: dialogs.
    virtual void SetInteraction(UserInteraction* pInteraction) { m_pInteraction = pInteraction; }
    UserInteraction& Interaction() const;

    // Runs the initial update once; the first showing runs it when nobody did.
    void InitialUpdate();

    // Appends a style entry for a control; null when the control does not exist or 100
    // entries exist.
    virtual QWidget* SetControlStyle(int nControlId, const QFont* pFont, CMColor crColour);
    virtual void ApplyControlStyles() { m_styles.Apply(); }
    int ControlStyleCount() const { return m_styles.Count(); }

    // The table whose changes the form holds unsaved (in edit mode), or empty when there are
    // none. Root-data forms say so; other forms hold nothing to save.
    virtual std::string UnsavedTable() { return {}; }
    // Writes the unsaved changes and leaves edit mode; false when the save failed (shown).
    virtual bool SaveChanges() { return true; }
    // Before the form goes (its Close, the program's exit, a change of database): with unsaved
    // changes asks "Save changes to TABLE?". Yes saves, No lets the changes go, Cancel keeps
    // the form. False when the form must stay: Cancel, or a save that failed.
    bool QuerySaveChanges();

    // Closes the window the form lives in (its sub-window, or itself when it is a window),
    // once the event loop turns; FormClosing is emitted first.
    virtual void CloseFrame();
    // The control that had the focus when control 2057 was clicked.
    QWidget* FocusReturnWindow() const;
    void RestoreFocus();

    // CMContentSink
    void OnContentChanged() override { m_bChanged = true; }

    // The size the template lays the controls out at, taken at the initial update; the form
    // is never laid out smaller (its window scrolls instead). Empty before.
    QSize TemplateSize() const { return m_templateLayoutSize; }

signals:
    void FormClosing();

protected:
    virtual void OnInitialUpdate() {}
    // Connects the clicks of the buttons with these ids to OnCommand.
    void ConnectCommands(std::initializer_list<int> ids);
    virtual void OnCommand(int nId) = 0;
    void showEvent(QShowEvent* pEvent) override;
    // A form larger than its template gives the room to its grid: the grid grows, controls
    // beside it move right, controls below it move down (a bar as wide as the grid widens),
    // the caption above it widens.
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // Takes the template's geometry of every control and how each follows the grid.
    void CaptureLayout();
    void ApplyLayout();

    enum Anchor { kMoveX = 1, kMoveY = 2, kGrowX = 4, kGrowY = 8 };
    struct AnchoredControl {
        QPointer<QWidget> m_pControl;
        QRect m_rect;
        int m_nAnchor;
    };
    std::vector<AnchoredControl> m_layout;
    QSize m_templateLayoutSize;

    int m_nTemplateId;
    bool m_bInitialised = false;
    CMControlStyles m_styles;
    CMFocusGuard* m_pFocusGuard;
    UserInteraction* m_pInteraction = nullptr;
};
