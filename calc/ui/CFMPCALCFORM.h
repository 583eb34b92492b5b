#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CMForm.h"
#include "CalcFormHost.h"
#include "CalculationEngine.h"

class QProgressBar;
class QtInteraction;

// A table button of a calculation form: its control, caption and the table id it opens.
struct CalcTableButton {
    int m_nId;
    const char* m_pszText;
    const char* m_pszTableId;
};

// The base of the calculation forms' windows: caption, Calculate, the progress bar 1053, the
// result grid over 1011 and the table buttons that stay disabled until a calculation succeeds.
// The engine runs the calculation; the window shows it.
class CFMPCALCFORM : public CMForm {
    Q_OBJECT
public:
    // pUi: where messages, questions and progress go; null: dialogs and the form's own bar.
    CFMPCALCFORM(CalcVariant variant, int nTemplateId, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                 std::string strProgramDir, UserInteraction* pUi, CalcFormHost* pHost);
    ~CFMPCALCFORM() override;

    CalculationEngine& Engine() { return *m_pEngine; }
    const CalculationEngine& Engine() const { return *m_pEngine; }
    QProgressBar* ProgressBar() const { return m_pProgress; }
    // The frame title (the document title of the child window).
    virtual QString FrameTitle() const = 0;
    // Table ids whose open forms keep this form from closing, in the order they are looked up;
    // by default those of the table buttons.
    virtual std::vector<std::string> DependentTableIds() const;

    // The template's size: the form window opens at it.
    QSize sizeHint() const override { return m_templateSize; }
    // Closing refuses while a table form reads this calculation ("Close Detail!").
    bool CanCloseForm() override;

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;
    // The table id of a button's command, empty when the id is not a table button.
    virtual std::string TableIdOfButton(int nId) const;
    virtual std::vector<int> TableButtonIds() const;
    // Places a table of buttons one under the other beside the grid; the defaults above use it.
    void AddTableButtons(const std::vector<CalcTableButton>& buttons);
    virtual QString CaptionText() const = 0;
    void SetTableButtonsEnabled(bool bEnabled);

    // The x of the column right of the grid: Calculate, the table buttons and their lists.
    static constexpr int kRightColumn = 660;

    CalcFormHost* m_pHost;
    const std::vector<CalcTableButton>* m_pButtons = nullptr;  // set by AddTableButtons

private:
    void OnCalculate();

    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<CalculationEngine> m_pEngine;
    QProgressBar* m_pProgress = nullptr;
    QSize m_templateSize;
};
