#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "GwpSets.h"

class CMDaoDatabase;
class UserInteraction;

// One table of a check's results, cells as they are shown. Numbers are written with
// FormatCheckNumber so that a sorted view can read them back.
struct CheckTable {
    std::string m_strTitle;
    std::vector<std::string> m_columns;
    std::vector<std::vector<std::string>> m_rows;
    std::vector<bool> m_flagged;  // per row: the row is a finding

    void AddRow(std::vector<std::string> cells, bool bFlagged = false)
    {
        m_rows.push_back(std::move(cells));
        m_flagged.push_back(bFlagged);
    }
};

// A bar chart: labelled values, drawn in the order given (signed values draw both ways).
struct CheckChart {
    std::string m_strTitle;
    std::vector<std::pair<std::string, double>> m_bars;
};

// The outcome of one check: what it looks at, the findings (one line each), the expected
// entries (differences and ignored values that the conventions or the calculation's rules
// explain, one line each with their amounts: shown, never counted as findings), its tables
// and charts.
struct CheckSection {
    std::string m_strId;
    std::string m_strTitle;
    std::string m_strExplanation;
    std::vector<std::string> m_findings;
    std::vector<std::string> m_expected;
    std::deque<CheckTable> m_tables;  // a table stays in place while more are added
    std::vector<CheckChart> m_charts;

    void AddFinding(std::string strFinding) { m_findings.push_back(std::move(strFinding)); }
    void AddExpected(std::string strEntry) { m_expected.push_back(std::move(strEntry)); }
    // The table of this title, added (with these columns) when the section has none yet; the
    // reference stays valid while further tables are added.
    CheckTable& Table(const std::string& strTitle, const std::vector<std::string>& columns);
};

// The section "Submission files" (id "files"): what the files that leave the program would
// not carry, and rates the calculation does not count. A check adds to it with one call
// taking the section (AddFinding, AddExpected, Table, and a sentence appended to
// m_strExplanation); its findings count in the exit status, its expected entries and
// unflagged rows do not.
inline constexpr const char* kSubmissionFilesId = "files";
CheckSection SubmissionFilesSection();

// The checks before submission of one inventory, with the exit status of vesk-cli check.
struct SubmissionCheckReport {
    std::string m_strInventory;
    std::string m_strYear;
    std::string m_strPrevious;      // empty without a previous inventory
    std::string m_strPreviousYear;
    double m_dThreshold = 20.0;     // percent
    std::vector<CheckSection> m_sections;
    bool m_bFailed = false;         // the checks could not run; m_strFailure says why
    std::string m_strFailure;

    int FindingCount() const;
    int ExpectedCount() const;
    // 0 no findings, 1 findings, 2 the checks failed.
    int ExitStatus() const;
};

// Formats a number for the check tables: up to 6 significant digits, plain decimals where the
// number allows ("12.5", "0.00314", "1.23457e+07").
std::string FormatCheckNumber(double dValue);

// An inventory as the checks read it: the open inventory database with its path and year.
struct CheckedInventory {
    CMDaoDatabase& m_db;
    std::string m_strPath;
    std::string m_strYear;
};

// Reports > Checks before submission, and vesk-cli check: calculates the UNFCCC, UNFCCC fuel
// and NFR emissions of an inventory, converts them into the CRF sector tables and the NFR
// tables, and checks the result: emissions that reach no table, the submission files (area
// rates that count for nothing), CRF against NFR totals (differences of scope expected),
// completeness, implied emission factors per category and fuel group and, with a previous
// inventory, the changes per category and gas with their cause.
// Calculation questions go to the user interaction (a No stops the checks: failure); the
// "Continue?" questions of the table conversions are answered Yes and listed as findings,
// since what they drop is what the checks report.
class SubmissionChecks {
public:
    SubmissionChecks(CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction& ui);
    // The GWPs of the CO2 equivalents the checks calculate with (default: the inventory's).
    void SetGwpSet(GwpSet gwp) { m_gwpSet = gwp; }

    // Runs every check; the report says whether it failed (m_bFailed with the reason).
    SubmissionCheckReport Run(const CheckedInventory& inventory, const CheckedInventory* pPrevious,
                              double dThresholdPercent = 20.0);

    // The CRF tables the checks convert: the sector summary tables (national totals) and
    // the memo items; and the NFR tables.
    static const std::vector<std::string>& CrfTables();
    static const std::vector<std::string>& NfrTables();
    // Implied emission factors further than this factor from the median of their category
    // and fuel group are findings.
    static constexpr double kIefSpread = 10.0;
    static constexpr int kIefMinimumEntries = 3;

    struct TableData;
    struct InventoryData;

private:
    bool Compute(CMDaoDatabase& inventoryDb, InventoryData& data, std::string& strFailure);

    CMDaoDatabase& m_auxDb;
    std::string m_strProgramDir;
    UserInteraction& m_ui;
    GwpSet m_gwpSet = GwpSet::Inventory;
};

// The report as text, section by section with findings and the small tables.
std::string SubmissionReportText(const SubmissionCheckReport& report);
// The report as one self-contained HTML page: inline style, sortable tables, SVG bar charts.
std::string SubmissionReportHtml(const SubmissionCheckReport& report);
