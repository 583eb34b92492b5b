#pragma once

#include <memory>
#include <string>

#include "CMForm.h"
#include "EnergyBalance.h"

class CMDaoDatabase;
class CMEdit;
class QComboBox;
class QRadioButton;
class QtInteraction;

// Root Data > Energy Balance - Fuels: the statistic in GJ of every energy-balance fuel for
// one year. An existing year is chosen in the list and shown by Apply; a new year is typed
// into the year field and created by Prepare with a zero row for every fuel; Edit, Save and
// Cancel change the shown year's statistics.
class CFMPFUEL : public CMForm {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 260;
    static constexpr int kExistingRadio = 1169;
    static constexpr int kNewRadio = 1170;
    static constexpr int kExistingGroup = 1032;
    static constexpr int kYearList = 1029;
    static constexpr int kApplyButton = 1024;
    static constexpr int kNewGroup = 1033;
    static constexpr int kYearField = 1026;
    static constexpr int kPrepareButton = 1030;
    static constexpr int kEditButton = 1003;
    static constexpr int kSaveButton = 1005;
    static constexpr int kCancelButton = 1027;

    // strInventoryYear: the year of the open inventory database, empty when none is open.
    // bViewOnly: the auxiliary database cannot be written; Edit and Prepare stay off.
    // pUi: where messages go; null: the window's own dialogs.
    CFMPFUEL(CMDaoDatabase& auxDb, std::string strInventoryYear, bool bViewOnly, UserInteraction* pUi);
    ~CFMPFUEL() override;

    EnergyBalance& Engine() { return *m_pEngine; }
    CMEdit& YearField() const { return *m_pYearField; }
    QComboBox& YearList() const { return *m_pYearList; }
    // The template's size: the form window opens at it.
    QSize sizeHint() const override { return m_templateSize; }

    bool LoadData() override;
    bool SaveData() override;
    bool SetEditMode(bool bOn) override;
    // "EB_f_statistic" while edit mode holds a changed statistic (an open cell editor's text
    // counts).
    std::string UnsavedTable() override;
    // Save: stores an open cell editor's text, writes the year's statistics and leaves edit mode.
    bool SaveChanges() override;

    // A statistic edited in the grid: refused when too long, else rewritten with 2 decimals.
    bool OnGridVetoCell(CMGridModel& grid, int nRow, int nColumn, const std::string& strText) override;

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;

private:
    void FillYearListControl();
    void ShowControls();

    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<EnergyBalance> m_pEngine;
    std::string m_strInventoryYear;
    CMEdit* m_pYearField = nullptr;
    QComboBox* m_pYearList = nullptr;
    QSize m_templateSize;
};
