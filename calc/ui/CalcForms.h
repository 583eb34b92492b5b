#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CMForm.h"
#include "CalculationEngine.h"
#include "ExcelConnection.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QtInteraction;
class CFMPCALCFORM;

// What a calculation form asks of the main window: the table forms it opens through their
// document templates (one per table id) and whether one of them is open.
class CalcFormHost {
public:
    virtual ~CalcFormHost() = default;
    // Opens the table form of strTableId over the calculation of pForm, or brings its open
    // window to the front (its content is not refreshed).
    virtual void OpenTableForm(CFMPCALCFORM& form, const std::string& strTableId) = 0;
    // Whether a table form of that id reading this calculation form is open.
    virtual bool IsTableFormOpen(const CFMPCALCFORM& form, const std::string& strTableId) const = 0;
    virtual void ActivateTableForm(const CFMPCALCFORM& form, const std::string& strTableId) = 0;
};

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

    CalcFormHost* m_pHost;
    const std::vector<CalcTableButton>* m_pButtons = nullptr;  // set by AddTableButtons

private:
    void OnCalculate();

    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<CalculationEngine> m_pEngine;
    QProgressBar* m_pProgress = nullptr;
    QSize m_templateSize;
};

// Reports > UNFCCC CRF 1999 > Emissions (all sectors): the UNFCCC calculation with the
// "Sector-by-sector" buttons and their table lists, and All Sectors.
class CFMPCALCN : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 275;
    static constexpr int kAllSectors = 1045;
    CFMPCALCN(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    QString FrameTitle() const override { return QStringLiteral("Reports - UNFCCC 1999"); }
    std::vector<std::string> DependentTableIds() const override;
    // The tick states of the All Sectors form's check boxes, kept for the life of this form.
    std::array<int, 20> m_nAllSectorTicks{};

protected:
    // Places the form's own controls (the base places caption, grid area, Calculate, progress
    // and Close).
    void BuildControls();
    std::string TableIdOfButton(int nId) const override;
    std::vector<int> TableButtonIds() const override;
    QString CaptionText() const override { return QStringLiteral("Emissions (by SNAP) "); }
};

// Reports > UNFCCC CRF 1999 > Fuels background data (Sect. 1): the UNFCCC calculation by fuel
// group with the Table1Aa and Table1C buttons.
class CFMPCALCF : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 274;
    CFMPCALCF(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    static const std::vector<CalcTableButton>& Buttons();
    QString FrameTitle() const override { return QStringLiteral("Reports - UNFCCC 1999"); }

protected:
    QString CaptionText() const override { return QStringLiteral("Emissions (by SNAP) "); }
};

// Reports > XML: the NFR calculation saved as an inventory XML file into the chosen target.
class CFMPCALCX : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 280;
    static constexpr int kTargetButton = 1086;
    static constexpr int kTargetEdit = 1085;
    CFMPCALCX(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    QString FrameTitle() const override { return QStringLiteral("Reports - NFR"); }

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;
    QString CaptionText() const override { return QStringLiteral("Export to XML"); }
};

// Reports > NFR annual format reporting: the NFR calculation with its four table buttons.
class CFMPCALC1 : public CFMPCALCFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 272;
    CFMPCALC1(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
              CalcFormHost* pHost);

    static const std::vector<CalcTableButton>& Buttons();
    QString FrameTitle() const override { return QStringLiteral("Reports - NFR"); }
    // The workbook that the Excel buttons of all its NFR table forms write.
    ExcelConnection m_excel;

protected:
    QString CaptionText() const override { return QStringLiteral("Emissions by SNAP(Sector - Subsector) - NFR"); }
};
