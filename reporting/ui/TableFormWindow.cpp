/*
 * Runs a table form's window. The constructor picks the template by export kind, lays out the
 * caption, grid placeholder and buttons, settles the interaction, and only then makes the engine
 * with it. OnInitialUpdate binds the grid to the engine's model and adds the cell-sources action,
 * and InitForm loads the table and sets the titles. OnCommand sends XML or Excel to its handler
 * only when that button matches the window's export kind. Both exports ask new-or-existing through
 * m_askExistingFile, which a caller can replace.
 */
#include "TableFormWindow.h"

#include <filesystem>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CellSourcesWindow.h"
#include "CrfXml.h"
#include "FuelTables.h"
#include "NfrWorkbook.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

constexpr int kGridWidth = 720;
constexpr int kGridHeight = 420;

// The "Select File" question of the XML export: a new file (preselected) or an existing one.
// No value when the user cancels.
std::optional<bool> AskExistingFile(QWidget* pParent)
{
    QDialog dialog(pParent);
    dialog.setObjectName(QStringLiteral("dialog_138"));
    dialog.setWindowTitle(QStringLiteral("Select File"));
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pNew = new QRadioButton(QStringLiteral("New File"), &dialog);
    auto* pExisting = new QRadioButton(QStringLiteral("Existing File"), &dialog);
    pNew->setChecked(true);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    pLayout->addWidget(pNew);
    pLayout->addWidget(pExisting);
    pLayout->addWidget(pButtons);
    // Any close other than OK, including the window's own close button, counts as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // New File starts checked, so OK without a change answers false.
    return pExisting->isChecked();
}

}  // namespace

CTableFormWindow::CTableFormWindow(const EngineFactory& makeEngine, Export exportKind, UserInteraction* pUi)
    : CMForm(exportKind == Export::NfrExcel ? kNfrTemplateId : kTemplateId), m_export(exportKind)
{
    // m_askExistingFile is public, so a caller can replace this default, which shows the dialog
    // over this window.
    m_askExistingFile = [this] { return AskExistingFile(this); };
    const bool bNfrTemplate = TemplateId() == kNfrTemplateId;
    // Outside the NFR template the caption starts empty; InitForm fills it with the engine's
    // title.
    AddStatic(this, IDC_CAPTION, bNfrTemplate ? QStringLiteral("NFR table") : QString(), QRect(10, 8, 600, 22));
    AddPlaceholder(this, IDC_GRID_PLACEHOLDER, QRect(10, 36, kGridWidth, kGridHeight));
    int x = 10;
    // At most one export button is added, so whichever exists takes x = 10. Close sits at 720 - 90
    // = 630 on the same row below the grid.
    if (m_export == Export::CrfXml) {
        AddButton(this, IDC_XML, QStringLiteral("XML"), QRect(x, 46 + kGridHeight, 100, 26));
        x += 110;
    }
    if (m_export == Export::NfrExcel)
        AddButton(this, IDC_EXCEL, QStringLiteral("&Excel"), QRect(x, 46 + kGridHeight, 100, 26));
    AddButton(this, IDC_CLOSE, bNfrTemplate ? QStringLiteral("&Close") : QStringLiteral("Cl&ose"),
              QRect(kGridWidth - 90, 46 + kGridHeight, 100, 26));
    // The window is the grid plus 10 pixels on each side wide (740), and the grid plus room for
    // the button row tall (502).
    m_templateSize = QSize(kGridWidth + 20, 82 + kGridHeight);
    resize(m_templateSize);
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    // The engine is made last, after SetInteraction, so it receives the same interaction the
    // window uses.
    m_pEngine = makeEngine(*pUi);
}

CTableFormWindow::~CTableFormWindow()
{
    // The grid shows the engine's model: let it return to its own before the engine goes.
    m_Grid.SetModel(nullptr);
}

void CTableFormWindow::OnInitialUpdate()
{
    const QFont title = TitleFont();
    SetControlStyle(IDC_CAPTION, &title, 0xFF0000);
    CMForm::OnInitialUpdate();
    // Places the surrounding frame, when there is one, at the top left of its parent area.
    if (auto* pFrame = FrameWindowOf(this))
        pFrame->move(10, 10);
    m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));
    m_Grid.SetModel(&m_pEngine->Grid());
    m_pEngine->m_bAutoRun = true;
    // The menu is extended only when the grid provides one; the action explains the cell at the
    // grid's current row and column.
    if (QMenu* pMenu = m_Grid.ContextMenu()) {
        pMenu->addSeparator();
        QAction* pSources = pMenu->addAction(QStringLiteral("Sources of this value"));
        pSources->setObjectName(QStringLiteral("action_cell_sources"));
        connect(pSources, &QAction::triggered, this, [this] {
            const CMGridModel& grid = m_pEngine->Grid();
            OpenCellSources(grid.GetCurSel(), grid.CurrentColumn());
        });
    }
    // Both command ids are connected whatever the export kind; OnCommand decides which one acts.
    ConnectCommands({IDC_XML, IDC_EXCEL});
}

bool CTableFormWindow::InitForm()
{
    CMForm::InitForm();
    // The base init runs first and the engine's result is returned, so a failed load fails the
    // form even though the titles are still set.
    const bool bOk = m_pEngine->InitForm();
    const QString strTitle = QString::fromStdString(m_pEngine->Title());
    setWindowTitle(strTitle);
    if (auto* pCaption = qobject_cast<QLabel*>(FindControl(this, IDC_CAPTION)); pCaption != nullptr &&
                                                                                  TemplateId() != kNfrTemplateId)
        pCaption->setText(strTitle);
    m_Grid.update();
    return bOk;
}

void CTableFormWindow::OnCommand(int nId)
{
    // A button id that does not match the export kind falls through to the base handler.
    if (nId == IDC_XML && m_export == Export::CrfXml) {
        OnXml();
        return;
    }
    if (nId == IDC_EXCEL && m_export == Export::NfrExcel) {
        OnExcel();
        return;
    }
    CMForm::OnCommand(nId);
}

bool CTableFormWindow::OnGridDblClk(CMGrid& grid, int nColumn)
{
    OpenCellSources(grid.Model().GetCurSel(), nColumn);
    // Returning true tells the caller the double-click was handled.
    return true;  // a table window has no detail form
}

CCellSourcesWindow* CTableFormWindow::OpenCellSources(int nRow, int nColumn)
{
    // Nothing opens when no explainer was set, or when the cell is not one the engine exports as a
    // number.
    if (!m_explainCell || !ExportedCellNumber(m_pEngine->Grid(), nRow, nColumn))
        return nullptr;
    std::string strError;
    CMWaitCursor wait(Interaction());
    // The explanation is worked out under the wait cursor and a cancellable progress; a cancel
    // returns null with no message.
    CMProgressWork work(Interaction(), this);
    const std::optional<CellExplanation> explanation = m_explainCell(nRow, nColumn, strError);
    if (work.Cancelled())
        return nullptr;
    if (!explanation) {
        // An empty reason means the cell holds no number, so no message is shown.
        if (!strError.empty())
            Interaction().ShowMessage(strError, UserInteraction::Icon::Exclamation);
        return nullptr;
    }
    // The window is a child of this one, so it is destroyed with it, but the Qt::Window flag shows
    // it as its own top-level window.
    auto* pWindow = new CCellSourcesWindow(*explanation, this);
    pWindow->setWindowFlag(Qt::Window);
    pWindow->show();
    return pWindow;
}

void CTableFormWindow::OnXml()
{
    // Without XML records, or when the engine's own check refuses, the export stops before any
    // question is asked.
    if (!m_pEngine->HasXmlRecords() || !m_pEngine->CheckXmlExport())
        return;
    const std::optional<bool> bExisting = m_askExistingFile();
    if (!bExisting)
        return;
    UserInteraction& ui = Interaction();
    // An existing file is chosen with an Open dialog and a new one with Save As; bExisting is also
    // passed on to ExportCrfXml.
    const auto path = *bExisting ? ui.ChooseOpenFile("Open", kXmlFilter, "*.xml")
                                 : ui.ChooseSaveFile("Save As", kXmlFilter, "*.xml");
    if (!path)
        return;
    CrfXmlRecords records;
    records.Add(*m_pEngine);
    // The status note appears only when ExportCrfXml reports success.
    if (ExportCrfXml(*path, *bExisting, records, ui))
        ShowStatusNote(this, QStringLiteral("Table %1 written to the CRF XML file %2")
                                 .arg(QString::fromStdString(m_pEngine->TableId()), QString::fromStdString(*path)));
}

void CTableFormWindow::SetWorkbook(ExcelConnection* pExcel, CMDaoDatabase* pAuxDb, std::string strProgramDir)
{
    // Keeps the pointers without taking them over; OnExcel does nothing while either of them is
    // null.
    m_pExcel = pExcel;
    m_pAuxDb = pAuxDb;
    m_strProgramDir = std::move(strProgramDir);
}

void CTableFormWindow::OnExcel()
{
    if (m_pExcel == nullptr || m_pAuxDb == nullptr)
        return;
    UserInteraction& ui = Interaction();
    const std::string strTable = m_pEngine->TableId();
    // The workbook chosen by an earlier Excel press of the NFR form is written again only when
    // the user agrees; No chooses the workbook anew.
    if (!m_pExcel->WorkbookPath().empty() &&
        !ui.AskYesNo("Write table " + strTable + " into the workbook " + m_pExcel->WorkbookPath() +
                         " chosen before?\n\nNo chooses the workbook anew.",
                     theApplicationTitle, UserInteraction::Icon::Question))
        m_pExcel->ForgetWorkbookPath();
    // The fill runs under the wait cursor. When it needs a workbook, it asks the same
    // new-or-existing question, and a cancel gives it no workbook kind.
    bool bWritten = false;
    std::vector<UnmappedNfrValue> unmapped;
    {
        CMWaitCursor wait(ui);
        bWritten = FillNfrWorkbook(
            *m_pEngine, *m_pAuxDb, *m_pExcel, m_strProgramDir, ui,
            [this]() -> std::optional<WorkbookKind> {
                const std::optional<bool> bExisting = m_askExistingFile();
                if (!bExisting)
                    return std::nullopt;
                return *bExisting ? WorkbookKind::ExistingFile : WorkbookKind::NewFile;
            },
            &unmapped);
    }
    // A failed fill, or one that left no workbook path, ends here without any note.
    if (!bWritten || m_pExcel->WorkbookPath().empty())
        return;
    // An incomplete workbook was named in a message by the fill, with what it lacks.
    if (!unmapped.empty()) {
        ShowStatusNote(this, QString::fromStdString("Table " + strTable + " was written into the workbook " +
                                                    m_pExcel->WorkbookPath() + ", incomplete: " +
                                                    std::to_string(unmapped.size()) + " values reached no cell."));
        return;
    }
    // A complete fill gets both a status note and a message box, while an incomplete one gets only
    // the note.
    const std::string strNote = "Table " + strTable + " was written into the workbook " + m_pExcel->WorkbookPath() + ".";
    ShowStatusNote(this, QString::fromStdString(strNote));
    ui.ShowMessage(strNote, theApplicationTitle, UserInteraction::Icon::Information);
}
