/*
 * Builds the main window's menus, accelerator-only edit actions and status bar, and sends every
 * command id through OnCommand. Each form window is a CChildFrame in the MDI area, recorded in
 * m_frames under a template key, so OpenOrActivate either brings back the open window or creates
 * the form once. UpdateCommandUI works out which actions are enabled and visible again when a
 * window is activated, focus changes, a menu opens or the app reports a change of state; the
 * constructor installs those app callbacks and the destructor removes them. Table forms opened
 * from a calculation form record that form as their owner, and CloseAllForms deletes them before
 * the other windows. CMdiClient paints a centred picture with the app's m_strCY text over it.
 */
#include "MainFrame.h"

#include <filesystem>
#include <optional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "CFMPCALC1.h"
#include "CFMPCALCF.h"
#include "CFMPCALCN.h"
#include "CFMPCALCX.h"
#include "CFMPFUEL.h"
#include "CFMPIPPC.h"
#include "CFMPLCP.h"
#include "CFMPNACE.h"
#include "CFMPNFR.h"
#include "CFMPSNAPVESK.h"
#include "CFMPTABLES.h"
#include "CFMPVESK.h"
#include "CFMPVESKPOLLUTANTS.h"
#include "CMFormScrollArea.h"
#include "CategoryTables.h"
#include "ChecksWindow.h"
#include "CommandIds.h"
#include "DesktopOpener.h"
#include "GwpSetDialog.h"
#include "CountryProfileImport.h"
#include "EditCommands.h"
#include "FormUi.h"
#include "FuelTables.h"
#include "KestrovaApp.h"
#include "NmvocDialog.h"
#include "QtInteraction.h"
#include "ResourceIds.h"
#include "RootDataWindows.h"
#include "RootTableLayout.h"
#include "TableAllWindow.h"
#include "TableFormWindow.h"
#include "TableForms.h"
#include "TextFileViewer.h"
#include "UserInteraction.h"

namespace {

// Used only as the object-name suffix of the Edit item on the menu bar; that item has no command
// and is never put in m_actions.
constexpr int kEditMenuItem = 65535;
// A form window's title bar: system menu, minimise and maximise, no Close.
constexpr Qt::WindowFlags kChildFrameFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
// These are keys into m_frames for the calculation forms; each key allows only one open window of
// that form at a time.
constexpr const char* kCalcUnfccc = "CFMPCALCN";
constexpr const char* kCalcNfr = "CFMPCALC1";
constexpr const char* kCalcFuel = "CFMPCALCF";
constexpr const char* kCalcXml = "CFMPCALCX";

// This is the m_frames key of a table form, e.g. "All" gives "table All"; OpenTableForm,
// IsTableFormOpen and ActivateTableForm must all build it the same way.
std::string TableTemplate(const std::string& strTableId)
{
    return "table " + strTableId;
}

// The root table a Root Data command opens in a CFMPTABLES window; none for other commands.
std::optional<RootTable> RootTableOfCommand(int nCommandId)
{
    // Linear lookup. An id that is not listed returns nullopt, so the default case of OnCommand
    // returns false for it.
    static constexpr std::pair<int, RootTable> kCommands[] = {
        {ID_ROOT_SNAP_LINK, RootTable::SnapLink},   {ID_ROOT_SNAP_TO_NFR, RootTable::SnapToNfr},
        {ID_ROOT_NOSNAP_CO2, RootTable::NoSnapCo2}, {ID_ROOT_NOFUEL_CO2, RootTable::NoFuelCo2},
        {ID_ROOT_CRF_FUEL_1A, RootTable::CrfFuel1A}, {ID_ROOT_UNECE_NEM, RootTable::UneceNem},
        {ID_ROOT_NOTATION_KEYS, RootTable::NotationKey},
    };
    for (const auto& [nId, table] : kCommands)
        if (nId == nCommandId)
            return table;
    return std::nullopt;
}

// The picture behind the form windows: a quiet band with the program's name.
QPixmap MakePicture()
{
    QPixmap picture(CMdiClient::kPictureWidth, CMdiClient::kPictureHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, CMdiClient::kPictureHeight);
    sky.setColorAt(0.0, QColor(225, 236, 247));
    sky.setColorAt(1.0, QColor(250, 252, 255));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(QColor(40, 70, 120));
    QFont name(QStringLiteral("Arial"), 48, QFont::Bold);
    painter.setFont(name);
    painter.drawText(QRect(0, 200, CMdiClient::kPictureWidth, 90), Qt::AlignCenter, QStringLiteral("Kestrova III"));
    painter.setFont(QFont(QStringLiteral("Arial"), 16));
    painter.drawText(QRect(0, 300, CMdiClient::kPictureWidth, 40), Qt::AlignCenter,
                     QStringLiteral("Air Emission Inventory Reporting"));
    painter.setPen(QColor(120, 150, 190));
    // Shrinking the rectangle by one pixel keeps the frame line inside the pixmap, because a
    // QRect's right and bottom edges lie at width-1 and height-1.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

}  // namespace

CMdiClient::CMdiClient(const KestrovaApp& app, QWidget* pParent) : QMdiArea(pParent), m_app(app), m_picture(MakePicture())
{
    setObjectName(QStringLiteral("mdi_client"));
}

QPoint CMdiClient::PictureOrigin(const QSize& client)
{
    // Centres the picture when the viewport is larger and pins it to 0 otherwise; e.g. a viewport
    // 200 pixels wider than the picture gives x0 = 100.
    const int x0 = client.width() > kPictureWidth ? (client.width() - kPictureWidth) / 2 : 0;
    const int y0 = client.height() > kPictureHeight ? (client.height() - kPictureHeight) / 2 : 0;
    return {x0, y0};
}

QRect CMdiClient::CyArea(const QPoint& origin)
{
    // A fixed box 80 wide and 30 high at offset (700, 20) from the picture origin: x runs 700 to
    // 779 and y 20 to 49, because the corner form of QRect includes both corners.
    return QRect(QPoint(origin.x() + 700, origin.y() + 20), QPoint(origin.x() + 780 - 1, origin.y() + 50 - 1));
}

void CMdiClient::InvalidateCyArea()
{
    // Asks for a repaint of just the m_strCY box, so a change of that text does not repaint the
    // whole area.
    viewport()->update(CyArea());
}

void CMdiClient::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The whole viewport is painted white first, so the margin around the picture is white when
    // the viewport is larger than the picture.
    painter.fillRect(viewport()->rect(), Qt::white);
    const QPoint origin = PictureOrigin(viewport()->size());
    painter.drawPixmap(QRect(origin, QSize(kPictureWidth, kPictureHeight)), m_picture);
    QFont font(QStringLiteral("Arial"), 16, QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 255));
    painter.setBackground(Qt::white);
    // An opaque background makes the text hide the picture under its own box, so an old, longer
    // value does not show through.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawText(CyArea(origin), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(m_app.m_strCY));
}

CChildFrame::CChildFrame(QWidget* pParent) : QMdiSubWindow(pParent)
{
    // Once a close is allowed, the frame is deleted. That clears its QPointer in m_frames and
    // emits the destroyed signal that OpenOrActivate listens for.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(kChildFrameFlags);
    // The Close entry of the system menu is disabled, found by its shortcut or by its text. A
    // window closes only after its form raises FormClosing.
    if (QMenu* pMenu = systemMenu())
        for (QAction* pAction : pMenu->actions())
            if (pAction->shortcut() == QKeySequence::Close || pAction->text().contains(QStringLiteral("Close")))
                pAction->setEnabled(false);
}

CMFormBase* CChildFrame::Form() const
{
    // Forms from OpenOrActivate are wrapped in CMFormScrollArea; a form set directly is also
    // accepted, and the result is null when the widget is neither.
    if (auto* pScroll = qobject_cast<CMFormScrollArea*>(widget()))
        return pScroll->Form();
    return qobject_cast<CMFormBase*>(widget());
}

void CChildFrame::closeEvent(QCloseEvent* pEvent)
{
    // Until AllowClose sets m_bCloseAllowed, every close request is ignored, including one from
    // the MDI area.
    if (!m_bCloseAllowed) {
        pEvent->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(pEvent);
}

CMainFrame::CMainFrame(KestrovaApp& app, UserInteraction& ui, QWidget* pParent)
    : QMainWindow(pParent), m_app(app), m_ui(ui), m_pClient(new CMdiClient(app, this))
{
    setObjectName(QStringLiteral("main_frame"));
    // The default opener hands the manual to the desktop; when it returns false, OnHelp falls back
    // to the built-in viewer.
    m_openUrl = [](const QUrl& url) { return OpenWithDesktopHandler(url.toLocalFile()); };
    setCentralWidget(m_pClient);
    BuildMenus();
    BuildStatusBar();
    // The title flag is cleared here, and UpdateCaption sets it again when the caption is rebuilt.
    connect(m_pClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        m_app.m_bTitleFileAdded = false;
        UpdateCaption();
        UpdateCommandUI();
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommandUI(); });
    // The app calls back for state changes, and it asks the open forms to save before it changes
    // database; the destructor clears both callbacks.
    m_app.m_onStateChanged = [this] { OnStateChanged(); };
    m_app.m_canChangeDatabase = [this] { return QuerySaveForms(); };
    // Every save chooser of the windows starts in the folder last used for its kind of file.
    QtInteraction::SetSaveFolderMemory(
        {[this](const std::string& strKind) { return m_app.LastSaveFolder(strKind); },
         [this](const std::string& strKind, const std::string& strFolder) { m_app.RememberSaveFolder(strKind, strFolder); }});
    resize(1024, 768);
    // The first sync runs after BuildMenus, because UpdateCommandUI relies on m_actions,
    // m_pEditItem and m_pWindowMenu already existing.
    OnStateChanged();
}

CMainFrame::~CMainFrame()
{
    // The callbacks capture this and are cleared so the app can no longer call into a destroyed
    // frame.
    m_app.m_onStateChanged = nullptr;
    m_app.m_canChangeDatabase = nullptr;
    QtInteraction::SetSaveFolderMemory({});
    // The windows go with the frame: no more updates of its menus or caption.
    disconnect(m_pClient, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    CloseAllForms();
}

QAction* CMainFrame::AddCommand(QMenu* pMenu, const QString& strText, int nCommandId)
{
    QAction* pAction = pMenu->addAction(strText);
    // The id is held both in the object name and in the action's data; m_actions maps the id to
    // the action, so a second AddCommand with the same id would replace the entry.
    pAction->setObjectName(QStringLiteral("action_%1").arg(nCommandId));
    pAction->setData(nCommandId);
    connect(pAction, &QAction::triggered, this, [this, nCommandId] { OnCommand(nCommandId); });
    m_actions[nCommandId] = pAction;
    return pAction;
}

void CMainFrame::BuildMenus()
{
    QMenuBar* pBar = menuBar();
    QMenu* pFile = pBar->addMenu(QStringLiteral("&File"));
    AddCommand(pFile, QStringLiteral("&Open database"), ID_FILE_OPEN_DATABASE);
    AddCommand(pFile, QStringLiteral("&Compact database"), ID_FILE_COMPACT_DATABASE);
    AddCommand(pFile, QStringLiteral("C&lose database"), ID_FILE_CLOSE_DATABASE);
    pFile->addSeparator();
    AddCommand(pFile, QStringLiteral("&Import root data from Access..."), ID_FILE_IMPORT_AUX);
    pFile->addSeparator();
    AddCommand(pFile, QStringLiteral("E&xit"), ID_APP_EXIT);

    // Menu 129's plain "&Edit" item: it carries no command.
    m_pEditItem = pBar->addAction(QStringLiteral("&Edit"));
    m_pEditItem->setObjectName(QStringLiteral("action_%1").arg(kEditMenuItem));

    QMenu* pRoot = pBar->addMenu(QStringLiteral("&Root Data"));
    AddCommand(pRoot, QStringLiteral("Pollutants"), ID_ROOT_POLLUTANTS);
    AddCommand(pRoot, QStringLiteral("CRF Source  Categories"), ID_ROOT_CRF_CATEGORIES);
    AddCommand(pRoot, QStringLiteral("NFR Source  Categories"), ID_ROOT_NFR_CATEGORIES);
    AddCommand(pRoot, QStringLiteral("CRF Category - SNAP - Pollutant"), ID_ROOT_SNAP_LINK);
    AddCommand(pRoot, QStringLiteral("NFR Category - SNAP- Pollutant"), ID_ROOT_SNAP_TO_NFR);
    AddCommand(pRoot, QStringLiteral("Conversion SNAP - VESK"), ID_ROOT_SNAP_VESK);
    pRoot->addSeparator();
    QMenu* pCo2 = pRoot->addMenu(QStringLiteral("Managing of CO2"));
    AddCommand(pCo2, QStringLiteral("&CO2 Contributions by SNAP"), ID_ROOT_NOSNAP_CO2);
    AddCommand(pCo2, QStringLiteral("C&O2 Contributions by Fuels"), ID_ROOT_NOFUEL_CO2);
    AddCommand(pCo2, QStringLiteral("NMVOC Contribution to CO2"), ID_ROOT_NMVOC);
    AddCommand(pCo2, QStringLiteral("CRF Fuel Management"), ID_ROOT_CRF_FUEL_1A);
    pRoot->addSeparator();
    AddCommand(pRoot, QStringLiteral("Energy Balance - Fuels"), ID_ROOT_ENERGY_BALANCE);
    AddCommand(pRoot, QStringLiteral("Emission Exclusions"), ID_ROOT_UNECE_NEM);
    AddCommand(pRoot, QStringLiteral("Notation Keys"), ID_ROOT_NOTATION_KEYS);
    pRoot->addSeparator();
    AddCommand(pRoot, QStringLiteral("GWP Set of CO2 Equivalents..."), ID_ROOT_GWP_SET);

    QMenu* pReports = pBar->addMenu(QStringLiteral("R&eports"));
    QMenu* pUnfccc = pReports->addMenu(QStringLiteral("UNFCCC CRF 1999"));
    AddCommand(pUnfccc, QStringLiteral("Emissions (all sectors)"), ID_REPORT_EMISSIONS);
    AddCommand(pUnfccc, QStringLiteral("Fuels background data (Sect. 1)"), ID_REPORT_FUELS);
    AddCommand(pUnfccc, QStringLiteral("Import country profile"), ID_REPORT_COUNTRY_PROFILE);
    AddCommand(pReports, QStringLiteral("NFR annual format reporting"), ID_REPORT_NFR);
    AddCommand(pReports, QStringLiteral("XML"), ID_REPORT_XML);
    AddCommand(pReports, QStringLiteral("IPPC"), ID_REPORT_IPPC);
    AddCommand(pReports, QStringLiteral("LCP"), ID_REPORT_LCP);
    AddCommand(pReports, QStringLiteral("NACE"), ID_REPORT_NACE);
    pReports->addSeparator();
    AddCommand(pReports, QStringLiteral("Checks before submission"), ID_REPORT_CHECKS);

    QMenu* pView = pBar->addMenu(QStringLiteral("&View"));
    QAction* pStatus = AddCommand(pView, QStringLiteral("&Status Bar"), ID_VIEW_STATUS_BAR);
    // It starts checked to match the status bar, which starts visible; OnCommand toggles the bar
    // and the check mark together.
    pStatus->setCheckable(true);
    pStatus->setChecked(true);
    AddCommand(pView, QStringLiteral("View Log file"), ID_VIEW_LOG_FILE);

    m_pWindowMenu = pBar->addMenu(QStringLiteral("&Window"));
    AddCommand(m_pWindowMenu, QStringLiteral("&Cascade"), ID_WINDOW_CASCADE);
    AddCommand(m_pWindowMenu, QStringLiteral("&Tile"), ID_WINDOW_TILE);
    AddCommand(m_pWindowMenu, QStringLiteral("&Arrange Icons"), ID_WINDOW_ARRANGE);
    m_pWindowListSeparator = m_pWindowMenu->addSeparator();
    // The numbered list of windows below the separator is rebuilt every time the menu opens.
    connect(m_pWindowMenu, &QMenu::aboutToShow, this, [this] { UpdateWindowList(); });

    QMenu* pHelp = pBar->addMenu(QStringLiteral("&Help"));
    AddCommand(pHelp, QStringLiteral("&About Kestrova III"), ID_APP_ABOUT);
    AddCommand(pHelp, QStringLiteral("&Index"), ID_HELP_INDEX);

    // The Edit commands have no menu item: the accelerators reach them (and the grid's
    // context menu has its own).
    const struct {
        int m_nId;
        std::vector<QKeySequence> m_keys;
    } edits[] = {
        {ID_EDIT_UNDO, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    // These actions have no menu item, so they must be added to the window for their shortcuts to
    // fire. WindowShortcut limits them to this window and its children.
    for (const auto& edit : edits) {
        auto* pAction = new QAction(this);
        pAction->setObjectName(QStringLiteral("action_%1").arg(edit.m_nId));
        pAction->setShortcuts(QList<QKeySequence>(edit.m_keys.begin(), edit.m_keys.end()));
        pAction->setShortcutContext(Qt::WindowShortcut);
        const int nId = edit.m_nId;
        connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
        addAction(pAction);
        m_actions[nId] = pAction;
    }
    // The recursive search also finds the nested CO2 and UNFCCC menus, so every popup refreshes
    // enabled states just before it shows.
    for (QMenu* pMenu : pBar->findChildren<QMenu*>())
        connect(pMenu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* pStatus = statusBar();
    pStatus->setObjectName(QStringLiteral("status_bar_%1").arg(ID_VIEW_STATUS_BAR));
    auto* pMessage = new QLabel(QStringLiteral("Ready"), pStatus);
    pMessage->setObjectName(QStringLiteral("status_message"));
    pStatus->addWidget(pMessage, 1);
    // An empty permanent label sits before the lock panes.
    pStatus->addPermanentWidget(new QLabel(QString(), pStatus));
    // The lock-key panes: Qt offers no portable reading of the lock states, so the panes show
    // their texts greyed as the indicators of the keys.
    for (const char* pszKey : {"CAP", "NUM", "SCRL"}) {
        auto* pPane = new QLabel(QString::fromLatin1(pszKey), pStatus);
        pPane->setEnabled(false);
        pStatus->addPermanentWidget(pPane);
    }
}

// Returns null for an id without an action, such as kEditMenuItem.
QAction* CMainFrame::Action(int nCommandId) const
{
    const auto it = m_actions.find(nCommandId);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CMainFrame::IsFormOpen() const
{
    return !m_pClient->subWindowList().isEmpty();
}

CMFormBase* CMainFrame::OpenForm(const std::string& strTemplate) const
{
    const auto it = m_frames.find(strTemplate);
    // Null when the key was never opened or when its window has since been deleted and the
    // QPointer cleared.
    if (it == m_frames.end() || it->second.m_pFrame.isNull())
        return nullptr;
    return it->second.m_pFrame->Form();
}

void CMainFrame::UpdateCommandUI()
{
    const bool bFormOpen = IsFormOpen();
    QWidget* pFocus = QApplication::focusWidget();
    const bool bFormActive = m_pClient->activeSubWindow() != nullptr;
    for (const auto& [nId, pAction] : m_actions) {
        // The app decides by default; the cases below replace its answer for the edit and pane
        // commands.
        bool bEnabled = m_app.IsCommandEnabled(nId, bFormOpen);
        switch (nId) {
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
            bEnabled = bFormActive;
            break;
        case ID_EDIT_PASTE: {
            const QMimeData* pData = QApplication::clipboard()->mimeData();
            // Paste needs an active form, a focus widget and text on the clipboard; other
            // clipboard formats leave it disabled.
            bEnabled = bFormActive && pFocus != nullptr && pData != nullptr && pData->hasText();
            break;
        }
        case ID_EDIT_UNDO:
            // Undo is enabled only when QueryUndo reports at least one step for the focus widget.
            bEnabled = bFormActive && QueryUndo(pFocus) > 0;
            break;
        case ID_NEXT_PANE:
        case ID_PREV_PANE:
            bEnabled = bFormOpen;
            break;
        default:
            break;
        }
        pAction->setEnabled(bEnabled);
    }
    // Menu 129 while a form is active: the Edit item and the Window popup, and no import.
    m_pEditItem->setVisible(bFormActive);
    m_pWindowMenu->menuAction()->setVisible(bFormActive);
    // BuildMenus always adds this command, so the lookup finds an existing action.
    m_actions[ID_REPORT_COUNTRY_PROFILE]->setVisible(!bFormActive);
}

QString CMainFrame::CaptionText() const
{
    QMdiSubWindow* pActive = m_pClient->activeSubWindow();
    // Without an active window that has content, the app's own caption is used.
    if (pActive == nullptr || pActive->widget() == nullptr)
        return QString::fromStdString(m_app.Caption());
    // Result, e.g.: product name, " - ", window title, "  File: ", database path.
    return QString::fromStdString(m_app.m_strProductName) + QStringLiteral(" - ") + pActive->windowTitle() +
           QStringLiteral("  File: ") + QString::fromStdString(m_app.m_strDbPath);
}

void CMainFrame::UpdateCaption()
{
    setWindowTitle(CaptionText());
    m_app.m_bTitleFileAdded = true;
}

void CMainFrame::OnStateChanged()
{
    UpdateCaption();
    m_pClient->InvalidateCyArea();
    UpdateCommandUI();
}

bool CMainFrame::OnCommand(int nCommandId)
{
    // The states are refreshed first, so a shortcut that fires after the state changed cannot run
    // a command that is now disabled; ids without an action skip this check.
    UpdateCommandUI();
    QAction* pAction = Action(nCommandId);
    if (pAction != nullptr && !pAction->isEnabled())
        return false;
    switch (nCommandId) {
    case ID_FILE_OPEN_DATABASE:
        m_app.OnOpenDatabase();
        break;
    case ID_FILE_CLOSE_DATABASE:
        m_app.OnCloseDatabase();
        break;
    case ID_FILE_IMPORT_AUX:
        m_app.OnImportAuxDatabase();
        break;
    case ID_FILE_COMPACT_DATABASE:
        break;  // compacting is not offered: the command only keeps its place in the menu
    case ID_APP_EXIT:
        OnExit();
        break;
    case ID_REPORT_EMISSIONS:
        // The calculation forms receive the GWP set in use when they open, through WithGwpSet; the
        // LCP, IPPC and NACE forms receive none.
        OpenOrActivate(kCalcUnfccc, [this] {
            return WithGwpSet(new CFMPCALCN(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir, m_pFormUi, this));
        });
        break;
    case ID_REPORT_FUELS:
        OpenOrActivate(kCalcFuel, [this] {
            return WithGwpSet(new CFMPCALCF(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir, m_pFormUi, this));
        });
        break;
    case ID_REPORT_XML:
        OpenOrActivate(kCalcXml, [this] {
            return WithGwpSet(new CFMPCALCX(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir, m_pFormUi, this));
        });
        break;
    case ID_REPORT_NFR:
        OpenOrActivate(kCalcNfr, [this] {
            return WithGwpSet(new CFMPCALC1(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir, m_pFormUi, this));
        });
        break;
    case ID_REPORT_LCP:
        OpenOrActivate("CFMPLCP", [this] {
            return new CFMPLCP(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir, m_pFormUi);
        });
        break;
    case ID_REPORT_IPPC:
        OpenOrActivate("CFMPIPPC", [this] {
            return new CFMPIPPC(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir, m_pFormUi);
        });
        break;
    case ID_REPORT_NACE:
        OpenOrActivate("CFMPNACE", [this] {
            return new CFMPNACE(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir, m_pFormUi);
        });
        break;
    case ID_REPORT_CHECKS:
        OpenOrActivate("CHECKS", [this] {
            auto* pChecks = new CChecksWindow(m_app.theInventoryDb, m_app.theAuxDb, m_app.theProgramDir,
                                              m_app.m_strDbPath, m_app.m_strCY, m_pFormUi);
            // The checks window is not a calculation form, so it is given the set directly.
            pChecks->SetGwpSet(m_app.GwpSetInUse());
            return pChecks;
        });
        break;
    case ID_REPORT_COUNTRY_PROFILE:
        OnImportCountryProfile();
        break;
    case ID_ROOT_POLLUTANTS:
        OpenOrActivate("CFMPVESKPOLLUTANTS", [this] { return new CFMPVESKPOLLUTANTS(m_app.theAuxDb, m_pFormUi); });
        break;
    case ID_ROOT_CRF_CATEGORIES:
    case ID_ROOT_CRF_CATEGORIES_2:
        OpenOrActivate("CFMPVESK", [this] { return new CFMPVESK(m_app.theAuxDb, m_pFormUi); });
        break;
    case ID_ROOT_NFR_CATEGORIES:
        OpenOrActivate("CFMPNFR", [this] { return new CFMPNFR(m_app.theAuxDb, m_pFormUi); });
        break;
    case ID_ROOT_SNAP_VESK:
        OpenOrActivate("CFMPSNAPVESK", [this] { return new CFMPSNAPVESK(m_app.theAuxDb, m_pFormUi); });
        break;
    case ID_ROOT_NMVOC:
        OnNmvocCoefficient();
        break;
    case ID_ROOT_ENERGY_BALANCE:
        OpenOrActivate("CFMPFUEL", [this]() -> CMFormBase* {
            // The form interaction is used when one is set, otherwise the frame's own.
            UserInteraction& ui = m_pFormUi != nullptr ? *m_pFormUi : m_ui;
            bool bEditable = false;
            // A refused confirmation returns null, so OpenOrActivate opens nothing. bEditable
            // starts false here but true in OpenRootTable.
            if (!ConfirmRootDataEditing(m_app.theAuxDb, ui, bEditable))
                return nullptr;
            // With no database path the form gets an empty year instead of m_strCY, and it is
            // read-only unless the confirmation allowed editing.
            return new CFMPFUEL(m_app.theAuxDb, m_app.m_strDbPath.empty() ? std::string() : m_app.m_strCY,
                                !bEditable, m_pFormUi);
        });
        break;
    case ID_ROOT_GWP_SET:
        OnGwpSet();
        break;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisible());
        pAction->setChecked(statusBar()->isVisible());
        break;
    case ID_VIEW_LOG_FILE:
        OnViewLog();
        break;
    case ID_APP_ABOUT: {
        QDialog* pAbout = CreateAboutBox(this, m_app.m_home.Describe());
        pAbout->setAttribute(Qt::WA_DeleteOnClose);
        // open() shows the box window-modal without blocking; it is deleted when closed.
        pAbout->open();
        break;
    }
    case ID_HELP_INDEX:
        OnHelp();
        break;
    case ID_WINDOW_CASCADE:
        m_pClient->cascadeSubWindows();
        break;
    case ID_WINDOW_TILE:
        m_pClient->tileSubWindows();
        break;
    case ID_WINDOW_ARRANGE:
        ArrangeIcons();
        break;
    case ID_NEXT_PANE:
        m_pClient->activateNextSubWindow();
        break;
    case ID_PREV_PANE:
        m_pClient->activatePreviousSubWindow();
        break;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_UNDO:
        // All four edit commands go to whichever widget has focus at this moment.
        ForwardEditCommand(QApplication::focusWidget(), nCommandId);
        break;
    default:
        // Each root table's command opens that table in a window of its own.
        if (const std::optional<RootTable> table = RootTableOfCommand(nCommandId)) {
            OpenRootTable(RootTableName(*table));
            break;
        }
        return false;
    }
    return true;
}

void CMainFrame::OnExit()
{
    // The question is asked only while a form window is active; close() then passes through
    // closeEvent, which still asks about unsaved forms.
    if (m_pClient->activeSubWindow() != nullptr &&
        !m_ui.AskYesNo("Do you want to quit this application?", theApplicationTitle, UserInteraction::Icon::Question))
        return;
    close();
}

void CMainFrame::OnViewLog()
{
    // The log opens in the program's own viewer, which says when no calculation wrote it yet.
    if (m_pLogViewer.isNull())
        m_pLogViewer = new CTextFileViewer(CTextFileViewer::Kind::PlainText, QString::fromStdString(m_app.LogPath()),
                                           QStringLiteral("Kestrova.log"), this);
    else
        m_pLogViewer->Reload();
    m_pLogViewer->show();
    m_pLogViewer->raise();
    m_pLogViewer->activateWindow();
}

void CMainFrame::OnHelp()
{
    const std::string strManual = m_app.ManualPath();
    // The file is checked before the desktop handler is tried, so neither path is taken for a
    // missing manual.
    if (!std::filesystem::exists(strManual)) {
        m_ui.ShowMessage("Help file " + strManual + " not found.", theApplicationTitle,
                         UserInteraction::Icon::Exclamation);
        return;
    }
    // The desktop's browser first, when the desktop has one for the manual; otherwise (or when
    // it cannot be started) the program's own viewer.
    if (m_openUrl(QUrl::fromLocalFile(QString::fromStdString(strManual))))
        return;
    if (m_pManualViewer.isNull())
        m_pManualViewer = new CTextFileViewer(CTextFileViewer::Kind::Html, QString::fromStdString(strManual),
                                              QStringLiteral("Kestrova - Help"), this);
    m_pManualViewer->show();
    m_pManualViewer->raise();
    m_pManualViewer->activateWindow();
}

void CMainFrame::OnImportCountryProfile()
{
    // An empty optional means the user cancelled, and nothing is imported.
    const auto path = m_ui.ChooseOpenFile("Open", "Data Files (*.txt)|*.txt|All Files (*.*)|*.*||", "*.txt");
    if (path)
        ImportCountryProfile(m_app.theAuxDb, *path, m_ui);
}

void CMainFrame::OnNmvocCoefficient()
{
    UserInteraction& ui = m_pFormUi != nullptr ? *m_pFormUi : m_ui;
    bool bEditable = false;
    if (!ConfirmRootDataEditing(m_app.theAuxDb, ui, bEditable))
        return;
    // Modal over the main window; it deletes itself when closed.
    auto* pDialog = new CNmvocDialog(m_app.theAuxDb, !bEditable, m_pFormUi, this);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Application modality blocks the other windows, menus included, while the dialog is shown.
    pDialog->setWindowModality(Qt::ApplicationModal);
    pDialog->show();
}

void CMainFrame::ArrangeIcons()
{
    // Minimised form windows are lined up along the bottom of the area.
    int x = 0;
    for (QMdiSubWindow* pWindow : m_pClient->subWindowList()) {
        if (!pWindow->isMinimized())
            continue;
        pWindow->move(x, m_pClient->viewport()->height() - pWindow->height());
        x += pWindow->width();
    }
}

void CMainFrame::UpdateWindowList()
{
    // Removes the entries added the last time the menu opened; deleteLater defers freeing them
    // until control returns to the event loop.
    for (QAction* pAction : WindowListActions()) {
        m_pWindowMenu->removeAction(pAction);
        pAction->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = m_pClient->subWindowList();
    m_pWindowListSeparator->setVisible(!windows.isEmpty());
    // Two forms may share a title (both UNFCCC calculations): the caption over the grid and a
    // number tell them apart.
    QMap<QString, int> titleCount;
    // Counts how many windows share each title, so only shared titles get the caption added.
    for (QMdiSubWindow* pWindow : windows)
        ++titleCount[pWindow->windowTitle()];
    int nNumber = 1;
    for (QMdiSubWindow* pWindow : windows) {
        QString strText = pWindow->windowTitle();
        if (titleCount[strText] > 1)
            if (auto* pFrame = qobject_cast<CChildFrame*>(pWindow); pFrame != nullptr && pFrame->Form() != nullptr)
                if (auto* pCaption = qobject_cast<QLabel*>(FindControl(pFrame->Form(), IDC_CAPTION)))
                    strText += QStringLiteral(" - ") + pCaption->text().trimmed();
        QAction* pAction = m_pWindowMenu->addAction(
            (nNumber <= 9 ? QStringLiteral("&%1 ").arg(nNumber) : QStringLiteral("%1 ").arg(nNumber)) + strText);
        pAction->setObjectName(QStringLiteral("action_%1").arg(ID_WINDOW_LIST_FIRST + nNumber - 1));
        pAction->setCheckable(true);
        pAction->setChecked(pWindow == m_pClient->activeSubWindow());
        // A QPointer lets an entry whose window has closed do nothing instead of activating a
        // deleted window.
        QPointer<QMdiSubWindow> pTarget = pWindow;
        connect(pAction, &QAction::triggered, this, [this, pTarget] {
            if (!pTarget.isNull())
                m_pClient->setActiveSubWindow(pTarget);
        });
        ++nNumber;
    }
}

QList<QAction*> CMainFrame::WindowListActions() const
{
    QList<QAction*> list;
    // Only actions after m_pWindowListSeparator belong to the list; the separator itself is
    // skipped because the flag is set after the check.
    bool bAfterSeparator = false;
    for (QAction* pAction : m_pWindowMenu->actions()) {
        if (bAfterSeparator)
            list.push_back(pAction);
        if (pAction == m_pWindowListSeparator)
            bAfterSeparator = true;
    }
    return list;
}

CChildFrame* CMainFrame::OpenOrActivate(const std::string& strTemplate, const std::function<CMFormBase*()>& create,
                                        QPointer<CFMPCALCFORM> pOwner)
{
    // operator[] creates an empty entry for a new key, and an entry whose window was deleted is
    // reused.
    OpenFrame& open = m_frames[strTemplate];
    if (!open.m_pFrame.isNull()) {
        m_pClient->setActiveSubWindow(open.m_pFrame);
        // Null is returned both when an existing window is reactivated and when create refuses, so
        // callers read a non-null result as "just created" and only then finish initialising.
        return nullptr;
    }
    CMFormBase* pForm = create();
    if (pForm == nullptr)
        return nullptr;
    auto* pFrame = new CChildFrame;
    pFrame->setWidget(new CMFormScrollArea(pForm));
    connect(pForm, &CMFormBase::FormClosing, pFrame, &CChildFrame::AllowClose);
    // Queued so the update runs after the deleted frame has left the sub-window list; done at
    // once, IsFormOpen would still count it.
    connect(pFrame, &QObject::destroyed, this, [this] { QMetaObject::invokeMethod(this, [this] {
        UpdateCommandUI();
        UpdateCaption();
    }, Qt::QueuedConnection); });
    m_pClient->addSubWindow(pFrame, kChildFrameFlags);
    open.m_pFrame = pFrame;
    open.m_pOwner = pOwner;
    // InitialUpdate runs before adjustSize so the frame takes its size from the filled form.
    pForm->InitialUpdate();
    pFrame->adjustSize();
    pFrame->show();
    m_pClient->setActiveSubWindow(pFrame);
    UpdateCaption();
    UpdateCommandUI();
    return pFrame;
}

void CMainFrame::OpenRootTable(const std::string& strTable)
{
    // Each table has a window of its own; a new one asks first when the auxiliary database
    // cannot be written, and then shows the table only.
    CFMPTABLES* pForm = nullptr;
    // pForm is captured by reference so the form created inside is visible after the call. It
    // stays null when the window was only reactivated or the user refused, and then no
    // initialisation follows.
    OpenOrActivate("CFMPTABLES " + strTable, [&]() -> CMFormBase* {
        bool bEditable = true;
        if (!ConfirmRootDataEditing(m_app.theAuxDb, m_pFormUi != nullptr ? *m_pFormUi : m_ui, bEditable))
            return nullptr;
        pForm = new CFMPTABLES(m_app.theAuxDb, m_pFormUi, bEditable);
        return pForm;
    });
    if (pForm != nullptr) {
        // The table name is set after InitialUpdate has already run inside OpenOrActivate;
        // InitForm then loads the named table.
        pForm->m_strTableName = strTable;
        pForm->InitForm();
        UpdateCaption();
    }
}

void CMainFrame::OpenTableForm(CFMPCALCFORM& form, const std::string& strTableId)
{
    CMDaoDatabase& auxDb = m_app.theAuxDb;
    CMDaoDatabase& inventoryDb = m_app.theInventoryDb;
    // The program folder and year are copied; the factory and explainer lambdas keep these copies,
    // while both databases are captured by reference.
    const std::string strProgramDir = m_app.theProgramDir;
    const std::string strYear = m_app.m_strCY;
    const CalculationSource source = SourceOf(form.Engine());
    // The "All" table opens only from a CFMPCALCN form; from any other form the request is
    // silently dropped.
    if (strTableId == "All") {
        auto* pUnfccc = dynamic_cast<CFMPCALCN*>(&form);
        if (pUnfccc == nullptr)
            return;
        CTableAllWindow* pAll = nullptr;
        if (OpenOrActivate(
                TableTemplate(strTableId),
                [&] {
                    auto pEngine = std::make_unique<CFMPTableAll>(source, auxDb, inventoryDb, strProgramDir,
                                                                  m_pFormUi != nullptr ? *m_pFormUi : m_ui);
                    pEngine->m_strYear = strYear;
                    // The window reads the form's m_nAllSectorTicks through a pointer, which is
                    // why such windows are owned by the form and closed before it.
                    pAll = new CTableAllWindow(std::move(pEngine), &pUnfccc->m_nAllSectorTicks, m_pFormUi);
                    return pAll;
                },
                &form) != nullptr)
            pAll->InitForm();
        return;
    }
    const TableFormKind kind = TableFormKindOf(strTableId);
    // An id without a form kind only produces a message.
    if (kind == TableFormKind::None) {
        m_ui.ShowMessage("Table " + strTableId + " has no form.", theApplicationTitle, UserInteraction::Icon::Stop);
        return;
    }
    // The NFR kinds export to Excel; every other kind exports CRF XML.
    const auto exportKind = kind == TableFormKind::Nfr || kind == TableFormKind::NfrFuel ? CTableFormWindow::Export::NfrExcel
                                                                                        : CTableFormWindow::Export::CrfXml;
    // The engine of the table form, made with the window's interaction by the factory the
    // command line uses too.
    const CTableFormWindow::EngineFactory factory = [=, &auxDb, &inventoryDb](UserInteraction& ui) {
        return MakeTableForm(strTableId, source, auxDb, inventoryDb, strProgramDir, ui, strYear);
    };
    CTableFormWindow* pWindow = nullptr;
    CChildFrame* pFrame = OpenOrActivate(
        TableTemplate(strTableId),
        [&] {
            pWindow = new CTableFormWindow(factory, exportKind, m_pFormUi);
            return pWindow;
        },
        &form);
    if (pFrame != nullptr && pWindow != nullptr) {
        // Only an NFR calculation form hands its workbook to the table window.
        if (auto* pNfr = dynamic_cast<CFMPCALC1*>(&form))
            pWindow->SetWorkbook(&pNfr->m_excel, &auxDb, strProgramDir);
        // "Sources of this value": a calculation of its own that records where the numbers
        // come from, so the form's calculation keeps its speed. Its messages, progress and
        // Cancel are the table window's; it weighs CO2 equivalents with the form's GWP set.
        CTableFormWindow* pTable = pWindow;
        // The GWP set is captured by value when the window opens, so a later change of the set
        // does not reach this window. Each call builds a new explainer and loads the grid again;
        // on failure strError is filled and nullopt returned.
        pWindow->SetCellExplainer([&auxDb, &inventoryDb, pTable, strProgramDir, strTableId,
                                   gwp = form.Engine().GwpSetChosen()](
                                      int nRow, int nColumn, std::string& strError) -> std::optional<CellExplanation> {
            TableExplainer explainer(inventoryDb, auxDb, strProgramDir, pTable->Interaction());
            explainer.SetGwpSet(gwp);
            if (!explainer.LoadGrid(strTableId, strError) || !explainer.FocusOn(nRow, nColumn, strError))
                return std::nullopt;
            return explainer.Explain(nRow, nColumn);
        });
        pWindow->InitForm();
        pFrame->adjustSize();
        UpdateCaption();
    }
}

bool CMainFrame::IsTableFormOpen(const CFMPCALCFORM& form, const std::string& strTableId) const
{
    const auto it = m_frames.find(TableTemplate(strTableId));
    // True only while the window exists and belongs to this form; a window under the same key
    // opened by another form gives false.
    return it != m_frames.end() && !it->second.m_pFrame.isNull() && it->second.m_pOwner == &form;
}

void CMainFrame::ActivateTableForm(const CFMPCALCFORM& form, const std::string& strTableId)
{
    if (IsTableFormOpen(form, strTableId))
        m_pClient->setActiveSubWindow(m_frames[TableTemplate(strTableId)].m_pFrame);
}

CFMPCALCFORM* CMainFrame::WithGwpSet(CFMPCALCFORM* pForm) const
{
    // pForm must not be null; every caller passes the result of new.
    pForm->Engine().SetGwpSet(m_app.GwpSetInUse());
    return pForm;
}

void CMainFrame::OnGwpSet()
{
    auto* pDialog = new CGwpSetDialog(m_app.GwpSetInUse(), this);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->m_onChosen = [this](GwpSet gwp) {
        // If writing the settings fails, the message says the chosen set still stays in use until
        // the program ends.
        if (!m_app.SetGwpSet(gwp, true))
            m_ui.ShowMessage("The GWP set could not be written into the settings file " + m_app.SettingsPath() +
                                 ". It is used until the program ends.",
                             UserInteraction::Icon::Exclamation);
    };
    pDialog->open();
}

QDialog* CMainFrame::CreateAboutBox(QWidget* pParent, const std::string& strHome)
{
    auto* pDialog = new QDialog(pParent);
    pDialog->setObjectName(QStringLiteral("dialog_100"));
    pDialog->setWindowTitle(QStringLiteral("About Kestrova II"));
    auto* pLayout = new QVBoxLayout(pDialog);
    auto* pIcon = new QLabel(pDialog);
    pIcon->setPixmap(pDialog->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    pLayout->addWidget(pIcon);
    for (const char* pszText : {"Kestrova III Version 1.0 Beta rel. 2", "Air Emission Inventory Data Collection",
                                "Database version 4"})
        pLayout->addWidget(new QLabel(QString::fromLatin1(pszText), pDialog));
    // The home line is added only when a home text is given.
    if (!strHome.empty()) {
        auto* pHome = new QLabel(QStringLiteral("Program home: ") + QString::fromStdString(strHome), pDialog);
        pHome->setObjectName(QStringLiteral("program_home"));
        pHome->setWordWrap(true);
        pHome->setTextInteractionFlags(Qt::TextSelectableByMouse);
        pLayout->addWidget(pHome);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, pDialog);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
    pLayout->addWidget(pButtons);
    return pDialog;
}

void CMainFrame::CloseAllForms()
{
    // Table forms read their calculation form's results: they go first.
    for (bool bTables : {true, false}) {
        for (auto& [strTemplate, open] : m_frames) {
            if (open.m_pFrame.isNull() || (open.m_pOwner != nullptr) != bTables)
                continue;
            // Deleting the frame directly does not go through closeEvent, so m_bCloseAllowed does
            // not stop it.
            delete open.m_pFrame.data();
        }
    }
    m_frames.clear();
}

bool CMainFrame::QuerySaveForms()
{
    // Stops at the first form that cancels; forms asked earlier may already have saved.
    for (auto& [strTemplate, open] : m_frames) {
        if (open.m_pFrame.isNull())
            continue;
        if (CMFormBase* pForm = open.m_pFrame->Form(); pForm != nullptr && !pForm->QuerySaveChanges())
            return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // Unsaved root data is saved or let go by the user first; Cancel keeps the program open.
    if (!QuerySaveForms()) {
        pEvent->ignore();
        return;
    }
    // The forms are deleted before the app's ExitInstance, and the base handler then accepts the
    // close.
    CloseAllForms();
    m_app.ExitInstance();
    QMainWindow::closeEvent(pEvent);
}
