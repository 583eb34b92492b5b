#pragma once

#include <map>
#include <string>
#include <vector>

#include "CMGridModel.h"

class CMDaoDatabase;
class UserInteraction;

// The engine of the energy-balance form CFMPFUEL (Root Data > Energy Balance - Fuels): the
// statistic in GJ of every energy-balance fuel (EB_fuel) for one year (EB_f_statistic), the
// list of years, preparing a new year, the form's modes and which controls they enable.
// Years and statistics are stored as text.
class EnergyBalance {
public:
    enum class Mode { ExistingYear = 0, NewYear = 1 };

    // Which controls of the form are enabled (the year field: editable).
    struct ControlStates {
        bool m_bClose = false;
        bool m_bEdit = false;
        bool m_bSave = false;
        bool m_bCancel = false;
        bool m_bExistingRadio = false;
        bool m_bNewRadio = false;
        bool m_bExistingGroup = false;
        bool m_bYearList = false;
        bool m_bApply = false;
        bool m_bNewGroup = false;
        bool m_bYearField = false;
        bool m_bPrepare = false;
        bool m_bGridEditable = false;
    };

    static constexpr int kMinYear = 1980;
    static constexpr int kMaxYear = 2100;
    static constexpr double kMaxStatistic = 9999999999.99;
    // Grid columns.
    static constexpr int kIdColumn = 1;
    static constexpr int kNameColumn = 2;
    static constexpr int kAbbreviationColumn = 3;
    static constexpr int kStatisticColumn = 4;

    EnergyBalance(CMDaoDatabase& auxDb, UserInteraction& ui);
    EnergyBalance(const EnergyBalance&) = delete;
    EnergyBalance& operator=(const EnergyBalance&) = delete;

    CMGridModel& Grid() { return m_grid; }
    const CMGridModel& Grid() const { return m_grid; }
    // Adds the four columns: id, name, abbreviation (read-only) and the statistic.
    void SetupColumns();

    // Opening the form: with an inventory open (strInventoryYear its year, else empty) that
    // year is shown and offered as the new year; the year list is filled; a non-empty list
    // shows the selected year in existing-year mode, an empty one opens new-year mode.
    void Init(const std::string& strInventoryYear);

    // Refills the list from EB_f_statistic: the entry equal to the shown year is selected,
    // else the first; the shown year becomes the selected entry (empty for an empty list).
    // False after a shown database error.
    bool FillYearList();
    const std::vector<std::string>& Years() const { return m_years; }
    // Index of the selected entry, -1 when none.
    int SelectedYear() const { return m_nSelectedYear; }
    // Selecting in the list changes nothing until Apply.
    void SelectYear(int nIndex);
    // Shows the selected year.
    bool Apply();

    // Fills the grid with the fuels of the shown year, the first row current. False after a
    // shown database error.
    bool LoadData();
    // Writes the statistic of every row ("%.2f"; empty as 0.00) for the shown year in one
    // transaction. False, nothing stored, after a shown database error or when a row is no
    // longer in the table.
    bool SaveData();
    // Creates the year of m_strNewYear with a zero row for every fuel, after the same
    // checks as leaving the year field; then shows it in existing-year mode. False, mode and
    // list unchanged, when refused or after a shown database error.
    bool Prepare();

    void SetMode(Mode mode);
    Mode CurrentMode() const { return m_mode; }
    void SetEditMode(bool bOn);
    bool IsEditMode() const { return m_bEditMode; }
    // Whether a statistic of the grid differs from the one loaded or last saved.
    bool HasChanges() const;
    // Save: SaveData, and on success the end of edit mode.
    bool Save();
    // Cancel: the shown year reloaded, edit mode ended.
    void Cancel();
    // Without write access to the auxiliary database the form only shows: no Edit, no Prepare.
    void SetViewOnly(bool bViewOnly) { m_bViewOnly = bViewOnly; }
    bool IsViewOnly() const { return m_bViewOnly; }
    ControlStates Controls() const;

    // The new year before Prepare: it must lie in 1980..2100 (empty counts as 0) and must not
    // exist yet; otherwise a stop box (naming the range) and false.
    bool CheckNewYear();
    // A statistic typed into a cell: above 9999999999.99 gives "Number is too long." and
    // false; otherwise true with the text as "%.2f" in strFormatted.
    bool CheckStatistic(const std::string& strText, std::string& strFormatted);

    std::string m_strShownYear;
    std::string m_strNewYear;  // the text of the year field

private:
    CMDaoDatabase& m_auxDb;
    UserInteraction& m_ui;
    CMGridModel m_grid;
    std::vector<std::string> m_years;
    std::map<std::string, std::string> m_stored;  // the statistics as loaded or last saved, by fuel
    int m_nSelectedYear = -1;
    Mode m_mode = Mode::ExistingYear;
    bool m_bEditMode = false;
    bool m_bViewOnly = false;

    void KeepStoredStatistics();
};
