/*
 * Walks the main window through its menu commands on the demo inventory and saves a PNG picture
 * for each step into an output folder, while exported files go to a temporary work folder.
 * RunScreenshotTour builds the application, a main window at a fixed size, and a TourInteraction
 * that answers questions and file choosers from a script. Tour::Run then opens the demo database,
 * pictures the menus, and visits each reachable command; commands whose menus are hidden wait for
 * VisitWindows, which runs once forms are open. It ends with the save chooser, Close database and
 * Exit. While a command runs, Watching polls for a new modal window, pictures it through Shot and
 * closes it so the tour is not blocked; Shot reports any visible window not announced by Expect as
 * stray, and failures collect in m_bFailed.
 */
#include "ScreenshotTour.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "CFMPCALCN.h"
#include "CFMPCALCX.h"
#include "CFMPFUEL.h"
#include "CFMPTABLES.h"
#include "CMFindDialog.h"
#include "CMForm.h"
#include "CellSourcesWindow.h"
#include "CMFormBase.h"
#include "ChecksWindow.h"
#include "CommandIds.h"
#include "FormUi.h"
#include "KestrovaApp.h"
#include "MainFrame.h"
#include "QtInteraction.h"
#include "ResourceIds.h"
#include "ScriptedInteraction.h"
#include "TableAllWindow.h"
#include "TableFormBase.h"
#include "TableFormWindow.h"

namespace {

// The pictures: the main window at 1600 x 1000 with a caption strip of its title above it.
constexpr int kPictureWidth = 1600;
constexpr int kPictureHeight = 1000;
// The height of the strip DrawCaption paints above each pictured window. RunScreenshotTour puts
// the main window at y = 26 with height 1000 - 26 = 974, so Compose's picture, with its strip, is
// 1600 x 1000.
constexpr int kCaptionHeight = 26;

// Resolved against the program folder by ProgramFile; Run stops before any command when the file
// is missing.
constexpr const char* kDemoInventory = "demo/demo_inventory_v4.db";

// Commands that have a handler but may have no menu entry, with the name of their window.
const struct {
    // Run visits one of these only when no menu entry carries the id; the name only builds the
    // step's path text, e.g. "Emission Exclusions, command <id>".
    int m_nId;
    const char* m_pszName;
} kCommandsWithoutMenu[] = {{ID_ROOT_CRF_CATEGORIES_2, "CRF Source Categories"},
                            {ID_ROOT_ENERGY_BALANCE, "Energy Balance - Fuels"},
                            {ID_ROOT_UNECE_NEM, "Emission Exclusions"}};

// The report buttons of the plant-report forms, and their Preview choice.
constexpr int kLcpReportButtons[] = {1002, 1035, 1036};
// VisitPlantReport clicks kLcpReportButtons for ID_REPORT_LCP and this list for the other plant
// reports, skipping any button that is absent or disabled.
constexpr int kPlantReportButtons[] = {1002};
// Ticked on the plant-report form before Calculate; kLcpNewAndOld is ticked as well, but only for
// the LCP report.
constexpr int kPreviewChoice = 1081;
constexpr int kLcpNewAndOld = 1047;

// "CRF Category - SNAP - Pollutant" -> "crf_category_snap_pollutant".
std::string Slug(const QString& strText)
{
    // Lowercased letters a-z and digits are kept, and each run of other characters becomes a
    // single '_', never a leading one. Non-ASCII letters count as separators. Example: "Help >
    // Index..." gives "help", then '_' for " > ", then "index", then '_' for "...".
    std::string strSlug;
    for (const QChar c : strText.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            strSlug += static_cast<char>(c.unicode());
        else if (!strSlug.empty() && strSlug.back() != '_')
            strSlug += '_';
    }
    // Drops the trailing separator, so the example above ends as "help_index"; a text with no
    // letters or digits gives "".
    while (!strSlug.empty() && strSlug.back() == '_')
        strSlug.pop_back();
    return strSlug;
}

// A menu text as the user reads it: without the accelerator marks and doubled blanks.
QString MenuText(const QAction* pAction)
{
    QString strText = pAction->text();
    // "&&" is a literal ampersand, so it is parked as \x01 while single '&' marks are removed,
    // then restored. Example: "Save && &Close" becomes "Save & Close".
    strText.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    strText.remove(QLatin1Char('&'));
    strText.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    // Trims the ends and collapses runs of white space into one blank.
    return strText.simplified();
}

// The command id of a menu action ("action_32773"), 0 for none.
int CommandOf(const QAction* pAction)
{
    // Only actions named "action_<id>" carry a command; mid(7) skips the seven characters of
    // "action_".
    const QString strName = pAction->objectName();
    if (!strName.startsWith(QStringLiteral("action_")))
        return 0;
    // toInt gives 0 for a suffix that is not a number, so such actions count as having no command.
    return strName.mid(7).toInt();
}

QAbstractButton* ButtonOf(const QWidget* pParent, int nId)
{
    // Null both when there is no parent and when the control found is not a button.
    return pParent == nullptr ? nullptr : qobject_cast<QAbstractButton*>(FindControl(pParent, nId));
}

// The scripted answers of the tour: every question Yes (every "Continue?" Yes to All), no file
// to open unless one was queued, and a file in the work folder for every file to write.
class TourInteraction : public ScriptedInteraction {
public:
    // The base class echoes to out; questions default to Yes, and a "Continue?" question to Yes to
    // All.
    TourInteraction(QString strWorkDir, std::ostream& out) : m_strWorkDir(std::move(strWorkDir)), m_out(out)
    {
        m_pEcho = &out;
        m_bDefaultYes = true;
        m_defaultContinue = Answer::YesToAll;
    }

    // Progress as the windows show it: on the bar of the active form when it has one (the
    // calculation forms), else in the program's progress window over the main window.
    // pFrame null: no progress shown any more (before the main window goes, which owns the
    // progress window).
    void ShowProgressOver(CMainFrame* pFrame)
    {
        // The old progress object goes first. A new one is built only for a live frame, so after
        // ShowProgressOver(nullptr) progress reaches only the scripted base.
        m_pFrame = pFrame;
        m_pProgress.reset();
        if (pFrame != nullptr)
            m_pProgress = std::make_unique<QtInteraction>(pFrame);
    }
    void SetProgressRange(int nLower, int nUpper) override
    {
        // The scripted base records the range in every case; the windows show it only while
        // ShowProgressOver has given a frame.
        ScriptedInteraction::SetProgressRange(nLower, nUpper);
        if (m_pProgress == nullptr)
            return;
        QProgressBar* pBar = nullptr;
        // Looks for the IDC_PROGRESS bar on the form of the active child window. pBar stays null
        // when no form is active or the form has no such bar, and that null is handed to
        // SetProgressBar.
        if (QMdiSubWindow* pActive = m_pFrame->MdiClient().activeSubWindow())
            if (auto* pChild = qobject_cast<CChildFrame*>(pActive); pChild != nullptr && pChild->Form() != nullptr)
                pBar = qobject_cast<QProgressBar*>(FindControl(pChild->Form(), IDC_PROGRESS));
        m_pProgress->SetProgressBar(pBar);
        m_pProgress->SetProgressRange(nLower, nUpper);
    }
    void SetProgressPos(int nPos) override
    {
        // Same order as the range: the scripted base first, then the visible progress when there
        // is one.
        ScriptedInteraction::SetProgressPos(nPos);
        if (m_pProgress != nullptr)
            m_pProgress->SetProgressPos(nPos);
    }

    std::optional<std::string> ChooseOpenFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override
    {
        // File choices queued by the tour (the demo database, the XML target) take precedence over
        // the default of no file.
        if (!m_fileChoices.empty())
            return Choose(strTitle, strFilter, strDefaultExt);
        m_out << "  " << strTitle << ": no file chosen\n";
        return std::nullopt;
    }

    std::optional<std::string> ChooseSaveFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override
    {
        // Queued choices are consumed here too, so VisitCalculation's queued export paths reach
        // the export's save chooser.
        if (!m_fileChoices.empty())
            return Choose(strTitle, strFilter, strDefaultExt);
        // "*.xml" becomes "xml"; a default extension that is empty, or only "*" and ".", becomes
        // "out".
        QString strExt = QString::fromStdString(strDefaultExt);
        strExt.remove(QLatin1Char('*'));
        strExt.remove(QLatin1Char('.'));
        if (strExt.isEmpty())
            strExt = QStringLiteral("out");
        // Numbered in the order asked, e.g. file_1.xml and then file_2.out, all in the work
        // folder.
        const std::string strPath = QDir(m_strWorkDir)
                                        .filePath(QStringLiteral("file_%1.%2").arg(++m_nFiles).arg(strExt))
                                        .toStdString();
        m_out << "  " << strTitle << ": " << strPath << '\n';
        return strPath;
    }

private:
    // Both choosers take their queued answer from the base's open-file choice. An empty result is
    // logged as "(cancel)" and passed on.
    std::optional<std::string> Choose(const std::string& strTitle, const std::string& strFilter,
                                      const std::string& strDefaultExt)
    {
        auto choice = ScriptedInteraction::ChooseOpenFile(strTitle, strFilter, strDefaultExt);
        m_out << "  " << strTitle << ": " << choice.value_or("(cancel)") << '\n';
        return choice;
    }

    QString m_strWorkDir;
    std::ostream& m_out;
    // Counts the generated save paths so that no two share a name.
    int m_nFiles = 0;
    CMainFrame* m_pFrame = nullptr;
    // Owned here; ShowProgressOver(nullptr) releases it while the main window, its parent, still
    // exists.
    std::unique_ptr<QtInteraction> m_pProgress;
};

// A menu command as the tour finds it: its id, its action, the actions of the menus above it
// and its path ("Reports > UNFCCC CRF 1999 > Emissions (all sectors)").
struct MenuCommand {
    int m_nId = 0;
    QAction* m_pAction = nullptr;
    // The submenu-opening actions from the menu bar down to the command. IsReachable checks their
    // visibility and ShowMenu pops them up; the list is empty for commands built outside the
    // menus.
    std::vector<QAction*> m_menus;
    QString m_strPath;
};

// Holds one tour's state: the output and work folders, the step names used, the windows expected
// in the next picture, and the failure flag.
class Tour {
public:
    Tour(CMainFrame& frame, KestrovaApp& app, TourInteraction& ui, const QString& strDir, const QString& strWorkDir,
         std::ostream& out)
        : m_frame(frame), m_app(app), m_ui(ui), m_dir(strDir), m_work(strWorkDir), m_out(out)
    {
    }

    // Runs every step; false when the demo inventory did not open or a picture failed.
    bool Run();
    // Filled as steps are pictured, commands skipped and strays found; RunScreenshotTour copies it
    // out after Run.
    ScreenshotTourResult m_result;

private:
    // A snapshot taken before a step: the form windows in creation order and the visible top-level
    // windows other than the main window. It tells which windows the step opened.
    struct Windows {
        QList<QMdiSubWindow*> m_forms;
        std::set<QWidget*> m_topLevels;
    };

    // Four rounds of event processing plus deferred deletes, so windows closed with deleteLater
    // are really gone and QPointer guards read null afterwards.
    static void Settle();
    Windows OpenWindows() const;
    // Under a display with a window manager: the whole screen, as a user sees it.
    static bool WholeScreen();
    QImage Compose() const;
    // The picture of the next step shows this window besides the main window (a dialog, a
    // viewer, an open menu); any other top-level window then visible is reported as stray.
    void Expect(QWidget* pWindow) { m_expected.emplace_back(pWindow); }
    void ReportStrays(const std::string& strStep);
    static void DrawCaption(QPainter& painter, const QRect& rect, const QString& strTitle);
    void Shot(const std::string& strStep, const QString& strWhat);
    // Runs work; a modal window that opens meanwhile is pictured as strStep and closed.
    // True when one was pictured.
    bool Watching(const std::string& strStep, const std::function<void()>& work);
    void CloseWindow(QWidget* pWindow);
    void CloseForm(QMdiSubWindow* pWindow);
    void CloseNewWindows(const Windows& before);
    void CloseAllForms();
    CMFormBase* NewestForm(const Windows& before) const;
    // Clicks a button of a form when it is there and enabled; false otherwise.
    bool Click(QWidget* pForm, int nId, const std::string& strModalStep = "dialog");
    // Clicks a button that opens a table window, and pictures that window as strStep.
    CMFormBase* OpenTable(CMFormBase* pForm, int nButton, const std::string& strStep);
    void PrepareTable(CMFormBase* pTable);

    std::vector<MenuCommand> MenuCommands() const;
    void Collect(const QList<QAction*>& actions, std::vector<QAction*> menus, const QString& strPrefix,
                 std::vector<MenuCommand>& commands) const;
    bool IsReachable(const MenuCommand& command) const;
    void ShowMenus();
    void ShowMenu(const std::vector<QAction*>& chain, const std::string& strStep);

    // Carries out a command as the menu would and pictures what it shows; afterwards the
    // windows it opened are closed again unless bKeepOpen.
    void Visit(const MenuCommand& command, bool bKeepOpen = false);
    void VisitCalculation(int nId, const std::string& strStep, CMFormBase* pForm);
    void VisitPlantReport(int nId, const std::string& strStep, CMFormBase* pForm);
    void VisitWindows(const std::vector<MenuCommand>& deferred);
    // The "Sources of this value" window of the first number of a table window.
    void VisitSources(CTableFormWindow& table, const std::string& strStep);
    // A root-data window's Find/Select dialog, and its edit mode (a new row being typed).
    void VisitRootData(CMFormBase* pForm, const std::string& strStep);
    // The program's save chooser and its question before an existing file is replaced.
    void VisitSaveChooser();

    CMainFrame& m_frame;
    KestrovaApp& m_app;
    TourInteraction& m_ui;
    QDir m_dir;
    QDir m_work;
    std::ostream& m_out;
    std::set<std::string> m_used;
    std::vector<QPointer<QWidget>> m_expected;
    bool m_bFailed = false;
};

void Tour::Settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The main window is left out of m_topLevels, so comparing two snapshots yields only the windows a
// step added.
Tour::Windows Tour::OpenWindows() const
{
    Windows windows;
    windows.m_forms = m_frame.MdiClient().subWindowList(QMdiArea::CreationOrder);
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget != &m_frame && pWidget->isVisible())
            windows.m_topLevels.insert(pWidget);
    return windows;
}

bool Tour::WholeScreen()
{
    const QString strPlatform = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no real screen to grab, so Shot composes the
    // picture with Compose instead.
    return strPlatform != QStringLiteral("offscreen") && strPlatform != QStringLiteral("minimal");
}

void Tour::ReportStrays(const std::string& strStep)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        // Tooltips and the desktop widget are never reported.
        if (pWidget == &m_frame || !pWidget->isVisible() || pWidget->windowType() == Qt::ToolTip ||
            pWidget->windowType() == Qt::Desktop)
            continue;
        bool bExpected = false;
        // A QPointer to a destroyed window reads null, so it matches nothing.
        for (const auto& pExpected : m_expected)
            bExpected = bExpected || pExpected == pWidget;
        if (bExpected)
            continue;
        const std::string strStray = strStep + ": " + pWidget->metaObject()->className() + " \"" +
                                     pWidget->windowTitle().toStdString() + "\"";
        m_out << "  stray window beside the main window: " << strStray << '\n';
        m_result.m_strays.push_back(strStray);
    }
    // An Expect covers only the next picture.
    m_expected.clear();
}

void Tour::DrawCaption(QPainter& painter, const QRect& rect, const QString& strTitle)
{
    // Opaque caption blue; the title is drawn 8 px in from both ends and elided to width - 16 so
    // it stays within the strip.
    painter.fillRect(rect, QColor(0, 84, 166));
    QFont font = QApplication::font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(strTitle, Qt::ElideRight, rect.width() - 16));
}

QImage Tour::Compose() const
{
    // The main window with its caption, then the other windows of the program over it where
    // they stand: plain windows first, the modal one over them, open menus on top.
    QImage image(m_frame.width(), m_frame.height() + kCaptionHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawCaption(painter, QRect(0, 0, image.width(), kCaptionHeight), m_frame.windowTitle());
    painter.drawPixmap(0, kCaptionHeight, m_frame.grab());
    // The screen point that maps to the image's top-left. Example: with the frame at (0, 26),
    // origin is (0, 0); a dialog at (300, 200) gets its caption at (300, 174) and its content at
    // (300, 200).
    const QPoint origin = m_frame.geometry().topLeft() - QPoint(0, kCaptionHeight);
    std::vector<QWidget*> windows;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget != &m_frame && pWidget->isVisible() && pWidget->windowType() != Qt::ToolTip &&
            pWidget->windowType() != Qt::Desktop)
            windows.push_back(pWidget);
    // Windows are drawn in rank order, later ones over earlier ones: plain windows 0, the active
    // modal window 1, popups 2. stable_sort keeps topLevelWidgets order within a rank.
    const auto rank = [](QWidget* pWidget) {
        if (pWidget->windowType() == Qt::Popup)
            return 2;
        return pWidget == QApplication::activeModalWidget() ? 1 : 0;
    };
    std::stable_sort(windows.begin(), windows.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    for (QWidget* pWidget : windows) {
        const bool bPopup = pWidget->windowType() == Qt::Popup;
        const int nCaption = bPopup ? 0 : kCaptionHeight;
        const QPixmap picture = pWidget->grab();
        QPoint at = pWidget->geometry().topLeft() - origin - QPoint(0, nCaption);
        // Keeps each window inside the image. A window wider than the image is pinned at x = 0 by
        // max(0, ...).
        at.setX(std::clamp(at.x(), 0, std::max(0, image.width() - picture.width())));
        // The caption counts toward the height, so a window with a caption keeps its 26 px strip
        // inside the image.
        at.setY(std::clamp(at.y(), 0, std::max(0, image.height() - picture.height() - nCaption)));
        if (!bPopup)
            DrawCaption(painter, QRect(at, QSize(picture.width(), kCaptionHeight)), pWidget->windowTitle());
        painter.drawPixmap(at + QPoint(0, nCaption), picture);
        painter.setPen(QColor(60, 60, 60));
        // A 1 px frame around caption and content; adjusted(-1) keeps it on the outermost pixels.
        painter.drawRect(QRect(at, QSize(picture.width(), picture.height() + nCaption)).adjusted(0, 0, -1, -1));
    }
    return image;
}

void Tour::Shot(const std::string& strStep, const QString& strWhat)
{
    // Lets pending layouts and paints finish before the grab.
    Settle();
    std::string strName = strStep;
    // A repeated step name gets a suffix: the second "menu_file" becomes "menu_file_2", the third
    // "menu_file_3".
    for (int n = 2; m_used.count(strName) != 0; ++n)
        strName = strStep + "_" + std::to_string(n);
    m_used.insert(strName);
    const QString strPath = m_dir.filePath(QString::fromStdString(strName) + QStringLiteral(".png"));
    QImage image;
    if (WholeScreen()) {
        // The window manager maps and decorates windows on its own time.
        QEventLoop wait;
        // Waits 300 ms in a local event loop so the window manager can finish before the screen is
        // grabbed.
        QTimer::singleShot(300, &wait, &QEventLoop::quit);
        wait.exec();
        Settle();
        if (QScreen* pScreen = QGuiApplication::primaryScreen())
            image = pScreen->grabWindow(0).toImage();
    } else {
        image = Compose();
    }
    // Strays are reported under the name actually used, even when the picture then fails.
    ReportStrays(strName);
    // A failed picture sets m_bFailed and is not added to m_result.m_steps.
    if (image.isNull() || !image.save(strPath, "PNG")) {
        m_out << "step " << strName << ": " << strWhat.toStdString() << " - the picture " << strPath.toStdString()
              << " could not be written\n";
        m_bFailed = true;
        return;
    }
    m_out << "step " << strName << ": " << strWhat.toStdString() << '\n' << std::flush;
    m_result.m_steps.push_back(strName);
}

// The timer fires inside the nested event loop a modal dialog runs during work(), which is how a
// window that blocks work() is caught, pictured and closed.
bool Tour::Watching(const std::string& strStep, const std::function<void()>& work)
{
    bool bPictured = false;
    // Shot and CloseWindow process events, so the timer can fire again inside its own handler;
    // bBusy stops that re-entry.
    bool bBusy = false;
    // A modal window pictured once is not pictured again, even if it stays open after CloseWindow.
    std::vector<QPointer<QWidget>> seen;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // A progress window is never what a step shows: one left open is reported as stray.
        QWidget* pModal = QApplication::activeModalWidget();
        if (bBusy || pModal == nullptr || !pModal->isVisible() || pModal->inherits("QProgressDialog"))
            return;
        for (const auto& pSeen : seen)
            if (pSeen == pModal)
                return;
        bBusy = true;
        seen.emplace_back(pModal);
        Expect(pModal);
        // A second modal window in the same work gets the same step name, which Shot turns into
        // "<step>_2".
        Shot(strStep, QStringLiteral("the window \"%1\"").arg(pModal->windowTitle()));
        bPictured = true;
        CloseWindow(pModal);
        bBusy = false;
    });
    timer.start();
    work();
    timer.stop();
    return bPictured;
}

void Tour::CloseWindow(QWidget* pWindow)
{
    // An open menu is only hidden; it has no Close button.
    if (auto* pMenu = qobject_cast<QMenu*>(pWindow)) {
        pMenu->hide();
        return;
    }
    // The window's own Close button first (the form framework's 1101, a dialog's default button 1).
    QPointer<QWidget> pGuard = pWindow;
    // The first button of the list that exists, is enabled and is visible is clicked once.
    for (int nId : {int(IDC_CLOSE), int(IDOK_DEFAULT)}) {
        QAbstractButton* pButton = ButtonOf(pWindow, nId);
        if (pButton != nullptr && pButton->isEnabled() && pButton->isVisible()) {
            pButton->click();
            Settle();
            break;
        }
    }
    // Done when the button removed or hid the window.
    if (pGuard.isNull() || !pGuard->isVisible())
        return;
    // The qualified call is non-virtual: it runs QDialog's own done, bypassing any override, and
    // ends the dialog's exec loop with Rejected.
    if (auto* pDialog = qobject_cast<QDialog*>(pGuard.data()))
        pDialog->QDialog::done(QDialog::Rejected);
    else
        pGuard->close();
    Settle();
}

// Form windows refuse a title-bar close unless AllowClose was called, so the form's Close button
// is tried first.
void Tour::CloseForm(QMdiSubWindow* pWindow)
{
    QPointer<QMdiSubWindow> pGuard = pWindow;
    auto* pFrame = qobject_cast<CChildFrame*>(pWindow);
    CMFormBase* pForm = pFrame != nullptr ? pFrame->Form() : nullptr;
    const QString strTitle = pWindow->windowTitle();
    // A window with no CChildFrame gives pForm null; Click then returns false and the message is
    // logged.
    if (!Click(pForm, IDC_CLOSE))
        m_out << "  the window \"" << strTitle.toStdString() << "\" has no Close button\n";
    Settle();
    // The Close button removed the window: nothing more to do.
    if (pGuard.isNull())
        return;
    m_out << "  the window \"" << strTitle.toStdString() << "\" stayed open after Close; it is closed with the program\n";
    // Lets the following close() through the frame's closeEvent.
    if (pFrame != nullptr)
        pFrame->AllowClose();
    pGuard->close();
    Settle();
}

void Tour::CloseNewWindows(const Windows& before)
{
    // Top-level windows are closed before form windows.
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (pWidget != &m_frame && pWidget->isVisible() && before.m_topLevels.count(pWidget) == 0)
            CloseWindow(pWidget);
    // The newest first: a table window goes before the calculation it reads.
    QList<QMdiSubWindow*> forms = m_frame.MdiClient().subWindowList(QMdiArea::CreationOrder);
    // Reverse creation order: the newest windows go first.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (!before.m_forms.contains(*it))
            CloseForm(*it);
}

void Tour::CloseAllForms()
{
    // An empty snapshot makes every open window count as new.
    CloseNewWindows(Windows{});
}

CMFormBase* Tour::NewestForm(const Windows& before) const
{
    const QList<QMdiSubWindow*> forms = m_frame.MdiClient().subWindowList(QMdiArea::CreationOrder);
    // The last-created form window absent from the snapshot; windows that are not CChildFrames are
    // passed over. Null when there is none.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (!before.m_forms.contains(*it))
            if (auto* pFrame = qobject_cast<CChildFrame*>(*it))
                return pFrame->Form();
    return nullptr;
}

bool Tour::Click(QWidget* pForm, int nId, const std::string& strModalStep)
{
    // Null form, absent button and disabled button all give false with no click.
    QAbstractButton* pButton = ButtonOf(pForm, nId);
    if (pButton == nullptr || !pButton->isEnabled())
        return false;
    // Clicking inside Watching pictures a modal question the click raises as strModalStep and
    // closes it. Click returns true whether or not one appeared.
    Watching(strModalStep, [pButton] { pButton->click(); });
    Settle();
    return true;
}

void Tour::PrepareTable(CMFormBase* pTable)
{
    // Exports of the tour always write a new file.
    if (auto* pWindow = dynamic_cast<CTableFormWindow*>(pTable))
        pWindow->m_askExistingFile = [] { return std::optional<bool>(false); };
}

CMFormBase* Tour::OpenTable(CMFormBase* pForm, int nButton, const std::string& strStep)
{
    // Taken before the click, so NewestForm afterwards finds the table window the click opened.
    const Windows before = OpenWindows();
    if (!Click(pForm, nButton, strStep)) {
        m_out << "  button " << nButton << " is not there or disabled\n";
        // Both failures mark the tour failed and return null; callers check for null before using
        // the table.
        m_bFailed = true;
        return nullptr;
    }
    CMFormBase* pTable = NewestForm(before);
    if (pTable == nullptr) {
        m_out << "  button " << nButton << " opened no window\n";
        m_bFailed = true;
        return nullptr;
    }
    PrepareTable(pTable);
    Shot(strStep, QStringLiteral("the table window \"%1\"").arg(pTable->windowTitle()));
    return pTable;
}

void Tour::Collect(const QList<QAction*>& actions, std::vector<QAction*> menus, const QString& strPrefix,
                   std::vector<MenuCommand>& commands) const
{
    for (QAction* pAction : actions) {
        if (pAction->isSeparator())
            continue;
        // Paths join the cleaned menu texts with " > ", e.g. "Reports > ... > Emissions (all
        // sectors)".
        const QString strPath = strPrefix.isEmpty() ? MenuText(pAction) : strPrefix + QStringLiteral(" > ") + MenuText(pAction);
        if (QMenu* pMenu = pAction->menu()) {
            // Each submenu gets its own copy of the chain, so sibling submenus do not share
            // entries.
            std::vector<QAction*> chain = menus;
            chain.push_back(pAction);
            Collect(pMenu->actions(), chain, strPath, commands);
            continue;
        }
        // Commands carry their id as data; the Edit item carries none, and the Window menu's
        // list of open windows is rebuilt each time the menu opens.
        const int nId = CommandOf(pAction);
        // Skips actions without a command id, actions without data, and ids in
        // [ID_WINDOW_LIST_FIRST, ID_WINDOW_LIST_FIRST + 100).
        if (nId == 0 || !pAction->data().isValid() || (nId >= ID_WINDOW_LIST_FIRST && nId < ID_WINDOW_LIST_FIRST + 100))
            continue;
        commands.push_back({nId, pAction, menus, strPath});
    }
}

std::vector<MenuCommand> Tour::MenuCommands() const
{
    std::vector<MenuCommand> commands;
    // Depth-first from the menu bar, so the commands come out in menu order.
    Collect(m_frame.menuBar()->actions(), {}, QString(), commands);
    return commands;
}

bool Tour::IsReachable(const MenuCommand& command) const
{
    // A hidden command, or any hidden menu above it, makes it unreachable; Run defers such
    // commands to VisitWindows.
    if (!command.m_pAction->isVisible())
        return false;
    for (QAction* pMenu : command.m_menus)
        if (!pMenu->isVisible())
            return false;
    return true;
}

void Tour::ShowMenu(const std::vector<QAction*>& chain, const std::string& strStep)
{
    // Each menu of the chain drops down beside the item that opens it.
    std::vector<QMenu*> open;
    QPoint at;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        QAction* pItem = chain[i];
        // The top menu drops down from the bottom-left of its menu-bar item; each deeper one opens
        // at the top-right of its item in the menu opened before.
        if (i == 0)
            at = m_frame.menuBar()->mapToGlobal(m_frame.menuBar()->actionGeometry(pItem).bottomLeft());
        else
            at = open.back()->mapToGlobal(open.back()->actionGeometry(pItem).topRight());
        QMenu* pMenu = pItem->menu();
        // popup does not block, unlike exec, so all menus of the chain stay open for the picture.
        pMenu->popup(at);
        Settle();
        open.push_back(pMenu);
    }
    QStringList path;
    for (QAction* pItem : chain)
        path << MenuText(pItem);
    for (QMenu* pMenu : open)
        Expect(pMenu);
    Shot(strStep, QStringLiteral("the menu ") + path.join(QStringLiteral(" > ")));
    // Innermost menu first, the reverse of the order they opened.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->hide();
    Settle();
}

void Tour::ShowMenus()
{
    for (QAction* pItem : m_frame.menuBar()->actions()) {
        if (pItem->menu() == nullptr || !pItem->isVisible())
            continue;
        // Step names such as "menu_file". Submenus one level down are pictured as
        // "menu_<menu>_<submenu>"; deeper submenus are not pictured.
        const std::string strStep = "menu_" + Slug(MenuText(pItem));
        ShowMenu({pItem}, strStep);
        for (QAction* pSub : pItem->menu()->actions())
            if (pSub->menu() != nullptr && pSub->isVisible())
                ShowMenu({pItem, pSub}, strStep + "_" + Slug(MenuText(pSub)));
    }
}

void Tour::Visit(const MenuCommand& command, bool bKeepOpen)
{
    const std::string strPath = command.m_strPath.toStdString();
    // Refreshes enabling so the check below sees the current window state.
    m_frame.UpdateCommandUI();
    // A command built without an action has a null m_pAction and is not checked here; OnCommand
    // decides for it.
    if (command.m_pAction != nullptr && !command.m_pAction->isEnabled()) {
        m_out << "skipped: " << strPath << " (disabled)\n";
        m_result.m_skipped.push_back(strPath);
        return;
    }
    const std::string strStep = Slug(command.m_strPath);
    const Windows before = OpenWindows();
    bool bDone = false;
    // OnCommand returns false when the command is not carried out; a modal window it opens
    // meanwhile is pictured under the command's step.
    const bool bPictured = Watching(strStep, [&] { bDone = m_frame.OnCommand(command.m_nId); });
    Settle();
    if (!bDone) {
        m_out << "skipped: " << strPath << " (no window of this program carries it out)\n";
        m_result.m_skipped.push_back(strPath);
        // Windows a command that was not carried out still opened are closed before the next
        // command.
        CloseNewWindows(before);
        return;
    }
    // When a modal window was already pictured, the step needs no second picture.
    if (!bPictured) {
        // The windows a command opens beside the main window (a viewer, About, a dialog) are
        // what its step shows; a progress window never is.
        for (QWidget* pWidget : OpenWindows().m_topLevels)
            if (before.m_topLevels.count(pWidget) == 0 && !pWidget->inherits("QProgressDialog"))
                Expect(pWidget);
        Shot(strStep, command.m_strPath);
    }
    // Null when the command opened no form window; each follow-up below checks for that.
    CMFormBase* pForm = NewestForm(before);
    // Commands under the Root Data menu also get their Find dialog and edit mode pictured.
    if (command.m_pAction != nullptr && !command.m_menus.empty() &&
        MenuText(command.m_menus.front()) == QStringLiteral("Root Data"))
        VisitRootData(pForm, strStep);
    switch (command.m_nId) {
    case ID_REPORT_EMISSIONS:
    case ID_REPORT_FUELS:
    case ID_REPORT_NFR:
    case ID_REPORT_XML:
        VisitCalculation(command.m_nId, strStep, pForm);
        break;
    case ID_REPORT_LCP:
    case ID_REPORT_IPPC:
    case ID_REPORT_NACE:
        VisitPlantReport(command.m_nId, strStep, pForm);
        break;
    case ID_REPORT_CHECKS:
        // The run button's question is pictured as "<step>_question", the result as "<step>_run".
        if (pForm != nullptr && Click(pForm, CChecksWindow::kRunButton, strStep + "_question"))
            Shot(strStep + "_run", QStringLiteral("after Run checks"));
        break;
    case ID_VIEW_STATUS_BAR:
        // The command toggles the status bar, so issuing it again restores it for later pictures.
        m_frame.OnCommand(ID_VIEW_STATUS_BAR);  // the status bar comes back
        break;
    default:
        break;
    }
    // bKeepOpen is passed by VisitWindows, whose later commands need the forms it opened.
    if (!bKeepOpen)
        CloseNewWindows(before);
}

void Tour::VisitCalculation(int nId, const std::string& strStep, CMFormBase* pForm)
{
    if (pForm == nullptr) {
        m_out << "  the command opened no form window\n";
        m_bFailed = true;
        return;
    }
    // The queued path is taken by the chooser behind the target button before Calculate.
    if (nId == ID_REPORT_XML) {
        m_ui.m_fileChoices.push_back(m_work.filePath(QStringLiteral("inventory.xml")).toStdString());
        Click(pForm, CFMPCALCX::kTargetButton);
        Shot(strStep + "_target", QStringLiteral("the target XML file chosen"));
    }
    // Without a calculation there are no tables, so the tour stops this form here and marks itself
    // failed.
    if (!Click(pForm, IDC_CALCULATE, strStep + "_question")) {
        m_out << "  Calculate is not there or disabled\n";
        m_bFailed = true;
        return;
    }
    Shot(strStep + "_calculated", QStringLiteral("after Calculate"));
    switch (nId) {
    case ID_REPORT_EMISSIONS: {
        const struct {
            int m_nList;
            const char* m_pszEntry;
            int m_nButton;
            const char* m_pszStep;
        } tables[] = {{1067, "Table1s", 1068, "crf_table_1s"}, {1059, "TableIIs1", 1060, "crf_table_2iis1"}};
        for (const auto& table : tables) {
            if (auto* pList = qobject_cast<QComboBox*>(FindControl(pForm, table.m_nList)))
                pList->setCurrentText(QString::fromLatin1(table.m_pszEntry));
            CMFormBase* pTable = OpenTable(pForm, table.m_nButton, table.m_pszStep);
            // Only the table opened by 1068 gets its sources pictured and an XML export.
            if (auto* pWindow = dynamic_cast<CTableFormWindow*>(pTable); pWindow != nullptr && table.m_nButton == 1068)
                VisitSources(*pWindow, std::string(table.m_pszStep) + "_sources");
            if (pTable != nullptr && table.m_nButton == 1068) {
                m_ui.m_fileChoices.push_back(m_work.filePath(QStringLiteral("crf_table_1s.xml")).toStdString());
                Click(pTable, IDC_XML);
            }
        }
        const Windows before = OpenWindows();
        // The click opens a new form window; pAll is null when it does not, and then ButtonOf
        // finds no boxes and Click does nothing.
        if (Click(pForm, CFMPCALCN::kAllSectors, "crf_all_sectors")) {
            CMFormBase* pAll = NewestForm(before);
            for (int nBox : {1073, 1078, 1082})
                if (QAbstractButton* pBox = ButtonOf(pAll, nBox))
                    pBox->setChecked(true);
            m_ui.m_fileChoices.push_back(m_work.filePath(QStringLiteral("crf_all_sectors.xml")).toStdString());
            Click(pAll, CTableAllWindow::kXmlButton);
            // Pictured whether or not the export click succeeded.
            Shot("crf_all_sectors", QStringLiteral("All Sectors with three tables exported"));
        }
        break;
    }
    case ID_REPORT_FUELS:
        OpenTable(pForm, 1048, "crf_fuel_table_1aa");
        break;
    case ID_REPORT_NFR: {
        // Only the first NFR table is exported, to the queued .xlsx path; the second is only
        // pictured.
        if (CMFormBase* pTable = OpenTable(pForm, 1083, "nfr_table_1a")) {
            m_ui.m_fileChoices.push_back(m_work.filePath(QStringLiteral("nfr_tables.xlsx")).toStdString());
            Click(pTable, IDC_EXCEL);
        }
        OpenTable(pForm, 1085, "nfr_table_2b");
        break;
    }
    default:
        break;
    }
}

void Tour::VisitPlantReport(int nId, const std::string& strStep, CMFormBase* pForm)
{
    // Nothing to picture when the command opened no form.
    if (pForm == nullptr)
        return;
    if (QAbstractButton* pPreview = ButtonOf(pForm, kPreviewChoice))
        pPreview->setChecked(true);
    if (nId == ID_REPORT_LCP)
        if (QAbstractButton* pChoice = ButtonOf(pForm, kLcpNewAndOld))
            pChoice->setChecked(true);
    if (Click(pForm, IDC_CALCULATE, strStep + "_question"))
        Shot(strStep + "_calculated", QStringLiteral("after Calculate"));
    // The LCP report has three report buttons, the other plant reports one.
    const auto buttons = nId == ID_REPORT_LCP ? std::vector<int>(std::begin(kLcpReportButtons), std::end(kLcpReportButtons))
                                              : std::vector<int>(std::begin(kPlantReportButtons), std::end(kPlantReportButtons));
    for (int nButton : buttons) {
        QAbstractButton* pButton = ButtonOf(pForm, nButton);
        if (pButton == nullptr || !pButton->isEnabled())
            continue;
        // E.g. "<step>_<slug of the button text>_preview".
        const std::string strPreview = strStep + "_" + Slug(pButton->text()) + "_preview";
        const Windows before = OpenWindows();
        const bool bPictured = Watching(strPreview, [pButton] { pButton->click(); });
        Settle();
        const Windows after = OpenWindows();
        // A window that is not modal is pictured only when the click added a top-level window.
        // Only new CMPreviewView windows are expected, so any other new window is reported as
        // stray.
        if (!bPictured && after.m_topLevels.size() > before.m_topLevels.size()) {
            for (QWidget* pWidget : after.m_topLevels)
                if (before.m_topLevels.count(pWidget) == 0 && pWidget->inherits("CMPreviewView"))
                    Expect(pWidget);
            Shot(strPreview, QStringLiteral("the preview of ") + pButton->text());
        }
        // Every window the button added is closed before the next button.
        for (QWidget* pWidget : after.m_topLevels)
            if (before.m_topLevels.count(pWidget) == 0)
                CloseWindow(pWidget);
    }
}

void Tour::VisitWindows(const std::vector<MenuCommand>& deferred)
{
    // A working set of windows: two calculations with a table each, and a third form.
    const Windows none = OpenWindows();
    CMFormBase* pEmissions = nullptr;
    for (int nId : {ID_REPORT_EMISSIONS, ID_REPORT_NFR, ID_REPORT_FUELS}) {
        const Windows before = OpenWindows();
        if (!m_frame.OnCommand(nId))
            continue;
        Settle();
        CMFormBase* pForm = NewestForm(before);
        if (pForm == nullptr)
            continue;
        // The Fuels form stays uncalculated and without a table, as the third form.
        if (nId == ID_REPORT_FUELS)
            continue;
        Click(pForm, IDC_CALCULATE);
        // The same table buttons VisitCalculation uses for Emissions and NFR.
        const int nButton = nId == ID_REPORT_EMISSIONS ? 1068 : 1083;
        const Windows beforeTable = OpenWindows();
        Click(pForm, nButton);
        if (CMFormBase* pTable = NewestForm(beforeTable))
            PrepareTable(pTable);
        if (nId == ID_REPORT_EMISSIONS)
            pEmissions = pForm;
    }
    // Skipped when the Emissions command opened no form.
    if (QMdiSubWindow* pWindow = pEmissions != nullptr ? FrameWindowOf(pEmissions) : nullptr) {
        m_frame.MdiClient().setActiveSubWindow(pWindow);
        pWindow->showMaximized();
        Shot("form_maximised", QStringLiteral("the Emissions form maximised: its grid fills the window"));
        pWindow->showNormal();
        Settle();
    }
    for (const MenuCommand& command : deferred) {
        m_frame.UpdateCommandUI();
        // Menus hidden at the first pass may show now that forms are open; commands still hidden
        // are reported as skipped.
        if (!IsReachable(command)) {
            m_out << "skipped: " << command.m_strPath.toStdString() << " (not in the menu)\n";
            m_result.m_skipped.push_back(command.m_strPath.toStdString());
            continue;
        }
        std::vector<QMdiSubWindow*> minimised;
        if (command.m_nId == ID_WINDOW_ARRANGE) {
            // Arrange Icons lines up minimised windows: two are minimised first.
            const QList<QMdiSubWindow*> forms = m_frame.MdiClient().subWindowList(QMdiArea::CreationOrder);
            // Minimises the forms at even positions, at most two: with five forms, the first and
            // the third.
            for (int i = 0; i < forms.size() && minimised.size() < 2; i += 2) {
                forms[i]->showMinimized();
                minimised.push_back(forms[i]);
            }
            Settle();
        }
        // Kept open so each later deferred command sees the same working set.
        Visit(command, true);
        for (QMdiSubWindow* pWindow : minimised)
            pWindow->showNormal();
    }
    // Tiles the forms so the Window menu's picture shows them side by side.
    m_frame.OnCommand(ID_WINDOW_TILE);
    Settle();
    for (QAction* pItem : m_frame.menuBar()->actions())
        if (pItem->menu() != nullptr && pItem->isVisible() && MenuText(pItem) == QStringLiteral("Window"))
            ShowMenu({pItem}, "menu_window");
    // Closes everything opened since the start of this method, including windows the deferred
    // commands opened.
    CloseNewWindows(none);
}

void Tour::VisitSources(CTableFormWindow& table, const std::string& strStep)
{
    // The first number of the table whose sources can be shown (a total row may have none),
    // opened as a double-click on the cell opens it.
    CMGridModel& grid = table.m_Grid.Model();
    // At most 12 numeric cells are tried before the table is given up.
    int nTried = 0;
    for (int nRow = 0; nRow < grid.RowCount() && nTried < 12; ++nRow) {
        // Columns 1 through ColumnCount are tried; column 0 is not.
        for (int nColumn = 1; nColumn <= grid.ColumnCount() && nTried < 12; ++nColumn) {
            const std::optional<double> value = ExportedCellNumber(grid, nRow, nColumn);
            // Empty and zero values are passed over without counting toward the 12.
            if (!value || *value == 0)
                continue;
            ++nTried;
            grid.SetCurrentCell(nRow, nColumn);
            // Makes the cell current and activates it as a double-click would.
            table.OnGridActivate(grid, nColumn);
            Settle();
            // The last CCellSourcesWindow child of the table is taken as the one just opened.
            const auto windows = table.findChildren<CCellSourcesWindow*>();
            QPointer<CCellSourcesWindow> pSources = windows.isEmpty() ? nullptr : windows.back();
            if (pSources.isNull() || !pSources->isVisible())
                continue;
            Expect(pSources);
            Shot(strStep, QStringLiteral("the sources of the value in row %1, column %2").arg(nRow + 1).arg(nColumn));
            // Shot processes events, so the window may already be gone.
            if (!pSources.isNull())
                CloseWindow(pSources);
            return;
        }
    }
    m_out << "  no number of the table window \"" << table.windowTitle().toStdString() << "\" opened its sources\n";
    m_bFailed = true;
}

void Tour::VisitRootData(CMFormBase* pForm, const std::string& strStep)
{
    auto* pGridForm = dynamic_cast<CMForm*>(pForm);
    // Root-data windows that are not CMForm grids get nothing more.
    if (pGridForm == nullptr)
        return;
    if (CMFindDialog* pFind = pGridForm->m_Grid.FindDialog()) {
        // Shown for column 1 and hidden again after the picture.
        pFind->ShowForColumn(1);
        Expect(pFind);
        Shot(strStep + "_find", QStringLiteral("the Find/Select dialog of the grid"));
        pFind->hide();
        Settle();
    }
    if (auto* pTable = dynamic_cast<CFMPTABLES*>(pForm); pTable != nullptr && pTable->IsEditable()) {
        // Edit, then Insert, put a new row in edit; Cancel leaves edit mode again.
        Click(pTable, CFMPTABLES::IDC_EDIT);
        Click(pTable, CFMPTABLES::IDC_INSERT);
        Shot(strStep + "_insert", QStringLiteral("edit mode: a new row, its first cell being typed"));
        Click(pTable, CFMPTABLES::IDC_CANCEL);
    } else if (auto* pFuel = dynamic_cast<CFMPFUEL*>(pForm)) {
        // The picture and Cancel come only when the Edit click went through.
        if (Click(pFuel, CFMPFUEL::kEditButton)) {
            Shot(strStep + "_edit", QStringLiteral("edit mode: the statistics can be typed"));
            Click(pFuel, CFMPFUEL::kCancelButton);
        }
    }
}

void Tour::VisitSaveChooser()
{
    // The chooser every export uses, over a file that exists: "inventory_copy" is typed without
    // its extension, the question comes, No shows the chooser again, which is cancelled.
    const QString strExisting = m_work.filePath(QStringLiteral("inventory_copy.xml"));
    // The file must exist for the chooser to raise its replace question.
    QFile file(strExisting);
    if (!file.open(QIODevice::WriteOnly) || file.write("<xml/>") < 0) {
        m_out << "  the file " << strExisting.toStdString() << " cannot be written\n";
        m_bFailed = true;
        return;
    }
    file.close();
    // A real QtInteraction, not the scripted one, so the program's own chooser and question
    // appear.
    QtInteraction chooserUi(&m_frame);
    chooserUi.SetFileDialogFolder(m_work.path().toStdString());
    // 0: first chooser; 1: replace question; 2: chooser shown again; 3: done. -1 marks a typed
    // name the chooser did not take.
    int nStep = 0;
    std::vector<QPointer<QWidget>> seen;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || !pModal->isVisible() || pModal->inherits("QProgressDialog"))
            return;
        for (const auto& pSeen : seen)
            if (pSeen == pModal)
                return;
        seen.emplace_back(pModal);
        // Stopped while the handler pictures and answers a window, and restarted at its end to
        // catch the next one.
        timer.stop();
        Expect(pModal);
        if (auto* pDialog = qobject_cast<QFileDialog*>(pModal); pDialog != nullptr && nStep == 0) {
            Shot("save_chooser", QStringLiteral("the save chooser, a name typed without extension"));
            // Typed into the name field, as the user does.
            if (auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                pName->setText(QStringLiteral("inventory_copy"));
            ++nStep;
            // The static_cast calls accept through the QDialog type.
            static_cast<QDialog*>(pDialog)->accept();
            // Still visible: the chooser refused the typed name. It is closed, and nStep = -1
            // makes the final check fail.
            if (pDialog->isVisible()) {
                m_out << "  the save chooser did not take the typed name\n";
                nStep = -1;
                pDialog->QDialog::done(QDialog::Rejected);
            }
        } else if (auto* pBox = qobject_cast<QMessageBox*>(pModal); pBox != nullptr && nStep == 1) {
            Shot("save_chooser_replace", QStringLiteral("the question: ") + pBox->text());
            ++nStep;
            // No declines the replacement, which should bring the chooser back.
            pBox->button(QMessageBox::No)->click();
        } else {
            // Any other modal window, including the chooser shown again after No, is pictured and
            // closed.
            Shot("save_chooser_again", QStringLiteral("the save chooser again after No"));
            ++nStep;
            CloseWindow(pModal);
        }
        timer.start();
    });
    timer.start();
    const auto chosen = chooserUi.ChooseSaveFile("Save As", "XML Files (*.xml)|*.xml||", "*.xml");
    timer.stop();
    // Success requires no file chosen and all three windows handled.
    if (chosen || nStep != 3) {
        m_out << "  the save chooser did not ask before replacing " << strExisting.toStdString() << '\n';
        m_bFailed = true;
    }
}

bool Tour::Run()
{
    Settle();
    Shot("start", QStringLiteral("the main window at start-up"));

    const std::vector<MenuCommand> commands = MenuCommands();
    // A command not in the menus gets an empty menu chain, the frame's action, and "command <id>"
    // as its path.
    const auto find = [&](int nId) -> MenuCommand {
        for (const MenuCommand& command : commands)
            if (command.m_nId == nId)
                return command;
        return {nId, m_frame.Action(nId), {}, QStringLiteral("command %1").arg(nId)};
    };

    // The demo inventory, chosen in File > Open database.
    const std::string strDemo = m_app.ProgramFile(kDemoInventory);
    if (!std::filesystem::exists(strDemo)) {
        m_out << "The demo inventory " << strDemo << " is missing.\n";
        return false;
    }
    // Queued for the chooser behind File > Open database.
    m_ui.m_fileChoices.push_back(strDemo);
    Visit(find(ID_FILE_OPEN_DATABASE));
    if (!m_app.theInventoryDb.IsOpen()) {
        m_out << "The demo inventory " << strDemo << " did not open.\n";
        return false;
    }
    // The menus are pictured with the database open.
    ShowMenus();

    // Every command in menu order. Close database and Exit come last; commands of menus that
    // only show while a form is active (the Window menu) come when forms are open.
    std::vector<MenuCommand> deferred;
    for (const MenuCommand& command : commands) {
        // Open database has already run; Close database and Exit run last.
        if (command.m_nId == ID_FILE_OPEN_DATABASE || command.m_nId == ID_FILE_CLOSE_DATABASE ||
            command.m_nId == ID_APP_EXIT)
            continue;
        // Refreshed before each command, since the commands before it can change visibility.
        m_frame.UpdateCommandUI();
        if (!IsReachable(command)) {
            deferred.push_back(command);
            continue;
        }
        Visit(command);
    }
    // Visited only when no menu entry carries the same id.
    for (const auto& other : kCommandsWithoutMenu) {
        bool bInMenu = false;
        for (const MenuCommand& command : commands)
            bInMenu = bInMenu || command.m_nId == other.m_nId;
        if (!bInMenu)
            Visit({other.m_nId, m_frame.Action(other.m_nId), {},
                   QStringLiteral("%1, command %2").arg(QString::fromLatin1(other.m_pszName)).arg(other.m_nId)});
    }
    VisitWindows(deferred);

    // Closes the forms before the save chooser, so that step shows only the chooser.
    CloseAllForms();
    VisitSaveChooser();
    Visit(find(ID_FILE_CLOSE_DATABASE));
    m_out << "File > Exit: the program ends\n";
    // Exit runs last, after the database is closed.
    m_frame.OnCommand(ID_APP_EXIT);
    Settle();
    return !m_bFailed;
}

}  // namespace

ScreenshotTourResult RunScreenshotTour(const std::string& strProgramDir, const std::string& strDir, std::ostream& out)
{
    ScreenshotTourResult result;
    const QString strOutDir = QDir(QString::fromStdString(strDir)).absolutePath();
    // Without the output folder no step runs; the result is returned as default-constructed.
    if (!QDir().mkpath(strOutDir)) {
        out << "The folder " << strOutDir.toStdString() << " cannot be created.\n";
        return result;
    }
    // QTemporaryDir removes the folder and the exported files when it goes out of scope at the end
    // of this function.
    QTemporaryDir work;
    if (!work.isValid()) {
        out << "No temporary folder for the files of the tour: " << work.errorString().toStdString() << '\n';
        return result;
    }
    out << "Pictures go to " << strOutDir.toStdString() << ", exported files to " << work.path().toStdString()
        << '\n';
    // Built before app, which is constructed with it; the main window is not built yet, so
    // progress is not shown until ShowProgressOver.
    TourInteraction ui(work.path(), out);
    KestrovaApp app(ui);
    if (!app.InitInstance(strProgramDir))
        return result;
    CMainFrame frame(app, ui);
    // Forms send their messages and questions to the scripted answers as well.
    frame.m_pFormUi = &ui;
    ui.ShowProgressOver(&frame);
    // Help > Index shows the manual in the program's own viewer, not in a browser.
    frame.m_openUrl = [](const QUrl&) { return false; };
    // y = 26 leaves room for the caption strip, so composed pictures come to 1600 x 1000.
    frame.setGeometry(QRect(0, kCaptionHeight, kPictureWidth, kPictureHeight - kCaptionHeight));
    frame.show();
    Tour tour(frame, app, ui, strOutDir, work.path(), out);
    const bool bOk = tour.Run();
    // Releases the progress object while frame, which owns the progress window, still exists;
    // locals are destroyed in reverse order.
    ui.ShowProgressOver(nullptr);
    result = tour.m_result;
    // m_bCompleted is false when the demo inventory did not open or any step failed.
    result.m_bCompleted = bOk;
    out << (bOk ? "The tour is complete: " : "The tour failed after ") << result.m_steps.size() << " pictures, "
        << result.m_skipped.size() << " commands skipped.\n";
    return result;
}
