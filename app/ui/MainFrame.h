#pragma once

#include <functional>
#include <map>
#include <string>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "CFMPCALCFORM.h"
#include "TextFileViewer.h"

class CMFormBase;
class CTextFileViewer;
class KestrovaApp;
class QAction;
class QLabel;
class QMenu;
class QUrl;
class UserInteraction;

// The area behind the form windows: white, the 800 x 600 picture centred when the area is
// larger, and the inventory year (CY) in blue in its rectangle over the picture.
class CMdiClient : public QMdiArea {
    Q_OBJECT
public:
    CMdiClient(const KestrovaApp& app, QWidget* pParent);

    static constexpr int kPictureWidth = 800;
    static constexpr int kPictureHeight = 600;
    // Where the picture starts in a client area of that size.
    static QPoint PictureOrigin(const QSize& client);
    // The CY area: from (x0 + 700, y0 + 20) to (x0 + 780, y0 + 50).
    static QRect CyArea(const QPoint& origin);
    QRect CyArea() const { return CyArea(PictureOrigin(viewport()->size())); }
    // Repaints the CY area (after every change of the open-database state).
    void InvalidateCyArea();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const KestrovaApp& m_app;
    QPixmap m_picture;
};

// The window of one form. Its title-bar Close is disabled: a form closes through its own
// Close button, or together with the program.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* pParent = nullptr);
    CMFormBase* Form() const;
    // Lets the next close through (the form's Close button, the program's exit).
    void AllowClose() { m_bCloseAllowed = true; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    bool m_bCloseAllowed = false;
};

// The main window: menus 128 (no form active) and 129 (a form active) with their command
// ids, enabling by the application's rules, the status bar, the form windows (one per
// document template, opened or activated by OpenOrActivate), Edit command forwarding to the
// focused control, the caption and the exit question while a form is active.
class CMainFrame : public QMainWindow, public CalcFormHost {
    Q_OBJECT
public:
    CMainFrame(KestrovaApp& app, UserInteraction& ui, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // The menu action of a command id, or null.
    QAction* Action(int nCommandId) const;
    // Carries out a menu command (as the menu would) when it is enabled; false otherwise.
    bool OnCommand(int nCommandId);
    // Applies the enabling rules and the menu of the active state to every action.
    void UpdateCommandUI();
    // Whether any form window is open.
    bool IsFormOpen() const;
    CMdiClient& MdiClient() { return *m_pClient; }
    // The form of an open document template ("CFMPCALCN", "table 1s", ...), or null.
    CMFormBase* OpenForm(const std::string& strTemplate) const;
    // The caption: the product name, with a form active " - " and its title, then "  File: "
    // and the open database's path.
    QString CaptionText() const;

    // Opens the manual for Help with the desktop's program; false when the desktop has none
    // (the program's own viewer shows it then). OpenWithDesktopHandler by default.
    std::function<bool(const QUrl&)> m_openUrl;
    // Where forms send their messages and questions; null: dialogs of their own.
    UserInteraction* m_pFormUi = nullptr;

    // CalcFormHost
    void OpenTableForm(CFMPCALCFORM& form, const std::string& strTableId) override;
    bool IsTableFormOpen(const CFMPCALCFORM& form, const std::string& strTableId) const override;
    void ActivateTableForm(const CFMPCALCFORM& form, const std::string& strTableId) override;

    // The program's own viewers of the log and the manual, once opened; null before.
    CTextFileViewer* LogViewer() const { return m_pLogViewer; }
    CTextFileViewer* ManualViewer() const { return m_pManualViewer; }
    // The entries of the Window menu's list of open form windows, as it was last shown.
    QList<QAction*> WindowListActions() const;

    // The About box (dialog 100), built but not shown; strHome, when given, is shown as the
    // program home in use.
    static QDialog* CreateAboutBox(QWidget* pParent, const std::string& strHome = {});

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    QAction* AddCommand(QMenu* pMenu, const QString& strText, int nCommandId);
    void BuildMenus();
    void BuildStatusBar();
    // The document template's window brought to the front, or a new one from create().
    CChildFrame* OpenOrActivate(const std::string& strTemplate, const std::function<CMFormBase*()>& create,
                                QPointer<CFMPCALCFORM> pOwner = nullptr);
    void OnStateChanged();
    void OnExit();
    void OnViewLog();
    void OnHelp();
    void OnImportCountryProfile();
    // Root Data > Managing of CO2 > NMVOC Contribution to CO2: the modal NMVOC dialog.
    void OnNmvocCoefficient();
    // Root Data > GWP Set of CO2 Equivalents: the dialog, whose OK keeps the set in kestrova.ini.
    void OnGwpSet();
    // A calculation form that calculates with the GWP set in use.
    CFMPCALCFORM* WithGwpSet(CFMPCALCFORM* pForm) const;
    // Opens the root-table editor of a table ("SNAP_LINK", ...) or brings its window to the front.
    void OpenRootTable(const std::string& strTable);
    void ArrangeIcons();
    // Rebuilds the Window menu's list of open form windows, the active one checked.
    void UpdateWindowList();
    void UpdateCaption();
    // Closes every form window, the table forms before the calculations they read.
    void CloseAllForms();
    // Asks every form window with unsaved root data whether to save it; false when one must
    // stay (Cancel, or its save failed).
    bool QuerySaveForms();

    KestrovaApp& m_app;
    UserInteraction& m_ui;
    CMdiClient* m_pClient;
    std::map<int, QAction*> m_actions;
    QMenu* m_pWindowMenu = nullptr;
    QAction* m_pWindowListSeparator = nullptr;
    QPointer<CTextFileViewer> m_pLogViewer;
    QPointer<CTextFileViewer> m_pManualViewer;
    QAction* m_pEditItem = nullptr;
    struct OpenFrame {
        QPointer<CChildFrame> m_pFrame;
        QPointer<CFMPCALCFORM> m_pOwner;  // the calculation a table form reads, or null
    };
    std::map<std::string, OpenFrame> m_frames;
};
