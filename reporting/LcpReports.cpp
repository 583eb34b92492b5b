/*
 * Fills the large-combustion-plant reports LCPA, LCPB and LCPC from the inventory and books the
 * plant pass per part. LoadPollutants finds the list positions of the two pollutant codes. During
 * a pass, StartPart gives each (lps_id, part_id) a position and a pair of emission slots, and
 * BookPart adds the two pollutants' amounts there, so LoadPollutants must run before the pass or
 * nothing is booked. PrintEmissions reads those slots back through PartPosition and PartEmission.
 * Every report query carries the LCP choice as a filter, and m_strSubject is set before numbers
 * are written so that their warnings name the plant, part, stack or fuel group.
 */
#include "LcpReports.h"

#include <algorithm>
#include <cstdlib>

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CMPRINTOBJ.h"
#include "FieldValues.h"
#include "PassSupport.h"
#include "UserInteraction.h"

namespace {

// The pollutant codes of the two emission slots; k 0 and k 1 here are the same k as in
// m_nPollutant and PartEmission.
constexpr const char* kPollutantCodes[2] = {"001", "002"};

// Replaces the one "%s" of a report query by the filter.
std::string WithFilter(const std::string& strSql, const std::string& strFilter)
{
    // Only the first "%s" is replaced; for example the choice kNew with alias "b" puts
    // "b.lcp_flag=1" into the WHERE clause.
    return pass_support::Format(strSql.c_str(), {strFilter});
}

// Sets the texts of the named objects from the columns of the current row; a number column
// is set as a number text, so that a value its box cannot show is marked, never cut.
void SetColumns(CMREGOBJ& region, const CMDaoRecordset& rs, std::initializer_list<LcpReportEngine::Column> columns)
{
    // Objects are filled in list order, and m_nColumn is the query column, so LCPA and LCPB can
    // feed objects from different query positions through the same helper.
    for (const LcpReportEngine::Column& column : columns) {
        if (column.m_bNumber)
            region.SetNumberText(column.m_pszName, FieldText(rs, column.m_nColumn));
        else
            region.SetText(column.m_pszName, FieldText(rs, column.m_nColumn));
    }
}

// The plant header of LCPA and LCPB at every change of lps_id; false when the template lacks it.
bool AddPlantHeader(CMPRINTOBJ& print, const CMDaoRecordset& rs, std::string& strLastPlant, bool& bFirst)
{
    // Both the LCPA and LCPB queries put lps_id in column 0 and lps_name in column 1. bFirst
    // forces a header on the first row even when its lps_id is empty and so equal to the still
    // empty strLastPlant.
    const std::string strLpsId = FieldText(rs, 0);
    if (!bFirst && strLpsId == strLastPlant)
        return true;
    bFirst = false;
    strLastPlant = strLpsId;
    CMREGOBJ* pPlant = print.AddDetail("LpsDet");
    if (pPlant == nullptr)
        return false;
    pPlant->SetText("lps_id", strLpsId);
    pPlant->SetText("lps_name", FieldText(rs, 1));
    return true;
}

}  // namespace

LcpReportEngine::LcpReportEngine(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir,
                                 UserInteraction& ui)
    : PlantReportEngine(inventoryDb, auxDb, std::move(strProgramDir), ui)
{
}

bool LcpReportEngine::LoadPollutants()
{
    PollutantList& pollutants = m_lists.m_pollutants;
    pollutants.Clear();
    // The positions are reset first, so a database failure below leaves both at -1 and the pass
    // then books nothing for them.
    m_nPollutant[0] = m_nPollutant[1] = -1;
    try {
        CMDaoRecordset rs(m_inventoryDb);
        rs.Open("SELECT pol_id,pol_uni_re\t\t\t      FROM pollutants\t\t\t\t  ORDER BY pol_id");
        for (; !rs.IsEOF(); rs.MoveNext()) {
            Pollutant pollutant;
            pollutant.m_strPolId = FieldText(rs, 0);
            pollutant.m_nUnit = FieldInt(rs, 1);
            pollutants.Append(std::move(pollutant));
        }
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    // Selection and lookup run only after a complete read; a code the inventory lacks gets -1,
    // which LogPassNotes reports and BookPart skips.
    pollutants.Select({kPollutantCodes[0], kPollutantCodes[1]});
    for (int k = 0; k < 2; ++k)
        m_nPollutant[k] = pollutants.Find(kPollutantCodes[k]);
    return true;
}

std::string LcpReportEngine::LcpFlagLabel(int nFlag)
{
    // The flag value is the label index: 0 gives "No", 1 "New", 2 "Old", and 7 gives "Other (7)".
    static const char* const labels[] = {"No", "New", "Old"};
    if (nFlag >= 0 && nFlag <= 2)
        return labels[nFlag];
    return "Other (" + std::to_string(nFlag) + ")";
}

std::string LcpReportEngine::LcpFilter(const char* pszAlias) const
{
    const std::string strColumn = std::string(pszAlias) + ".lcp_flag";
    // kNewOld takes every positive flag; any other choice is clamped into 0 to 2, so -1 filters on
    // 0 and 5 on 2.
    if (m_nLcpChoice == kNewOld)
        return strColumn + ">0";
    return strColumn + "=" + std::to_string(std::clamp(m_nLcpChoice, 0, 2));
}

void LcpReportEngine::ClearEmissions()
{
    // Both tables are emptied together, so no position can point into slots of an earlier pass.
    m_dPartEmission.clear();
    m_partPositions.clear();
}

void LcpReportEngine::KeepEmissions()
{
    // Copies rather than moves: the current tables stay in use while the copy waits for
    // RestoreEmissions.
    m_dKeptPartEmission = m_dPartEmission;
    m_keptPartPositions = m_partPositions;
}

void LcpReportEngine::RestoreEmissions()
{
    // Moves the kept tables back, so after this the kept members hold no copy to restore a second
    // time.
    m_dPartEmission = std::move(m_dKeptPartEmission);
    m_partPositions = std::move(m_keptPartPositions);
}

void LcpReportEngine::LogPassNotes()
{
    // A missing pollutant leaves its emissions at 0 instead of taking the other one's place.
    for (int k = 0; k < 2; ++k)
        if (m_nPollutant[k] < 0)
            m_log.Write(std::string("Pollutant ") + kPollutantCodes[k]
                        + " is not in pollutants: the LCP emissions report shows 0 for it.\n");
}

std::string LcpReportEngine::PartsQuery() const
{
    // Rows come in lps_id, part_id, snap_id order, so one part arrives in several rows when
    // Lps_parts holds it with several snap_id values; nuts3_id comes from the plant definition
    // joined on lps_id.
    return "SELECT a.lps_id,a.part_id,a.snap_id,b.nuts3_id FROM Lps_parts a,Lps_def b WHERE a.lps_id=b.lps_id"
           " ORDER BY a.lps_id,a.part_id,a.snap_id";
}

bool LcpReportEngine::StartPart(const PlantPart& part)
{
    // emplace keeps the first position given to a (lps_id, part_id) pair; a later row of the same
    // part does not move it.
    m_partPositions.emplace(std::make_pair(part.m_strLpsId, part.m_strPartId), part.m_nPosition);
    // Two slots per position: position 3 needs size 8 and uses indexes 6 and 7. The vector only
    // grows; new slots start at 0 and existing sums are kept.
    const size_t nSize = 2 * static_cast<size_t>(part.m_nPosition + 1);
    if (m_dPartEmission.size() < nSize)
        m_dPartEmission.resize(nSize, 0.0);
    return true;
}

void LcpReportEngine::BookPart(const PlantPart& part, const std::vector<double>& amounts)
{
    // amounts is indexed by pollutant list position, so m_nPollutant maps each slot to its entry;
    // a pollutant at -1 adds nothing and its slot stays 0.
    for (int k = 0; k < 2; ++k)
        if (m_nPollutant[k] >= 0)
            m_dPartEmission[2 * static_cast<size_t>(part.m_nPosition) + k] += amounts[static_cast<size_t>(m_nPollutant[k])];
}

double LcpReportEngine::PartEmission(int nPart, int k) const
{
    // A negative nPart would wrap as size_t, hence the nPart >= 0 test before indexing. Example:
    // nPart 2 and k 1 read index 5; -1 or a position past the last pass gives 0.
    const size_t nIndex = 2 * static_cast<size_t>(nPart) + static_cast<size_t>(k);
    return nPart >= 0 && nIndex < m_dPartEmission.size() ? m_dPartEmission[nIndex] : 0.0;
}

int LcpReportEngine::PartPosition(const std::string& strLpsId, const std::string& strPartId) const
{
    const auto found = m_partPositions.find({strLpsId, strPartId});
    return found == m_partPositions.end() ? -1 : found->second;
}

bool LcpReportEngine::PrintPlantLines(CMPRINTOBJ& print, const char* pszFile, const std::string& strSql,
                                      std::initializer_list<Column> columns, int nFlagColumn, const char* pszLine)
{
    std::string strLastPlant;
    bool bFirst = true;
    // strLastPlant and bFirst live across the row callbacks, so each header check sees the
    // previous row's plant.
    return RunReport(print, pszFile, m_inventoryDb, strSql, [&](const CMDaoRecordset& rs) {
        // The first column of a line names it: the part (LCPA) or the stack (LCPB).
        m_strSubject = "Plant " + FieldText(rs, 0) + ", " + pszLine + " " + FieldText(rs, columns.begin()->m_nColumn);
        if (!AddPlantHeader(print, rs, strLastPlant, bFirst))
            return false;
        CMREGOBJ* pLine = print.AddDetail("MainDet");
        if (pLine == nullptr)
            return false;
        SetColumns(*pLine, rs, columns);
        // The flag column is read as a number and shown through LcpFlagLabel, not as its raw text.
        pLine->SetText("lcp_flag", LcpFlagLabel(FieldInt(rs, nFlagColumn)));
        return true;
    });
}

bool LcpReportEngine::PrintPlantsAndParts(CMPRINTOBJ& print)
{
    const std::string strSql = WithFilter(
        "SELECT a.lps_id, a.lps_name, b.part_id, a.nuts3_id, b.snap_id,c.spl_id, c.fuel_id, c.lpsrat_val, "
        "d.uni_abbr,b.lcp_flag\t\t\t\tFROM Lps_def a,Lps_parts b,Lps_rates c,Unidef d\t\t\t\tWHERE a.lps_id=b.lps_id "
        "AND b.lps_id = c.lps_id AND b.part_id=c.part_id AND c.uni_id=d.uni_id AND %s\t\t\t\tORDER BY a.lps_name, "
        "b.part_id, c.fuel_id",
        LcpFilter("b"));
    return PrintPlantLines(print, "LCPA.mrp", strSql,
                           {{"part_id", 2}, {"nuts3_id", 3}, {"snap_id", 4}, {"spl_id", 5}, {"fuel_id", 6},
                            {"lpsrat_val", 7, true}, {"uni_abbr", 8}},
                           9, "part");
}

bool LcpReportEngine::PrintStacks(CMPRINTOBJ& print)
{
    // One line per part and stack: a stack serving two parts is listed twice.
    const std::string strSql = WithFilter(
        "SELECT a.lps_id, a.lps_name, b.lpsst_id, a.lps_lg, a.lps_lg_c, a.lps_lt, a.lps_lt_c, b.lpsst_he, "
        "b.lpsst_out, b.lpsst_tmp, b.lpsst_flr,d.perc,c.lcp_flag\t\tFROM Lps_def a,Lps_stack b,Lps_parts c,Act_stack "
        "d\t\tWHERE a.lps_id=b.lps_id AND a.lps_id=c.lps_id AND c.lps_id=d.lps_id AND c.part_id=d.part_id AND "
        "b.lpsst_id=d.lpsst_id AND %s\t\tORDER BY a.lps_id,b.lpsst_id",
        LcpFilter("c"));
    return PrintPlantLines(print, "LCPB.mrp", strSql,
                           {{"lpsst_id", 2}, {"lps_lg", 3}, {"lps_lg_c", 4}, {"lps_lt", 5}, {"lps_lt_c", 6},
                            {"lpsst_he", 7, true}, {"lpsst_out", 8, true}, {"lpsst_tmp", 9, true},
                            {"lpsst_flr", 10, true}, {"perc", 11, true}},
                           12, "stack");
}

bool LcpReportEngine::PrintEmissions(CMPRINTOBJ& print)
{
    // One row per part and fuel group, the rows of a part together in lps_id, part_id order.
    const std::string strSql = WithFilter(
        "SELECT a.lps_id,a.lps_name,b.part_id,d.fuel_gr_id,SUM(c.lpsrat_val),b.lcp_flag\t\tFROM Lps_def "
        "a,Lps_parts b,Lps_rates c,Fuels d\t\tWHERE a.lps_id=b.lps_id AND b.lps_id = c.lps_id AND b.part_id=c.part_id "
        "AND c.fuel_id=d.fuel_id AND c.uni_id=4 AND %s\t\tGROUP BY a.lps_id, a.lps_name,b.part_id, "
        "d.fuel_gr_id,b.lcp_flag ORDER BY a.lps_id,b.part_id,d.fuel_gr_id",
        LcpFilter("b"));

    // State carried across the rows of the Emissions report: the current plant and part, the
    // part's detail region, its two emissions and the fuel summed over its fuel-group lines.
    bool bUnitsRead = false;
    std::string strUnit[2];
    std::string strPlant;
    std::string strPart;
    bool bFirst = true;
    CMREGOBJ* pPart = nullptr;
    double dEmission[2] = {0.0, 0.0};
    double dFuelTotal = 0.0;
    // The implied emission factors of the part in g (or the unit's millionth) per GJ.
    // A part is closed once; its factors' warnings name it.
    auto closePart = [&]() {
        // No factors are written when the part had no fuel line or its fuel sums to 0, which also
        // avoids a division by zero. Example: an emission of 2.5 with 50000 of fuel gives 2.5 x
        // 1000000 / 50000 = 50.
        if (pPart != nullptr && dFuelTotal != 0.0) {
            // Collecting before and after the subject change files the pending warnings under the
            // previous subject and the factors' warnings under this part.
            CollectNumberWarnings(print);
            m_strSubject = "Plant " + strPlant + ", part " + strPart;
            pPart->SetNumber("VEF1", dEmission[0] * 1000000.0 / dFuelTotal);
            pPart->SetNumber("VEF2", dEmission[1] * 1000000.0 / dFuelTotal);
            CollectNumberWarnings(print);
        }
        // Clearing pPart makes any further call before the next part write nothing, whether it
        // comes from the next part or through RunReport.
        pPart = nullptr;
    };
    return RunReport(
        print, "LCPC.mrp", m_inventoryDb, strSql,
        [&](const CMDaoRecordset& rs) {
            // The units are looked up once, at the first row, from the reporting units of the
            // loaded pollutants; a missing pollutant keeps an empty unit.
            if (!bUnitsRead) {
                for (int k = 0; k < 2; ++k)
                    if (m_nPollutant[k] >= 0)
                        strUnit[k] = UnitAbbreviation(m_lists.m_pollutants.m_items[static_cast<size_t>(m_nPollutant[k])].m_nUnit);
                bUnitsRead = true;
            }
            const std::string strLpsId = FieldText(rs, 0);
            const std::string strPartId = FieldText(rs, 2);
            // A new plant always starts a new part, even when two plants use the same part_id
            // text.
            const bool bNewPlant = bFirst || strLpsId != strPlant;
            const bool bNewPart = bNewPlant || strPartId != strPart;
            // The previous part is closed before the subject names the new one, so its factor
            // warnings still name the old part.
            if (bNewPart) {
                closePart();
                m_strSubject = "Plant " + strLpsId + ", part " + strPartId;
            }
            if (bNewPlant) {
                CMREGOBJ* pPlant = print.AddDetail("LpsDet");
                if (pPlant == nullptr)
                    return false;
                pPlant->SetText("lps_id", strLpsId);
                pPlant->SetText("lps_name", FieldText(rs, 1));
                dFuelTotal = 0.0;
                strPlant = strLpsId;
            }
            if (bNewPart) {
                // The fuel sum restarts for each part, so the factors divide by that part's own
                // fuel only.
                dFuelTotal = 0.0;
                pPart = print.AddDetail("PartDet");
                if (pPart == nullptr)
                    return false;
                pPart->SetText("part_id", strPartId);
                pPart->SetText("lcp_flag", LcpFlagLabel(FieldInt(rs, 5)));
                // The emissions come from the last calculation; a part that pass never saw has
                // position -1 and shows 0.
                const int nPart = PartPosition(strLpsId, strPartId);
                for (int k = 0; k < 2; ++k)
                    dEmission[k] = PartEmission(nPart, k);
                pPart->SetNumber("Emis1", dEmission[0]);
                pPart->SetText("uni_abbr1", strUnit[0]);
                pPart->SetNumber("Emis2", dEmission[1]);
                pPart->SetText("uni_abbr2", strUnit[1]);
                strPart = strPartId;
            }
            bFirst = false;
            const std::string strGroup = FieldText(rs, 3);
            // A row with an empty fuel group gets no line and adds nothing to the part's fuel.
            if (!strGroup.empty()) {
                CMREGOBJ* pLine = print.AddDetail("MainDet");
                if (pLine == nullptr)
                    return false;
                // The SUM arrives as text, and atof turns text it cannot read into 0.
                const double dSum = std::atof(FieldText(rs, 4).c_str());
                CollectNumberWarnings(print);
                m_strSubject = "Plant " + strLpsId + ", part " + strPartId + ", fuel group " + strGroup;
                pLine->SetText("fuel_id", strGroup);
                pLine->SetNumber("lpsrat_val", dSum);
                pLine->SetText("uni_abbr", "GJ");
                dFuelTotal += dSum;
            }
            return true;
        },
        closePart);
}
