/*
 * Base window of the calculation forms. The constructor lays out the caption, grid area,
 * Calculate, progress bar and Close, then creates a CalculationEngine tied to the chosen
 * UserInteraction. OnInitialUpdate creates the grid, disables the table buttons, connects their
 * clicks and Calculate's to OnCommand, and has the engine load its lists and fill the grid.
 * OnCommand runs the calculation or asks the host to open a table form, and CanCloseForm refuses
 * while a dependent table form is open.
 */
#include "CFMPCALCFORM.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

// The grid size also places the progress bar at y 444 and makes the window 800 by 470.
constexpr int kGridWidth = 640;
constexpr int kGridHeight = 400;

}  // namespace

CFMPCALCFORM::CFMPCALCFORM(CalcVariant variant, int nTemplateId, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                           std::string strProgramDir, UserInteraction* pUi, CalcFormHost* pHost)
    : CMForm(nTemplateId), m_pHost(pHost)
{
    AddStatic(this, IDC_CAPTION, QString(), QRect(10, 8, 420, 22));
    AddPlaceholder(this, IDC_GRID_PLACEHOLDER, QRect(10, 36, kGridWidth, kGridHeight));
    AddButton(this, IDC_CALCULATE, QStringLiteral("&Calculate"), QRect(kRightColumn, 36, 130, 26));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(ControlName(IDC_PROGRESS));
    m_pProgress->setGeometry(10, 44 + kGridHeight, kGridWidth, 16);
    m_pProgress->setTextVisible(false);
    m_pProgress->setValue(0);
    AddButton(this, IDC_CLOSE, QStringLiteral("Cl&ose"), QRect(kRightColumn, 38 + kGridHeight, 130, 26));
    m_templateSize = QSize(kRightColumn + 140, 70 + kGridHeight);
    resize(m_templateSize);

    // Without a caller's UI the form owns a QtInteraction bound to its own progress bar; m_pOwnUi
    // is declared before m_pEngine, so it is destroyed after the engine that uses it.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        m_pOwnUi->SetProgressBar(m_pProgress);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    m_pEngine = std::make_unique<CalculationEngine>(variant, inventoryDb, auxDb, std::move(strProgramDir), *pUi);
}

CFMPCALCFORM::~CFMPCALCFORM() = default;

void CFMPCALCFORM::OnInitialUpdate()
{
    const QFont title = TitleFont();
    SetControlStyle(IDC_CAPTION, &title, 0xFF0000);
    CMForm::OnInitialUpdate();
    if (auto* pCaption = qobject_cast<QLabel*>(FindControl(this, IDC_CAPTION)))
        pCaption->setText(CaptionText());
    setWindowTitle(FrameTitle());
    m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));
    SetTableButtonsEnabled(false);
    std::vector<int> commands = TableButtonIds();
    commands.push_back(IDC_CALCULATE);
    for (int nId : commands)
        if (auto* pButton = qobject_cast<QPushButton*>(FindControl(this, nId)))
            connect(pButton, &QPushButton::clicked, this, [this, nId] { OnCommand(nId); });
    // Lists load before the columns are built, and the grid is attached after its columns exist.
    m_pEngine->LoadReferenceLists();
    m_pEngine->BuildGridColumns(m_Grid.Model());
    m_pEngine->AttachGrid(&m_Grid.Model());
    m_Grid.update();
}

void CFMPCALCFORM::SetTableButtonsEnabled(bool bEnabled)
{
    for (int nId : TableButtonIds())
        if (QWidget* pButton = FindControl(this, nId))
            pButton->setEnabled(bEnabled);
}

void CFMPCALCFORM::OnCommand(int nId)
{
    if (nId == IDC_CALCULATE) {
        OnCalculate();
        return;
    }
    const std::string strTableId = TableIdOfButton(nId);
    if (!strTableId.empty()) {
        // Without a host a table button does nothing; it does not fall through to CMForm.
        if (m_pHost != nullptr)
            m_pHost->OpenTableForm(*this, strTableId);
        return;
    }
    CMForm::OnCommand(nId);
}

void CFMPCALCFORM::OnCalculate()
{
    // A cancelled calculation fails: the grid and the table forms keep the previous results.
    {
        // The progress work object is scoped to the engine call, so it ends before the bar is
        // reset and the grid redrawn.
        CMProgressWork work(Interaction(), this);
        if (m_pEngine->Calculate())
            SetTableButtonsEnabled(true);
    }
    m_pProgress->setValue(0);
    m_Grid.update();
}

void CFMPCALCFORM::AddTableButtons(const std::vector<CalcTableButton>& buttons)
{
    // Only the address is kept; the callers shown pass function-local statics. With four buttons y
    // runs 80, 114, 148, 182.
    m_pButtons = &buttons;
    int y = 80;
    for (const CalcTableButton& button : buttons) {
        AddButton(this, button.m_nId, QString::fromUtf8(button.m_pszText), QRect(kRightColumn, y, 130, 26));
        y += 34;
    }
}

std::vector<int> CFMPCALCFORM::TableButtonIds() const
{
    std::vector<int> ids;
    if (m_pButtons != nullptr)
        for (const CalcTableButton& button : *m_pButtons)
            ids.push_back(button.m_nId);
    return ids;
}

std::string CFMPCALCFORM::TableIdOfButton(int nId) const
{
    // Null when AddTableButtons was never called, giving an empty id; the first matching id wins.
    if (m_pButtons != nullptr)
        for (const CalcTableButton& button : *m_pButtons)
            if (button.m_nId == nId)
                return button.m_pszTableId;
    return {};
}

std::vector<std::string> CFMPCALCFORM::DependentTableIds() const
{
    std::vector<std::string> ids;
    if (m_pButtons != nullptr)
        for (const CalcTableButton& button : *m_pButtons)
            ids.emplace_back(button.m_pszTableId);
    return ids;
}

bool CFMPCALCFORM::CanCloseForm()
{
    // A table form reads this form's lists and results in place: it closes first.
    if (m_pHost != nullptr) {
        // Checked in DependentTableIds order; the first open form is brought forward and the
        // message is shown once.
        for (const std::string& strTableId : DependentTableIds()) {
            if (m_pHost->IsTableFormOpen(*this, strTableId)) {
                Interaction().ShowMessage("Close Detail!", UserInteraction::Icon::Exclamation);
                m_pHost->ActivateTableForm(*this, strTableId);
                return false;
            }
        }
    }
    return CMForm::CanCloseForm();
}
