/*
 * Lays out and runs the calculation forms: CFMPCALCFORM places the caption, grid, Calculate,
 * progress bar and Close, owns the CalculationEngine and routes commands, while the CFMPCALCN,
 * CFMPCALC1, CFMPCALCF and CFMPCALCX subclasses add their own buttons. Construction places the
 * controls; OnInitialUpdate then creates the grid, disables the table buttons, connects clicks to
 * OnCommand and has the engine load its lists and fill the grid columns. Calculate runs the engine
 * and enables the table buttons on success; a table button asks the CalcFormHost to open its table
 * id. Closing is refused while a dependent table form is open.
 */
#include "CalcForms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "CalcTables.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

// The progress bar sits 4 px under the 400-px grid (y 444) and the window is 800 by 470.
constexpr int kGridWidth = 640;
constexpr int kGridHeight = 400;
constexpr int kRightColumn = 660;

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

    // Without a caller's UI the form owns a QtInteraction driving its own bar; m_pOwnUi is
    // declared before m_pEngine, so it is destroyed after the engine.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        m_pOwnUi->SetProgressBar(m_pProgress);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    // The engine is created last, once pUi is non-null either way.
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
    // Table buttons start disabled; Calculate is added to the wired ids because it is not a table
    // button.
    SetTableButtonsEnabled(false);
    std::vector<int> commands = TableButtonIds();
    commands.push_back(IDC_CALCULATE);
    for (int nId : commands)
        if (auto* pButton = qobject_cast<QPushButton*>(FindControl(this, nId)))
            connect(pButton, &QPushButton::clicked, this, [this, nId] { OnCommand(nId); });
    // Reference lists load first, then the grid columns, then the filled model is attached.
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
    // Subclasses decide what counts as a table button; an empty id hands the command to CMForm.
    const std::string strTableId = TableIdOfButton(nId);
    if (!strTableId.empty()) {
        // Without a host the click is swallowed here rather than passed on.
        if (m_pHost != nullptr)
            m_pHost->OpenTableForm(*this, strTableId);
        return;
    }
    CMForm::OnCommand(nId);
}

void CFMPCALCFORM::OnCalculate()
{
    // Progress is reset and the grid repainted whether or not Calculate succeeded; a failure
    // leaves the buttons as they were.
    if (m_pEngine->Calculate())
        SetTableButtonsEnabled(true);
    m_pProgress->setValue(0);
    m_Grid.update();
}

void CFMPCALCFORM::AddTableButtons(const std::vector<CalcTableButton>& buttons)
{
    // Only the pointer is kept, so the vector must outlive the form; y steps 34 px from 80, e.g.
    // 80, 114, 148, 182 for CFMPCALC1's four.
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
    // Before AddTableButtons the pointer is null and every id maps to an empty string.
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
        // The first open form in DependentTableIds order is activated and closing stops there;
        // later ids are not checked.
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

CFMPCALCN::CFMPCALCN(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Crf, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    BuildControls();
}

void CFMPCALCN::BuildControls()
{
    auto* pGroup = new QGroupBox(QStringLiteral("Sector-by-sector"), this);
    // 6 * 52 + 24 = 336 px covers six 52-px button slots; lower() puts the box beneath the buttons
    // and lists.
    pGroup->setGeometry(kRightColumn - 4, 72, 138, 6 * 52 + 24);
    pGroup->lower();
    int y = 92;
    for (const SectorButton& button : SectorButtons()) {
        AddButton(this, button.m_nButton, QString::fromUtf8(button.m_pszCaption), QRect(kRightColumn, y, 130, 24));
        // m_nList 0 marks a sector button without a list; otherwise a combo of its entries goes 25
        // px under the button, first entry selected.
        if (button.m_nList != 0) {
            auto* pList = new QComboBox(this);
            pList->setObjectName(ControlName(button.m_nList));
            for (const char* pszEntry : button.m_entries)
                pList->addItem(QString::fromUtf8(pszEntry));
            pList->setCurrentIndex(0);
            pList->setGeometry(kRightColumn, y + 25, 130, 22);
        }
        y += 52;
    }
    // After the loop y is already past the last slot, so All Sectors sits 8 px below it.
    AddButton(this, kAllSectors, QStringLiteral("All Sectors"), QRect(kRightColumn, y + 8, 130, 26));
    AddStatic(this, 1069, QStringLiteral("UNFCCC"), QRect(kRightColumn, 10, 130, 20));
}

std::vector<int> CFMPCALCN::TableButtonIds() const
{
    std::vector<int> ids;
    for (const SectorButton& button : SectorButtons())
        ids.push_back(button.m_nButton);
    // kAllSectors is appended so SetTableButtonsEnabled and the click wiring cover it too.
    ids.push_back(kAllSectors);
    return ids;
}

std::string CFMPCALCN::TableIdOfButton(int nId) const
{
    // All Sectors maps to the fixed id All without reading any list.
    if (nId == kAllSectors)
        return "All";
    for (const SectorButton& button : SectorButtons()) {
        if (button.m_nButton != nId)
            continue;
        std::string strEntry;
        // A missing combo leaves the entry empty for SectorTableId.
        if (auto* pList = qobject_cast<QComboBox*>(FindControl(this, button.m_nList)))
            strEntry = pList->currentText().toStdString();
        return SectorTableId(nId, strEntry);
    }
    return {};
}

std::vector<std::string> CFMPCALCN::DependentTableIds() const
{
    // The four sector tables first, as the user is told about them; then every other table a
    // sector button opens, since each of them reads this form's results as well.
    std::vector<std::string> ids = {"1s", "2s", "3s", "4s"};
    // All is included so an open All Sectors form also blocks closing.
    for (const char* pszId : {"1sM", "2IIs1", "2IICE", "3A-D", "5s", "6s", "All"})
        ids.emplace_back(pszId);
    return ids;
}

CFMPCALC1::CFMPCALC1(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Nfr, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    AddTableButtons(Buttons());
}

const std::vector<CalcTableButton>& CFMPCALC1::Buttons()
{
    // Static because the base stores its address; ids 1083-1086 become buttons at y 80 to 182.
    static const std::vector<CalcTableButton> buttons = {
        {1083, "NFR Table IV 1A,2E", "1A"},
        {1084, "NFR Table IV 1B", "1B"},
        {1085, "NFR Energy 2B", "2B"},
        {1086, "NFR Transport 2D", "2D"},
    };
    return buttons;
}

CFMPCALCF::CFMPCALCF(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Fuel, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    AddTableButtons(Buttons());
    AddStatic(this, 1069, QStringLiteral("UNFCCC"), QRect(kRightColumn, 10, 130, 20));
}

const std::vector<CalcTableButton>& CFMPCALCF::Buttons()
{
    // Static for the same reason; the two buttons land at y 80 and 114.
    static const std::vector<CalcTableButton> buttons = {
        {1048, "Table1Aa", "1Aa"},
        {1049, "Table1C", "1C"},
    };
    return buttons;
}

CFMPCALCX::CFMPCALCX(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Xml, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    // The base constructor has made Calculate already, so only its text changes.
    if (auto* pCalculate = qobject_cast<QPushButton*>(FindControl(this, IDC_CALCULATE)))
        pCalculate->setText(QStringLiteral("&Calculate and Save"));
    AddButton(this, kTargetButton, QStringLiteral("Target XML File"), QRect(kRightColumn, 80, 130, 26));
    auto* pTarget = new QLineEdit(this);
    pTarget->setObjectName(ControlName(kTargetEdit));
    pTarget->setReadOnly(true);
    pTarget->setGeometry(kRightColumn, 112, 130, 22);
}

void CFMPCALCX::OnInitialUpdate()
{
    CFMPCALCFORM::OnInitialUpdate();
    // The base connects only table buttons and Calculate; the target button is connected after it.
    ConnectCommands({kTargetButton});
}

void CFMPCALCX::OnCommand(int nId)
{
    if (nId == IDC_CALCULATE) {
        // Calculate and Save: the user is told where the file went.
        CFMPCALCFORM::OnCommand(nId);
        // Tested after the base handler has run the calculation; the note goes to the status area
        // and a message box.
        if (Engine().XmlWritten()) {
            const std::string strNote = "The inventory XML file " + Engine().m_strXmlPath + " was written.";
            ShowStatusNote(this, QString::fromStdString(strNote));
            Interaction().ShowMessage(strNote, theApplicationTitle, UserInteraction::Icon::Information);
        }
        return;
    }
    if (nId != kTargetButton) {
        CFMPCALCFORM::OnCommand(nId);
        return;
    }
    // The read-only field changes only when a target was chosen; the tooltip holds the full path.
    if (Engine().ChooseTargetXmlFile())
        if (auto* pTarget = qobject_cast<QLineEdit*>(FindControl(this, kTargetEdit)))
        {
            pTarget->setText(QString::fromStdString(Engine().m_strXmlPath));
            pTarget->setToolTip(pTarget->text());
        }
}
