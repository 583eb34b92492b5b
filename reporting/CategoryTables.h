#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DefinedMatrix.h"
#include "NotationKeys.h"
#include "TableFormBase.h"

// A reporting category of the table (VESK or NFR).
struct CategoryRow {
    std::string m_strId;
    std::string m_strName;
    int m_nSheet = 0;   // Unfccc_table.sheet (CRF), read but not used
    int m_nLevel = 0;
    int m_nUnit = -1;   // -1: no unit, the rate is taken as it is
};

// A reporting pollutant column of the table.
struct PollutantColumn {
    std::string m_strId;
    std::string m_strName;
    int m_nUnit = 0;
    int m_nCeq = 0;  // 1: values are weighted with the CO2 equivalent (CRF only)
};

// A row of SNAP_link (SNAP_to_NFR) whose SNAP the calculation has.
struct SnapLinkRow {
    std::string m_strSnapId;
    std::string m_strPolId;   // may be empty
    int m_nCategory = -1;     // -1: no category; the category count: not in this table
    double m_dContrib = 1.0;
    std::string m_strCategoryId;
};

// A row of Pol_link (NFR_Pol_link) whose pollutant the calculation reports.
struct PollutantLinkRow {
    std::string m_strPolId;
    int m_nPollutant = -1;  // position among the calculation's selected pollutants
    int m_nColumn = -1;
    int m_nCeq = 0;
    double m_dCeq = 1.0;
    double m_dUnitFactor = 1.0;  // from the pollutant's unit to this link's column unit
};

// The conversion of one calculation's emissions per SNAP activity and pollutant into a
// table of reporting categories and pollutants: CFMPTABLE (CRF, UNFCCC calculation) and
// CFMPTABLE1 (NFR, NFR calculation) differ only in their root tables and rules.
class CategoryTableForm : public TableFormBase {
public:
    enum class Kind { Crf, Nfr };

    bool InitForm() override;
    bool Calculate() override;
    RootDataUse RootData() const override { return m_kind == Kind::Crf ? RootDataUse::CrfTable : RootDataUse::NfrTable; }
    // InitForm without the computation: title, pollutant columns and grid columns; false
    // after a database error or when the root data is unfit (shown).
    bool LoadForm();

    const std::vector<CategoryRow>& Categories() const { return m_categories; }
    std::map<std::string, std::string> RollUpParents() const override;
    const std::vector<PollutantColumn>& Columns() const { return m_columns; }
    // Value, defined flag and rate after the last Calculate.
    double Value(int nCategory, int nColumn) const { return m_values.Value(nCategory, nColumn); }
    bool IsDefined(int nCategory, int nColumn) const { return m_values.IsDefined(nCategory, nColumn); }
    double Rate(int nCategory) const { return m_dRates[static_cast<size_t>(nCategory)]; }
    // The cell of a category and pollutant column that TableTerm::m_nCell names.
    int CellOf(int nCategory, int nColumn) const { return static_cast<int>(m_values.Index(nCategory, nColumn)); }
    // The notation key of a cell after the last Calculate: none for a cell with a number; else
    // the user's key of Notation_key, or by rule NO (no SNAP linked to the category has an
    // activity rate) or NE (one has a rate, but no emission reached the cell).
    const CellNotationKey& Key(int nCategory, int nColumn) const { return m_keys[static_cast<size_t>(CellOf(nCategory, nColumn))]; }
    // The user keys of cells that hold a number, which the number overrides.
    const std::vector<OverriddenNotationKey>& OverriddenKeys() const { return m_overriddenKeys; }

protected:
    CategoryTableForm(Kind kind, CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb,
                      CMDaoDatabase& inventoryDb, std::string strProgramDir, UserInteraction& ui);

    // Title, pollutant columns and grid columns; throws on database errors.
    void LoadTable();
    // False when the user stopped; throws on database errors.
    bool Convert();
    void RollUp();
    // The keys of the cells without a number (after RollUp).
    void AssignNotationKeys();
    void FillGrid();

    Kind m_kind;

private:
    void ReadCategories();
    // False when the user stopped.
    bool ReadPollutantLinks();
    // False when the user stopped.
    bool MainPass();
    // Adds the activity rates of a SNAP to a category; false when the user stopped.
    bool CarryRate(const std::string& strSnapId, int nCategory);

    std::vector<CategoryRow> m_categories;
    std::vector<PollutantColumn> m_columns;
    std::vector<SnapLinkRow> m_snapLinks;
    std::vector<PollutantLinkRow> m_polLinks;
    DefinedMatrix m_values;  // (category, pollutant column)
    std::vector<double> m_dRates;
    std::vector<UserNotationKey> m_userKeys;  // of the inventory year, read by Convert
    std::vector<CellNotationKey> m_keys;      // per cell, as CellOf
    std::vector<OverriddenNotationKey> m_overriddenKeys;
};

// CFMPTABLE: a CRF table ("1s", "2IIs1", ...) of the UNFCCC calculation.
class CFMPTABLE : public CategoryTableForm {
public:
    CFMPTABLE(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
              std::string strProgramDir, UserInteraction& ui)
        : CategoryTableForm(Kind::Crf, source, std::move(strTableId), auxDb, inventoryDb, std::move(strProgramDir), ui)
    {
    }

    // Appends the records of this table for the CRF XML file; false after a database error
    // (shown), the records before it stay in strText.
    bool HasXmlRecords() const override { return true; }
    bool BuildXmlRecords(std::string& strText) override;
    bool CheckXmlExport() override;
    std::string m_strYear;  // the inventory year (CY) written into the records
};

// CFMPTABLE1: an NFR table ("1A", "1B") of the NFR calculation.
class CFMPTABLE1 : public CategoryTableForm {
public:
    CFMPTABLE1(CalculationSource source, std::string strTableId, CMDaoDatabase& auxDb, CMDaoDatabase& inventoryDb,
               std::string strProgramDir, UserInteraction& ui)
        : CategoryTableForm(Kind::Nfr, source, std::move(strTableId), auxDb, inventoryDb, std::move(strProgramDir), ui)
    {
    }
};

// The pollutant columns of a table (VESK_pol / Pol_table, or NFR_pol / NFR_pol_table);
// throws on database errors.
std::vector<PollutantColumn> ReadPollutantColumns(CMDaoDatabase& auxDb, bool bNfr, const std::string& strTableId);
// The rows of SNAP_link (SNAP_to_NFR) whose SNAP the calculation has, with their category
// positions; log lines for unknown SNAPs (and, for NFR, unknown categories). Throws on errors.
std::vector<SnapLinkRow> ReadSnapLinks(CMDaoDatabase& auxDb, bool bNfr, const SnapList& snaps,
                                       const std::vector<CategoryRow>& categories, CalculationLog& log);
// Reads the pollutant links of strSql (pol_id, column id): links of pollutants the calculation
// does not report are dropped (with a log line when pLog is given), links to no column of the
// table silently; each link gets the factor from its pollutant's unit to its column's unit
// (ConvertTableUnit of the form). False when the user stopped; throws on database errors.
bool ReadPollutantLinks(TableFormBase& form, CMDaoDatabase& auxDb, const std::string& strSql,
                        const PollutantList& pollutants, const std::vector<PollutantColumn>& columns,
                        CalculationLog* pLog, std::vector<PollutantLinkRow>& links);
// Walks the roll-up from level nTop down to 1 and calls add(child, parent) for every row of
// the current level that has a parent: with bAnyLowerLevel the most recent preceding row of
// any lower level, else the most recent row of the level just above within the same branch.
void RollUpLevels(const std::vector<CategoryRow>& categories, int nTop, bool bAnyLowerLevel,
                  const std::function<void(int nChild, int nParent)>& add);

// How a SNAP link and a pollutant link carry a calculation's number into a table, for the
// explanation of a cell: "SNAP_link 010406 -> 1A1c, contribution 1; Pol_link 006 -> CO2 ...".
std::string LinkText(bool bNfr, const SnapLinkRow& link, const PollutantLinkRow& polLink, const std::string& strColumnId,
                     bool bCeq);

// The CRF table ids a CFMPTABLE is opened for.
const std::vector<std::string>& CrfTableIds();
// Whether the table is converted with the Pol_link rows of koef 2.
bool UsesSecondPollutantLinks(const std::string& strTableId);
