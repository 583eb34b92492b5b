#pragma once

#include <memory>
#include <string>

#include "CMForm.h"
#include "SubmissionChecks.h"

class CMDaoDatabase;
class QLineEdit;
class QDoubleSpinBox;
class QTabWidget;
class QtInteraction;

// Reports > Checks before submission: runs the checks on the open inventory, optionally
// against a previous inventory, shows each check on a tab (explanation, findings, the expected
// entries that are not findings, sortable tables) and saves the same results as an HTML report.
class CChecksWindow : public CMForm {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 300;
    static constexpr int kRunButton = 1301;
    static constexpr int kPreviousButton = 1302;
    static constexpr int kClearPreviousButton = 1303;
    static constexpr int kSaveHtmlButton = 1304;
    static constexpr int kPreviousEdit = 1305;
    static constexpr int kThresholdEdit = 1306;
    static constexpr int kTabs = 1307;

    // pUi: where messages, questions and file choices go; null: dialogs of the window.
    CChecksWindow(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir,
                  std::string strInventoryPath, std::string strYear, UserInteraction* pUi);
    ~CChecksWindow() override;

    QSize sizeHint() const override { return QSize(980, 640); }

    // The GWPs of the CO2 equivalents the checks calculate with (default: the inventory's).
    void SetGwpSet(GwpSet gwp) { m_gwpSet = gwp; }
    // Runs the checks and shows them; false when they could not run (the reason is shown).
    bool RunChecks();
    // Asks for a file and writes the HTML report of the last run; false when nothing was written.
    bool SaveHtml();
    // Asks for the previous inventory; false on cancel or when it is no inventory (shown).
    bool ChoosePrevious();

    const SubmissionCheckReport& Report() const { return m_report; }
    bool HasReport() const { return m_bHasReport; }
    QTabWidget* Tabs() const { return m_pTabs; }
    const std::string& LastHtmlPath() const { return m_strLastHtml; }

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;

private:
    void ShowReport();

    CMDaoDatabase& m_inventoryDb;
    CMDaoDatabase& m_auxDb;
    std::string m_strProgramDir;
    GwpSet m_gwpSet = GwpSet::Inventory;
    std::string m_strInventoryPath;
    std::string m_strYear;
    std::unique_ptr<CMDaoDatabase> m_pPreviousDb;
    std::string m_strPreviousYear;
    std::unique_ptr<QtInteraction> m_pOwnUi;
    QLineEdit* m_pPrevious = nullptr;
    QDoubleSpinBox* m_pThreshold = nullptr;
    QTabWidget* m_pTabs = nullptr;
    SubmissionCheckReport m_report;
    bool m_bHasReport = false;
    std::string m_strLastHtml;
};
