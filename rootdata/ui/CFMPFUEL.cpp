/*
 * A form for the fuel types and their energy-balance statistics. The constructor places its
 * controls at fixed positions, and OnInitialUpdate binds a grid view to the EnergyBalance engine's
 * grid model. Button and radio commands arrive in OnCommand, which calls the engine and then
 * refreshes enabled and checked states through ShowControls from the engine's ControlStates. The
 * engine owns the data, the mode and the year list; the form copies that list into the combo box
 * and passes the new-year text between the field and the engine's m_strNewYear. The view must drop
 * the engine's model before the engine is destroyed.
 */
#include "CFMPFUEL.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include "CMEdit.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

constexpr int kGridWidth = 600;
constexpr int kGridHeight = 400;
constexpr int kGridTop = 150;

QGroupBox* AddGroup(QWidget* pForm, int nId, const QString& strText, const QRect& rect)
{
    auto* pGroup = new QGroupBox(strText, pForm);
    pGroup->setObjectName(ControlName(nId));
    pGroup->setGeometry(rect);
    return pGroup;
}

QRadioButton* AddRadio(QWidget* pForm, int nId, const QString& strText, const QRect& rect)
{
    auto* pRadio = new QRadioButton(strText, pForm);
    pRadio->setObjectName(ControlName(nId));
    pRadio->setGeometry(rect);
    return pRadio;
}

}  // namespace

CFMPFUEL::CFMPFUEL(CMDaoDatabase& auxDb, std::string strInventoryYear, bool bViewOnly, UserInteraction* pUi)
    : CMForm(kTemplateId), m_strInventoryYear(std::move(strInventoryYear))
{
    // With no interaction passed in, the form makes its own Qt one and keeps it in m_pOwnUi. The
    // engine holds it by reference, so it must live as long as the engine.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    m_pEngine = std::make_unique<EnergyBalance>(auxDb, *pUi);
    m_pEngine->SetViewOnly(bViewOnly);

    AddStatic(this, IDC_CAPTION, QStringLiteral("Energy Balance - Fuel Types and Their Statistics"),
              QRect(10, 8, kGridWidth, 22));
    AddRadio(this, kExistingRadio, QStringLiteral("Exist Year"), QRect(16, 40, 120, 22));
    AddRadio(this, kNewRadio, QStringLiteral("New Year"), QRect(316, 40, 120, 22));
    AddGroup(this, kExistingGroup, QStringLiteral("Exist.Year"), QRect(10, 66, 290, 72));
    m_pYearList = new QComboBox(this);
    m_pYearList->setObjectName(ControlName(kYearList));
    m_pYearList->setGeometry(22, 94, 120, 24);
    AddButton(this, kApplyButton, QStringLiteral("&Apply"), QRect(180, 93, 100, 26));
    AddGroup(this, kNewGroup, QStringLiteral("New Year"), QRect(310, 66, 300, 72));
    m_pYearField = new CMEdit(this);
    m_pYearField->setObjectName(ControlName(kYearField));
    m_pYearField->setGeometry(322, 94, 80, 24);
    AddButton(this, kPrepareButton, QStringLiteral("&Prepare"), QRect(490, 93, 100, 26));
    AddPlaceholder(this, IDC_GRID_PLACEHOLDER, QRect(10, kGridTop, kGridWidth, kGridHeight));
    // The bottom button row sits 12 pixels below the grid: y = 150 + 400 + 12 = 562. That makes
    // the template 620 wide and 600 high (562 + 38).
    const int y = kGridTop + kGridHeight + 12;
    AddButton(this, kEditButton, QStringLiteral("&Edit"), QRect(10, y, 100, 26));
    AddButton(this, kSaveButton, QStringLiteral("&Save"), QRect(120, y, 100, 26));
    AddButton(this, kCancelButton, QStringLiteral("&Cancel"), QRect(230, y, 100, 26));
    AddButton(this, IDC_CLOSE, QStringLiteral("Cl&ose"), QRect(kGridWidth - 90, y, 100, 26));
    m_templateSize = QSize(kGridWidth + 20, y + 38);
    resize(m_templateSize);
}

CFMPFUEL::~CFMPFUEL()
{
    // The grid shows the engine's model: let it return to its own before the engine goes.
    m_Grid.SetModel(nullptr);
}

void CFMPFUEL::OnInitialUpdate()
{
    const QFont title = TitleFont();
    SetControlStyle(IDC_CAPTION, &title, 0xFF0000);
    CMForm::OnInitialUpdate();
    if (auto* pFrame = FrameWindowOf(this))
        pFrame->move(10, 10);
    setWindowTitle(QStringLiteral("Energy Balance - Fuels"));
    // The view is created over the placeholder and bound to the engine's model first; SetupColumns
    // and Init then fill that model.
    m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));
    m_Grid.SetModel(&m_pEngine->Grid());
    m_Grid.SetGridFont(QFont(QStringLiteral("Arial"), 9));
    m_pEngine->SetupColumns();
    // The new year is checked when it is prepared: the field itself can always be left.
    m_pYearField->SetInteraction(&Interaction());

    ConnectCommands({kExistingRadio, kNewRadio, kApplyButton, kPrepareButton, kEditButton, kSaveButton, kCancelButton});
    // The combo index is passed straight to the engine. This works because FillYearListControl
    // adds the years in the engine's Years() order.
    connect(m_pYearList, &QComboBox::currentIndexChanged, this, [this](int nIndex) { m_pEngine->SelectYear(nIndex); });

    m_pEngine->Init(m_strInventoryYear);
    FillYearListControl();
    m_pYearField->setText(QString::fromStdString(m_pEngine->m_strNewYear));
    ShowControls();
    m_Grid.Redraw();
}

void CFMPFUEL::FillYearListControl()
{
    // Signals are blocked while refilling, so clear() and setCurrentIndex do not call SelectYear
    // with passing indices such as -1.
    const QSignalBlocker block(m_pYearList);
    m_pYearList->clear();
    for (const std::string& strYear : m_pEngine->Years())
        m_pYearList->addItem(QString::fromStdString(strYear));
    m_pYearList->setCurrentIndex(m_pEngine->SelectedYear());
}

void CFMPFUEL::ShowControls()
{
    // A table of control ids and flags from the engine; any id whose control is not found is
    // skipped.
    const EnergyBalance::ControlStates states = m_pEngine->Controls();
    const struct {
        int m_nId;
        bool m_bEnabled;
    } controls[] = {
        {IDC_CLOSE, states.m_bClose},
        {kEditButton, states.m_bEdit},
        {kSaveButton, states.m_bSave},
        {kCancelButton, states.m_bCancel},
        {kExistingRadio, states.m_bExistingRadio},
        {kNewRadio, states.m_bNewRadio},
        {kExistingGroup, states.m_bExistingGroup},
        {kYearList, states.m_bYearList},
        {kApplyButton, states.m_bApply},
        {kNewGroup, states.m_bNewGroup},
        {kYearField, states.m_bYearField},
        {kPrepareButton, states.m_bPrepare},
    };
    for (const auto& control : controls)
        if (QWidget* pControl = FindControl(this, control.m_nId))
            pControl->setEnabled(control.m_bEnabled);
    // Integer, at most 4 digits, no minus sign; read-only unless a new year can be typed.
    m_pYearField->SetFormat(MEditFormat::kInteger, states.m_bYearField ? 0 : 1, 4, 0, 0);
    // Exactly one radio is checked: the existing-year one in ExistingYear mode, and the new-year
    // one in any other mode.
    const bool bExisting = m_pEngine->CurrentMode() == EnergyBalance::Mode::ExistingYear;
    for (auto [nId, bChecked] : {std::pair{kExistingRadio, bExisting}, std::pair{kNewRadio, !bExisting}})
        if (auto* pRadio = qobject_cast<QRadioButton*>(FindControl(this, nId)))
            pRadio->setChecked(bChecked);
    m_Grid.update();
}

void CFMPFUEL::OnCommand(int nId)
{
    switch (nId) {
    case kExistingRadio:
        m_pEngine->SetMode(EnergyBalance::Mode::ExistingYear);
        // The field is emptied once it is disabled: leaving it would show "0" again.
        ShowControls();
        m_pYearField->setText(QString::fromStdString(m_pEngine->m_strNewYear));
        break;
    case kNewRadio:
        m_pEngine->SetMode(EnergyBalance::Mode::NewYear);
        ShowControls();
        break;
    case kApplyButton:
        // Apply changes only the grid's contents, so only the view is repainted.
        m_pEngine->Apply();
        m_Grid.update();
        break;
    case kPrepareButton:
        // The typed year goes to the engine before Prepare. Only on success are the year list, the
        // controls and the field's text refreshed from the engine.
        m_pEngine->m_strNewYear = m_pYearField->text().toStdString();
        if (m_pEngine->Prepare()) {
            FillYearListControl();
            ShowControls();
            m_pYearField->setText(QString::fromStdString(m_pEngine->m_strNewYear));
        }
        break;
    case kEditButton:
        SetEditMode(true);
        break;
    case kSaveButton:
        SaveChanges();
        break;
    case kCancelButton:
        m_pEngine->Cancel();
        ShowControls();
        break;
    default:
        CMForm::OnCommand(nId);
        break;
    }
}

bool CFMPFUEL::LoadData()
{
    const bool bOk = m_pEngine->LoadData();
    m_Grid.update();
    return bOk;
}

bool CFMPFUEL::SaveData()
{
    return m_pEngine->SaveData();
}

std::string CFMPFUEL::UnsavedTable()
{
    // Nothing counts as unsaved outside edit mode. In edit mode, a change counts whether the
    // engine holds it or the grid still has an edit not yet stored. The returned table name is
    // empty when there is none.
    if (!m_pEngine->IsEditMode() || (!m_pEngine->HasChanges() && !m_Grid.HasUnstoredEdit()))
        return {};
    return "EB_f_statistic";
}

bool CFMPFUEL::SaveChanges()
{
    // Outside edit mode there is nothing to write, which counts as success.
    if (!m_pEngine->IsEditMode())
        return true;
    // The open cell edit is committed first; if the grid cannot finish it, the save does not run.
    if (!m_Grid.FinishEdit(true))
        return false;
    const bool bSaved = m_pEngine->Save();
    // The controls are refreshed whatever the result of the save.
    ShowControls();
    return bSaved;
}

bool CFMPFUEL::SetEditMode(bool bOn)
{
    m_pEngine->SetEditMode(bOn);
    ShowControls();
    // Always true; the engine's mode change itself reports nothing.
    return true;
}

bool CFMPFUEL::OnGridVetoCell(CMGridModel&, int, int nColumn, const std::string& strText)
{
    // Only the statistic column is checked; false accepts the text.
    if (nColumn != EnergyBalance::kStatisticColumn)
        return false;
    std::string strFormatted;
    // True vetoes the input because the engine refused the statistic.
    if (!m_pEngine->CheckStatistic(strText, strFormatted))
        return true;
    // On acceptance, the engine's formatted form replaces the text in the open cell editor.
    if (m_Grid.IsEditing())
        m_Grid.Editor().setText(QString::fromStdString(strFormatted));
    return false;
}
