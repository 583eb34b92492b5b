/*
 * Implements the pre-submission checks window: a row with the previous inventory, the threshold
 * and the command buttons, above a tab widget showing the last report. ChoosePrevious opens and
 * validates an optional earlier inventory, and RunChecks runs SubmissionChecks on the current and,
 * if set, the previous inventory and stores the result in m_report. ShowReport rebuilds every tab
 * from m_report, and SaveHtml writes that report as HTML. Save HTML stays disabled until a run
 * finishes without being cancelled, and m_bHasReport guards SaveHtml as well.
 */
#include "ChecksWindow.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "FormTemplates.h"
#include "FormUi.h"
#include "InventoryStrings.h"
#include "OutputFile.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

QString Text(const std::string& strText)
{
    return QString::fromStdString(strText);
}

// A table item that sorts numbers by value and other texts alphabetically.
class CheckItem : public QTableWidgetItem {
public:
    // A cell counts as a number when strtod consumes at least one character and stops at the end
    // or at a space, so "12.5 kt" is numeric with value 12.5, while "12abc" and "" are text.
    explicit CheckItem(const std::string& strText) : QTableWidgetItem(Text(strText))
    {
        char* pEnd = nullptr;
        m_dNumber = std::strtod(strText.c_str(), &pEnd);
        m_bNumber = !strText.empty() && pEnd != strText.c_str() && (*pEnd == '\0' || *pEnd == ' ');
        if (m_bNumber)
            setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFlags(flags() & ~Qt::ItemIsEditable);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        // Numeric order applies only when both items are numeric CheckItems; any other pair, such
        // as "9" against "abc", falls back to Qt's text comparison.
        const auto* pOther = dynamic_cast<const CheckItem*>(&other);
        if (pOther != nullptr && m_bNumber && pOther->m_bNumber)
            return m_dNumber < pOther->m_dNumber;
        return QTableWidgetItem::operator<(other);
    }

private:
    double m_dNumber = 0.0;
    bool m_bNumber = false;
};

QTableWidget* MakeTable(const CheckTable& table, QWidget* pParent)
{
    auto* pTable = new QTableWidget(static_cast<int>(table.m_rows.size()), static_cast<int>(table.m_columns.size()), pParent);
    QStringList headers;
    for (const auto& strColumn : table.m_columns)
        headers << Text(strColumn);
    pTable->setHorizontalHeaderLabels(headers);
    for (size_t i = 0; i < table.m_rows.size(); ++i)
        for (size_t j = 0; j < table.m_rows[i].size() && j < table.m_columns.size(); ++j) {
            auto* pItem = new CheckItem(table.m_rows[i][j]);
            // m_flagged is indexed by row and must have an entry for each row in m_rows.
            if (table.m_flagged[i])
                pItem->setBackground(QColor(0xfd, 0xe2, 0xe1));
            pTable->setItem(static_cast<int>(i), static_cast<int>(j), pItem);
        }
    // Rows stay in the report's order until a column title is clicked.
    pTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting is enabled after the indicator is cleared, so turning it on does not reorder the
    // rows by column 0.
    pTable->setSortingEnabled(true);
    pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pTable->verticalHeader()->hide();
    // The height is 60 plus 24 per row, capped at 400, so 5 rows give 180.
    pTable->setMinimumHeight(std::min(400, 60 + 24 * static_cast<int>(table.m_rows.size())));
    return pTable;
}

}  // namespace

CChecksWindow::CChecksWindow(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir,
                             std::string strInventoryPath, std::string strYear, UserInteraction* pUi)
    : CMForm(kTemplateId),
      m_inventoryDb(inventoryDb),
      m_auxDb(auxDb),
      m_strProgramDir(std::move(strProgramDir)),
      m_strInventoryPath(std::move(strInventoryPath)),
      m_strYear(std::move(strYear))
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pCaption = new QLabel(QStringLiteral("Checks before submission"), this);
    pCaption->setObjectName(ControlName(IDC_CAPTION));
    pLayout->addWidget(pCaption);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(new QLabel(QStringLiteral("Previous inventory:"), this));
    m_pPrevious = new QLineEdit(this);
    m_pPrevious->setObjectName(ControlName(kPreviousEdit));
    m_pPrevious->setReadOnly(true);
    m_pPrevious->setPlaceholderText(QStringLiteral("(none: no comparison)"));
    pRow->addWidget(m_pPrevious, 1);
    auto addButton = [&](int nId, const QString& strText) {
        auto* pButton = new QPushButton(strText, this);
        pButton->setObjectName(ControlName(nId));
        pRow->addWidget(pButton);
    };
    addButton(kPreviousButton, QStringLiteral("&Previous..."));
    addButton(kClearPreviousButton, QStringLiteral("No &previous"));
    pRow->addWidget(new QLabel(QStringLiteral("Threshold %:"), this));
    m_pThreshold = new QDoubleSpinBox(this);
    m_pThreshold->setObjectName(ControlName(kThresholdEdit));
    // The threshold is in percent, from 0.1 to 10000 and starting at 20, and RunChecks passes it
    // to Run unchanged.
    m_pThreshold->setRange(0.1, 10000.0);
    m_pThreshold->setValue(20.0);
    pRow->addWidget(m_pThreshold);
    addButton(kRunButton, QStringLiteral("&Run checks"));
    addButton(kSaveHtmlButton, QStringLiteral("&Save HTML report..."));
    addButton(IDC_CLOSE, QStringLiteral("Cl&ose"));
    pLayout->addLayout(pRow);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(ControlName(kTabs));
    pLayout->addWidget(m_pTabs, 1);
    // With no interaction given, the window makes and owns its own QtInteraction.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    resize(sizeHint());
}

CChecksWindow::~CChecksWindow() = default;

void CChecksWindow::OnInitialUpdate()
{
    const QFont title = TitleFont();
    SetControlStyle(IDC_CAPTION, &title, 0xFF0000);
    CMForm::OnInitialUpdate();
    setWindowTitle(QStringLiteral("Checks before submission"));
    ConnectCommands({kRunButton, kPreviousButton, kClearPreviousButton, kSaveHtmlButton});
    // Save HTML starts disabled, and RunChecks enables it once a report exists.
    if (auto* pSave = FindControl(this, kSaveHtmlButton))
        pSave->setEnabled(false);
}

void CChecksWindow::OnCommand(int nId)
{
    switch (nId) {
    case kRunButton: RunChecks(); break;
    case kPreviousButton: ChoosePrevious(); break;
    case kClearPreviousButton:
        // Dropping the database makes the next RunChecks pass no previous inventory.
        m_pPreviousDb.reset();
        m_pPrevious->clear();
        break;
    case kSaveHtmlButton: SaveHtml(); break;
    default: CMForm::OnCommand(nId);
    }
}

bool CChecksWindow::ChoosePrevious()
{
    UserInteraction& ui = Interaction();
    const auto strPath = ui.ChooseOpenFile("Previous inventory", "Inventory databases (*.db;*.mdb)|*.db;*.mdb||", "db");
    if (!strPath)
        return false;
    // The database opens into a local and is kept only after the version check passes, so a
    // rejected file leaves the earlier choice in place.
    auto pDb = std::make_unique<CMDaoDatabase>();
    if (!pDb->Open(*strPath, ui, CMDaoDatabase::OpenMode::ReadOnly))
        return false;
    std::optional<std::string> strVersion;
    // If reading throws a CMDaoException, strVersion stays empty and the version test below
    // rejects the file; when CY is missing, the year becomes "----".
    try {
        strVersion = ReadInventoryString(*pDb, "VR");
        m_strPreviousYear = ReadInventoryString(*pDb, "CY").value_or("----");
    } catch (const CMDaoException&) {
    }
    if (strVersion.value_or("") != theInventoryVersion4) {
        ui.ShowMessage(*strPath + " is not an inventory database of version 4.", "Checks before submission",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    m_pPreviousDb = std::move(pDb);
    m_pPrevious->setText(Text(*strPath));
    return true;
}

bool CChecksWindow::RunChecks()
{
    UserInteraction& ui = Interaction();
    // The wait cursor and the progress work span the whole run and end on return, including the
    // early return after a cancel.
    CMWaitCursor wait(ui);
    CMProgressWork work(ui, this);
    SubmissionChecks checks(m_auxDb, m_strProgramDir, ui);
    checks.SetGwpSet(m_gwpSet);
    const CheckedInventory current{m_inventoryDb, m_strInventoryPath, m_strYear};
    std::unique_ptr<CheckedInventory> pPrevious;
    // A previous inventory is built only when a database was chosen, and its path is taken from
    // the edit's text.
    if (m_pPreviousDb)
        pPrevious = std::make_unique<CheckedInventory>(
            CheckedInventory{*m_pPreviousDb, m_pPrevious->text().toStdString(), m_strPreviousYear});
    SubmissionCheckReport report = checks.Run(current, pPrevious.get(), m_pThreshold->value());
    // Cancelled checks leave the report shown before.
    if (work.Cancelled())
        return false;
    // A failed run still replaces the report, shows it and enables Save; only after that is the
    // failure reported and false returned.
    m_report = std::move(report);
    m_bHasReport = true;
    ShowReport();
    if (auto* pSave = FindControl(this, kSaveHtmlButton))
        pSave->setEnabled(true);
    if (m_report.m_bFailed) {
        ui.ShowMessage("The checks could not run: " + m_report.m_strFailure, "Checks before submission",
                       UserInteraction::Icon::Exclamation);
        return false;
    }
    return true;
}

void CChecksWindow::ShowReport()
{
    // Old pages are removed and deleted by hand, because removeTab alone leaves the page widget
    // alive.
    while (m_pTabs->count() > 0) {
        QWidget* pPage = m_pTabs->widget(0);
        m_pTabs->removeTab(0);
        delete pPage;
    }
    // These widgets are created without a parent and become owned by the tab widget through
    // addTab.
    auto* pSummary = new QWidget;
    auto* pSummaryLayout = new QVBoxLayout(pSummary);
    QString strSummary = QStringLiteral("Inventory: %1 (year %2)").arg(Text(m_report.m_strInventory), Text(m_report.m_strYear));
    if (!m_report.m_strPrevious.empty())
        strSummary += QStringLiteral("\nPrevious inventory: %1 (year %2)")
                          .arg(Text(m_report.m_strPrevious), Text(m_report.m_strPreviousYear));
    if (m_report.m_bFailed)
        strSummary += QStringLiteral("\nThe checks could not run: ") + Text(m_report.m_strFailure);
    pSummaryLayout->addWidget(new QLabel(strSummary));
    // A summary row is flagged, and so shaded, when its check has findings; expected items never
    // flag a row.
    CheckTable summary{"Findings per check", {"Check", "Findings", "Expected"}, {}, {}};
    for (const auto& section : m_report.m_sections)
        summary.AddRow({section.m_strTitle, std::to_string(section.m_findings.size()), std::to_string(section.m_expected.size())},
                       !section.m_findings.empty());
    pSummaryLayout->addWidget(MakeTable(summary, pSummary), 1);
    m_pTabs->addTab(pSummary, QStringLiteral("Summary"));

    for (const auto& section : m_report.m_sections) {
        auto* pScroll = new QScrollArea;
        pScroll->setWidgetResizable(true);
        auto* pPage = new QWidget;
        auto* pLayout = new QVBoxLayout(pPage);
        auto* pExplanation = new QLabel(Text(section.m_strExplanation));
        pExplanation->setWordWrap(true);
        pLayout->addWidget(pExplanation);
        auto* pFindings = new QListWidget;
        pFindings->setObjectName(QStringLiteral("findings_") + Text(section.m_strId));
        for (const auto& strFinding : section.m_findings)
            pFindings->addItem(Text(strFinding));
        // An empty section shows a single "No findings." line, while its tab count still reads 0.
        if (section.m_findings.empty())
            pFindings->addItem(QStringLiteral("No findings."));
        // The list height is 30 plus 20 per finding, capped at 200, so 3 findings give 90.
        pFindings->setMinimumHeight(std::min(200, 30 + 20 * static_cast<int>(section.m_findings.size())));
        pLayout->addWidget(pFindings);
        // The Expected list appears only for sections that have expected items.
        if (!section.m_expected.empty()) {
            pLayout->addWidget(new QLabel(QStringLiteral("<b>Expected (not findings)</b>")));
            auto* pExpected = new QListWidget;
            pExpected->setObjectName(QStringLiteral("expected_") + Text(section.m_strId));
            for (const auto& strExpected : section.m_expected)
                pExpected->addItem(Text(strExpected));
            pExpected->setMinimumHeight(std::min(200, 30 + 20 * static_cast<int>(section.m_expected.size())));
            pLayout->addWidget(pExpected);
        }
        for (const auto& table : section.m_tables) {
            // Table titles are HTML-escaped because the label renders the bold markup as rich
            // text.
            pLayout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(Text(table.m_strTitle).toHtmlEscaped())));
            pLayout->addWidget(MakeTable(table, pPage));
        }
        pScroll->setWidget(pPage);
        // The tab title is the section title followed by its finding count, so a section with 3
        // findings reads "Title (3)".
        m_pTabs->addTab(pScroll, QStringLiteral("%1 (%2)").arg(Text(section.m_strTitle)).arg(section.m_findings.size()));
    }
}

bool CChecksWindow::SaveHtml()
{
    UserInteraction& ui = Interaction();
    // Without a stored report there is nothing to save, and no message is shown.
    if (!m_bHasReport)
        return false;
    const auto strPath = ui.ChooseSaveFile("Save HTML report", "HTML files (*.html)|*.html||", "html");
    if (!strPath)
        return false;
    std::string strError;
    // The HTML is generated from the stored report at save time, and on failure the error text set
    // by WriteFileReplacing is shown.
    if (!WriteFileReplacing(*strPath, SubmissionReportHtml(m_report), strError)) {
        ui.ShowMessage(strError, "Checks before submission", UserInteraction::Icon::Exclamation);
        return false;
    }
    // m_strLastHtml changes only after a successful write.
    m_strLastHtml = *strPath;
    ShowStatusNote(this, QStringLiteral("HTML report written to %1").arg(Text(*strPath)));
    return true;
}
