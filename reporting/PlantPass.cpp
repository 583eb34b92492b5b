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
    return m_strProgramDir + "/reportdir/" + strFile;
}

bool PlantReportEngine::LoadPassLists()
{
    LogPassNotes();
    if (!LoadNutsList(m_inventoryDb, m_lists.m_nuts, kNutsCapacity))
        return false;
    LoadSnapList(CalcVariant::Plant, m_inventoryDb, m_lists.m_snaps);
    return true;
}

bool PlantReportEngine::Calculate()
{
    // The emissions of the plants are computed from one state of the inventory.
    std::optional<ReadSnapshot> snapshot;
    if (!BeginReadSnapshot(snapshot, {&m_inventoryDb, &m_auxDb}, m_ui))
        return false;
    if (!m_log.Open(LogPath(), m_ui))
        return false;
    // The plant reports read UConvert only.
    if (!LoadConversionTables(CalcVariant::Plant, m_inventoryDb, m_auxDb, m_ui, m_lists)) {
        m_log.Close();
        return false;
    }
    ClearEmissions();

    CalculationResults unused;
    CalculationRun run{CalcVariant::Plant, m_inventoryDb, m_ui, m_lists, m_converter, m_log, unused};
    if (!RunPlantPass(run, *this)) {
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
    if (!print.Open(TemplatePath(strFile), true))
        return false;
    print.GetRegion("RH");
    // The column headings repeat on every page in the page header of the shipped templates; a
    // template without one is printed without it, and without a message.
    if (print.Document() != nullptr && print.Document()->m_data.FindRegion("PH") != nullptr)
        print.GetRegion("PH");
    if (CMREGOBJ* pFooter = print.GetRegion("PF"))
        pFooter->SetDate("printDateTime", CurrentOleDate());
    return true;
}

bool PlantReportEngine::FinishReport(CMPRINTOBJ& print, int nRows)
{
    if (nRows == 0) {
        print.Close();
        m_ui.ShowMessage("No data", UserInteraction::Icon::None);
        return false;
    }
    return print.Print(m_nOutputChoice == 1);
}

bool PlantReportEngine::RunReport(CMPRINTOBJ& print, const std::string& strFile, CMDaoDatabase& database,
                                  const std::string& strSql, const std::function<bool(const CMDaoRecordset&)>& fnRow,
                                  const std::function<void()>& fnEnd)
{
    if (!OpenReport(print, strFile))
        return false;
    int nRows = 0;
    try {
        CMDaoRecordset rs(database);
        rs.Open(strSql);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ++nRows;
            if (!fnRow(rs)) {
                print.Close();
                return false;
            }
        }
        if (fnEnd)
            fnEnd();
    } catch (const CMDaoException& e) {
        print.Close();
        HandleDaoException(e, m_ui);
        return false;
    }
    return FinishReport(print, nRows);
}

std::string PlantReportEngine::UnitAbbreviation(int nUnit)
{
    CMDaoRecordset rs(m_inventoryDb);
    rs.Open("SELECT uni_abbr FROM Unidef WHERE uni_id=" + std::to_string(nUnit));
    return rs.IsEOF() ? std::string() : FieldText(rs, 0);
}
