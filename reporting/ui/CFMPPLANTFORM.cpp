/*
 * Implements the common window of the plant report forms. The constructor picks an interaction,
 * making its own QtInteraction tied to the progress bar when none is given, then lays out
 * Calculate, the report buttons, the Print/Preview group, Export PDF and Close. OnInitialUpdate
 * connects the buttons to OnCommand, which routes each id to OnCalculate, ExportPdf or
 * PrintReport. Calculate runs the subclass engine and then enables the buttons by HasResults.
 * PrintReport and ExportPdf both go through Produce, which reads the choices, shows a wait cursor
 * and calls the subclass RunReport with a CMPRINTOBJ bound to HandOverOutput.
 */
#include "CFMPPLANTFORM.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "CMPRINTOBJ.h"
#include "CMPrinterOutput.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "PdfExportOutput.h"
#include "PlantPass.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

// Layout in pixels: Calculate and the report buttons stack in one column at x 340, each
// kButtonStep below the one before.
constexpr int kLeftWidth = 310;
constexpr int kRightColumn = 340;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 26;
constexpr int kButtonStep = 34;

constexpr const char* kPdfFilter = "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||";

// Hands the report to the real output, ending the wait cursor first: the preview, the print
// dialog and the messages of the output are used with the normal cursor.
class HandOverOutput : public CMReportOutput {
public:
    // Holds references only, so the output and the optional cursor must outlive it; Produce
    // ensures this by declaring both before the wrapper.
    HandOverOutput(CMReportOutput& output, std::optional<CMWaitCursor>& wait) : m_output(output), m_wait(wait) {}

    bool AskPrintSettings(CMRData& data) override
    {
        // Resetting the optional destroys the CMWaitCursor, so the dialog appears with the normal
        // cursor; a second reset on the empty optional does nothing.
        m_wait.reset();
        return m_output.AskPrintSettings(data);
    }
    std::optional<std::pair<double, double>> PrintablePageSize(const CMRData& data) override
    {
        // Page size passes straight through and leaves the wait cursor running.
        return m_output.PrintablePageSize(data);
    }
    bool Output(CMRData& data, bool bPreview) override
    {
        m_wait.reset();
        return m_output.Output(data, bPreview);
    }

private:
    CMReportOutput& m_output;
    std::optional<CMWaitCursor>& m_wait;
};

}  // namespace

CFMPPLANTFORM::CFMPPLANTFORM(int nTemplateId, const QString& strCaption, std::vector<PlantReportButton> buttons,
                             int nOutputRowTop, UserInteraction* pUi)
    : CMForm(nTemplateId), m_buttons(std::move(buttons))
{
    // Default factory; being a public member, it can be replaced before any report runs.
    m_makePrinterOutput = [](UserInteraction& ui, QWidget* pParent) {
        return std::make_unique<CMPrinterOutput>(ui, pParent);
    };
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(ControlName(IDC_PROGRESS));
    m_pProgress->setTextVisible(false);
    m_pProgress->setValue(0);
    // With no interaction given, the form makes its own and routes its progress to m_pProgress,
    // which is why the bar must be created above this point.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        m_pOwnUi->SetProgressBar(m_pProgress);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    BuildControls(strCaption, nOutputRowTop);
}

CFMPPLANTFORM::~CFMPPLANTFORM() = default;

void CFMPPLANTFORM::BuildControls(const QString& strCaption, int nOutputRowTop)
{
    AddStatic(this, IDC_CAPTION, strCaption, QRect(kLeft, 8, kLeftWidth + 150, 22));

    // Calculate sits at y 40 and each report button kButtonStep lower, so LCP's three buttons land
    // at 74, 108 and 142, and y ends at the last one.
    int y = 40;
    AddButton(this, IDC_CALCULATE, QStringLiteral("&Calculate"), QRect(kRightColumn, y, kButtonWidth, kButtonHeight));
    for (const PlantReportButton& button : m_buttons) {
        y += kButtonStep;
        AddButton(this, button.m_nId, QString::fromUtf8(button.m_pszText),
                  QRect(kRightColumn, y, kButtonWidth, kButtonHeight));
    }

    // The output choice, with Export PDF beside it.
    const int nOutputTop = nOutputRowTop;
    m_pOutputGroup = new QButtonGroup(this);
    AddRadio(this, m_pOutputGroup, kPrint, 0, QStringLiteral("Print"), QRect(kLeft, nOutputTop + 3, 70, 20));
    AddRadio(this, m_pOutputGroup, kPreview, 1, QStringLiteral("Preview"), QRect(kLeft + 74, nOutputTop + 3, 90, 20));
    QPushButton* pExport =
        AddButton(this, kExportPdf, QStringLiteral("Export PDF"), QRect(kLeft + 180, nOutputTop, 120, kButtonHeight));
    pExport->setToolTip(QStringLiteral("Writes a report into a PDF file, with the pages the preview shows"));
    // With several reports, the button gets a menu and its click is not connected in
    // OnInitialUpdate, so each menu action exports its own report; with one report, a plain click
    // exports it.
    if (m_buttons.size() > 1) {
        // Several reports: the button offers each of them.
        auto* pMenu = new QMenu(pExport);
        for (const PlantReportButton& button : m_buttons) {
            QAction* pAction = pMenu->addAction(QString::fromUtf8(button.m_pszText));
            pAction->setObjectName(QStringLiteral("export_pdf_%1").arg(button.m_nId));
            const int nId = button.m_nId;
            connect(pAction, &QAction::triggered, this, [this, nId] { ExportPdf(nId); });
        }
        pExport->setMenu(pMenu);
    }

    // The bottom row goes 16 below whichever ends lower, the last report button or the output row:
    // for LCP, y is 142 and the row starts at 78, so nBottom is max(168, 104) + 16 = 184.
    const int nBottom = std::max(y + kButtonHeight, nOutputTop + kButtonHeight) + 16;
    m_pProgress->setGeometry(kLeft, nBottom + 5, kLeftWidth, 16);
    AddButton(this, IDC_CLOSE, QStringLiteral("Cl&ose"), QRect(kRightColumn, nBottom, kButtonWidth, kButtonHeight));
    // The size adds the button column width and a 10-pixel margin, giving 480 by 220 for LCP;
    // sizeHint returns it.
    m_templateSize = QSize(kRightColumn + kButtonWidth + 10, nBottom + kButtonHeight + 10);
    resize(m_templateSize);
}

void CFMPPLANTFORM::OnInitialUpdate()
{
    const QFont title = TitleFont();
    SetControlStyle(IDC_CAPTION, &title, 0xFF0000);
    CMForm::OnInitialUpdate();
    if (auto* pFrame = FrameWindowOf(this))
        pFrame->move(100, 100);
    setWindowTitle(FrameTitle());
    CMForm::InitForm();
    EnableReports();
    // button() returns null unless Engine().m_nOutputChoice is 0 (Print) or 1 (Preview), the group
    // ids given in BuildControls.
    m_pOutputGroup->button(Engine().m_nOutputChoice)->setChecked(true);
    std::vector<int> commands = {IDC_CALCULATE};
    for (const PlantReportButton& button : m_buttons)
        commands.push_back(button.m_nId);
    // Export PDF becomes a plain command only for a single report; with several, its menu actions
    // were already connected in BuildControls.
    if (m_buttons.size() == 1)
        commands.push_back(kExportPdf);
    for (int nId : commands)
        if (auto* pButton = qobject_cast<QPushButton*>(FindControl(this, nId)))
            connect(pButton, &QPushButton::clicked, this, [this, nId] { OnCommand(nId); });
    LoadLists();
}

void CFMPPLANTFORM::EnableReports()
{
    const bool bResults = Engine().HasResults();
    for (const PlantReportButton& button : m_buttons) {
        // Buttons without m_bNeedsCalculation stay enabled, while the others and their Export PDF
        // menu entries follow HasResults.
        const bool bEnabled = !button.m_bNeedsCalculation || bResults;
        if (QWidget* pButton = FindControl(this, button.m_nId))
            pButton->setEnabled(bEnabled);
        if (auto* pAction = findChild<QAction*>(QStringLiteral("export_pdf_%1").arg(button.m_nId)))
            pAction->setEnabled(bEnabled);
    }
    // A single report: Export PDF follows its button.
    if (m_buttons.size() == 1)
        if (QWidget* pExport = FindControl(this, kExportPdf))
            pExport->setEnabled(!m_buttons[0].m_bNeedsCalculation || bResults);
}

void CFMPPLANTFORM::ReadChoices()
{
    // Group id 0 is Print; any other state, including no checked radio (-1), becomes 1, Preview.
    Engine().m_nOutputChoice = m_pOutputGroup->checkedId() == 0 ? 0 : 1;
}

void CFMPPLANTFORM::OnCommand(int nId)
{
    if (nId == IDC_CALCULATE) {
        OnCalculate();
        return;
    }
    // Export PDF reaches OnCommand only in the single-report case, where it exports that one
    // report.
    if (nId == kExportPdf && m_buttons.size() == 1) {
        ExportPdf(m_buttons[0].m_nId);
        return;
    }
    for (const PlantReportButton& button : m_buttons) {
        if (button.m_nId == nId) {
            PrintReport(nId);
            return;
        }
    }
    // Any other id falls through to CMForm::OnCommand.
    CMForm::OnCommand(nId);
}

void CFMPPLANTFORM::OnCalculate()
{
    // The choices are read first, so the engine calculates with the current selection.
    ReadChoices();
    // The engine shows the wait cursor and moves the progress bar while its pass runs.
    {
        // The block scope ends the CMProgressWork before the bar is cleared and the buttons are
        // enabled again.
        CMProgressWork work(Interaction(), this);
        Engine().Calculate();
    }
    m_pProgress->setValue(0);
    EnableReports();
}

bool CFMPPLANTFORM::Produce(int nButtonId, CMReportOutput& output)
{
    // Each run, whether print or PDF, reads the choices again, so the engine sees the selection
    // current at that moment without a new Calculate.
    ReadChoices();
    UserInteraction& ui = Interaction();
    // The cursor lives in an optional so that HandOverOutput can end it early; if it doesn't, the
    // cursor ends when Produce returns.
    std::optional<CMWaitCursor> wait(std::in_place, ui);
    HandOverOutput handOver(output, wait);
    // CMPRINTOBJ gets the wrapper rather than the real output, so the cursor ends before any
    // dialog or preview shows.
    CMPRINTOBJ print(ui, &handOver);
    return RunReport(nButtonId, print);
}

bool CFMPPLANTFORM::PrintReport(int nButtonId)
{
    // A new printer output is made for each run and destroyed when PrintReport returns.
    const std::unique_ptr<CMPrinterOutput> pPrinter = m_makePrinterOutput(Interaction(), this);
    return Produce(nButtonId, *pPrinter);
}

bool CFMPPLANTFORM::ExportPdf(int nButtonId)
{
    UserInteraction& ui = Interaction();
    const std::optional<std::string> path = ui.ChooseSaveFile("Export PDF", kPdfFilter, "pdf");
    // A cancelled file dialog gives no path and ends the export with false, showing no message.
    if (!path)
        return false;
    // The pages are laid out for the printer, as in the preview.
    const std::unique_ptr<CMPrinterOutput> pPrinter = m_makePrinterOutput(ui, this);
    // The PDF output wraps the printer output, which must outlive it; both are locals, destroyed
    // in reverse order.
    PdfExportOutput output(*path, *pPrinter, ui);
    if (!Produce(nButtonId, output))
        return false;
    // LastPdfPath changes only after a successful export and takes the path the output reports.
    m_strLastPdf = output.WrittenPath();
    ui.ShowMessage(std::to_string(output.PagesWritten()) + " page(s) written to the PDF file " + m_strLastPdf + ".",
                   theApplicationTitle, UserInteraction::Icon::Information);
    return true;
}

QRadioButton* CFMPPLANTFORM::AddRadio(QWidget* pForm, QButtonGroup* pGroup, int nId, int nChoice, const QString& strText,
                                      const QRect& rect)
{
    auto* pRadio = new QRadioButton(strText, pForm);
    pRadio->setObjectName(ControlName(nId));
    pRadio->setGeometry(rect);
    // nChoice becomes the radio's id in the group, which checkedId() returns and button() looks
    // up; nId only names the object through ControlName.
    pGroup->addButton(pRadio, nChoice);
    return pRadio;
}
