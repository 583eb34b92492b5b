/*
 * Computes plant emissions and prints plant reports from templates. Calculate runs one plant pass
 * over a read snapshot of the inventory and auxiliary databases, keeping the previous emissions so
 * that a cancelled pass can restore them. RunReport drives a report: OpenReport resets the
 * per-report warning state and loads the template's regions, each query row goes to fnRow, and
 * after each row the print document's number overflows and field problems are checked before
 * FinishReport prints.
 */
#include "PlantPass.h"

#include <optional>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CMPRINTOBJ.h"
#include "CalculationResults.h"
#include "FieldValues.h"
#include "UserInteraction.h"

PlantReportEngine::PlantReportEngine(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir,
                                     UserInteraction& ui)
    : m_inventoryDb(inventoryDb),
      m_auxDb(auxDb),
      m_strProgramDir(std::move(strProgramDir)),
      m_ui(ui),
      m_converter(CalcVariant::Plant, inventoryDb, ui, m_lists.m_conversions, m_log)
{
}

std::string PlantReportEngine::TemplatePath(const std::string& strFile) const
{
    // With the program directory "C:/prog" and the file "plant.rpt" this gives
    // "C:/prog/reportdir/plant.rpt".
    return m_strProgramDir + "/reportdir/" + strFile;
}

bool PlantReportEngine::LoadPassLists()
{
    LogPassNotes();
    // Only the NUTS list can fail the load; the SNAP list is loaded without a result.
    if (!LoadNutsList(m_inventoryDb, m_lists.m_nuts, kNutsCapacity))
        return false;
    LoadSnapList(CalcVariant::Plant, m_inventoryDb, m_lists.m_snaps);
    return true;
}

bool PlantReportEngine::Calculate()
{
    // The emissions of the plants are computed from one state of the inventory.
    std::optional<ReadSnapshot> snapshot;
    // The snapshot lives in the optional until Calculate returns, so the whole pass reads one
    // state of both databases.
    if (!BeginReadSnapshot(snapshot, {&m_inventoryDb, &m_auxDb}, m_ui))
        return false;
    if (!m_log.Open(LogPath(), m_ui))
        return false;
    // The plant reports read UConvert only.
    if (!LoadConversionTables(CalcVariant::Plant, m_inventoryDb, m_auxDb, m_ui, m_lists)) {
        // The log was opened above, so it is closed on this early return.
        m_log.Close();
        return false;
    }
    // Keeping before clearing is what lets a cancelled pass restore the previous emissions below.
    KeepEmissions();
    ClearEmissions();

    CalculationResults unused;
    CalculationRun run{CalcVariant::Plant, m_inventoryDb, m_ui, m_lists, m_converter, m_log, unused};
    if (!RunPlantPass(run, *this)) {
        // A cancelled pass leaves the reports of the previous one.
        if (m_ui.CancelRequested())
            RestoreEmissions();
        m_ui.SetProgressPos(0);
        m_log.Close();
        return false;
    }
    m_log.Close();
    m_ui.SetProgressPos(0);
    m_bHasResults = true;
    return true;
}

bool PlantReportEngine::OpenReport(CMPRINTOBJ& print, const std::string& strFile)
{
    // The warning list, the overflow index and the subject belong to one report; without this
    // reset the warnings of a previous report would be shown again and the index would point past
    // the new document's list.
    m_numberWarnings.clear();
    m_nOverflowsSeen = 0;
    m_strSubject.clear();
    if (!print.Open(TemplatePath(strFile), true))
        return false;
    print.GetRegion("RH");
    // The column headings repeat on every page in the page header of the shipped templates; a
    // template without one is printed without it, and without a message.
    if (print.Document() != nullptr && print.Document()->m_data.FindRegion("PH") != nullptr)
        print.GetRegion("PH");
    // The page footer's print time is stamped when the report is opened, not when it is printed.
    if (CMREGOBJ* pFooter = print.GetRegion("PF"))
        pFooter->SetDate("printDateTime", CurrentOleDate());
    return true;
}

bool PlantReportEngine::FinishReport(CMPRINTOBJ& print, int nRows)
{
    // A query with no rows closes the template without printing and returns false.
    if (nRows == 0) {
        print.Close();
        m_ui.ShowMessage("No data", UserInteraction::Icon::None);
        return false;
    }
    if (!m_numberWarnings.empty()) {
        std::string strText = "These numbers are not finite or do not fit their boxes; the report prints them as ";
        strText += std::string(CMTextObject::kOverflowMark) + ":";
        for (const std::string& strWarning : m_numberWarnings)
            strText += "\n" + strWarning;
        m_ui.ShowMessage(strText, UserInteraction::Icon::Exclamation);
    }
    return print.Print(m_nOutputChoice == 1);
}

void PlantReportEngine::CollectNumberWarnings(CMPRINTOBJ& print)
{
    if (print.Document() == nullptr)
        return;
    const auto& overflows = print.Document()->m_data.m_numberOverflows;
    // The index carries over between calls, so each overflow is reported once: with 3 seen and 5
    // listed, only entries 3 and 4 are added.
    for (; m_nOverflowsSeen < overflows.size(); ++m_nOverflowsSeen) {
        const ReportNumberOverflow& overflow = overflows[m_nOverflowsSeen];
        // Without a subject set by the row code, the warning is headed "The report".
        m_numberWarnings.push_back((m_strSubject.empty() ? std::string("The report") : m_strSubject) + ": field \"" +
                                   overflow.m_strField + "\" of region \"" + overflow.m_strRegion + "\" holds " +
                                   overflow.m_strValue + ".");
    }
}

bool PlantReportEngine::CheckFieldsFilled(CMPRINTOBJ& print, const std::string& strFile)
{
    if (print.Document() == nullptr || print.Document()->m_data.m_fieldProblems.empty())
        return true;
    // Only the first field problem is reported, and the report stops on it.
    const ReportFieldProblem& problem = print.Document()->m_data.m_fieldProblems.front();
    const std::string strField = "\"" + problem.m_strField + "\" of region \"" + problem.m_strRegion + "\"";
    // m_bNamed tells a field that exists but is of the wrong kind from a field the template lacks.
    const std::string strText = problem.m_bNamed
                                    ? "The field " + strField + " of the report template " + TemplatePath(strFile) +
                                          " is not a text box of the kind the report fills"
                                    : "The report template " + TemplatePath(strFile) + " has no field " + strField +
                                          ", which the report fills";
    print.Close();
    m_ui.ShowMessage(strText + "; nothing is printed.", UserInteraction::Icon::Stop);
    return false;
}

bool PlantReportEngine::RunReport(CMPRINTOBJ& print, const std::string& strFile, CMDaoDatabase& database,
                                  const std::string& strSql, const std::function<bool(const CMDaoRecordset&)>& fnRow,
                                  const std::function<void()>& fnEnd)
{
    if (!OpenReport(print, strFile))
        return false;
    // The print time of the page footer is a field the report fills too.
    if (!CheckFieldsFilled(print, strFile))
        return false;
    int nRows = 0;
    try {
        CMDaoRecordset rs(database);
        rs.Open(strSql);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ++nRows;
            // A row callback returning false stops the report without printing and without a
            // message from here.
            if (!fnRow(rs)) {
                print.Close();
                return false;
            }
            CollectNumberWarnings(print);
            // The first row that finds a box missing stops the report: a report without its
            // values is nonsense, not a report.
            if (!CheckFieldsFilled(print, strFile))
                return false;
        }
        // fnEnd is optional; it runs after the last row, and whatever it writes is checked like a
        // row.
        if (fnEnd)
            fnEnd();
        CollectNumberWarnings(print);
        if (!CheckFieldsFilled(print, strFile))
            return false;
    } catch (const CMDaoException& e) {
        // A database error closes the template and shows the error; nothing is printed.
        print.Close();
        HandleDaoException(e, m_ui);
        return false;
    }
    // nRows counts every row read, so "No data" appears only when the query returned nothing.
    return FinishReport(print, nRows);
}

std::string PlantReportEngine::UnitAbbreviation(int nUnit)
{
    CMDaoRecordset rs(m_inventoryDb);
    rs.Open("SELECT uni_abbr FROM Unidef WHERE uni_id=" + std::to_string(nUnit));
    // An unknown unit id gives an empty abbreviation.
    return rs.IsEOF() ? std::string() : FieldText(rs, 0);
}
