/*
 * Totals point source emissions per IPPC code (with its NOSE-P) or per NACE code, chosen by
 * m_kind. LoadLists reads the pollutants with parallel abbreviation and unit lists, selects the
 * IPPC_Pol pollutants or all of them, and loads the codes. During a run StartPart finds each plant
 * part's code and BookPart adds its amounts into m_dCodeEmission, a flat array of code by selected
 * pollutant. PrintEmissions prints one detail per code row with one detail per selected pollutant.
 * ClearEmissions must follow LoadLists, because the array is sized from the code count and the
 * selection.
 */
#include "IppcNaceReports.h"

#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "CMPRINTOBJ.h"
#include "FieldValues.h"
#include "UserInteraction.h"

CodeReportEngine::CodeReportEngine(Kind kind, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                                   std::string strProgramDir, UserInteraction& ui)
    : PlantReportEngine(inventoryDb, auxDb, std::move(strProgramDir), ui), m_kind(kind)
{
}

bool CodeReportEngine::LoadLists()
{
    // All lists are cleared so a repeated load does not append. m_abbreviations and m_unitTexts
    // stay index-parallel to the pollutant items, which PrintEmissions reaches through
    // IndexOfColumn.
    PollutantList& pollutants = m_lists.m_pollutants;
    pollutants.Clear();
    m_abbreviations.clear();
    m_unitTexts.clear();
    m_codes.clear();
    try {
        CMDaoRecordset rs(m_inventoryDb);
        // A pollutant whose reporting unit has no Unidef row is left out.
        rs.Open("SELECT a.pol_id,a.pol_abbr,a.pol_uni_re,b.uni_abbr FROM Pollutants a,Unidef b WHERE a.pol_uni_re = "
                "b.uni_id ORDER BY pol_id");
        for (; !rs.IsEOF(); rs.MoveNext()) {
            Pollutant pollutant;
            pollutant.m_strPolId = FieldText(rs, 0);
            pollutant.m_nUnit = FieldInt(rs, 2);
            pollutants.Append(std::move(pollutant));
            m_abbreviations.push_back(FieldText(rs, 1));
            m_unitTexts.push_back(FieldText(rs, 3));
        }
        rs.Close();

        std::vector<std::string> selection;
        // IPPC reports only the pollutants listed in IPPC_Pol; NACE selects every pollutant that
        // was read.
        if (m_kind == Kind::Ippc) {
            CMDaoRecordset ippcPollutants(m_auxDb);
            ippcPollutants.Open("SELECT pol_id FROM IPPC_Pol");
            for (; !ippcPollutants.IsEOF(); ippcPollutants.MoveNext())
                selection.push_back(FieldText(ippcPollutants, 0));
        } else {
            for (const Pollutant& pollutant : pollutants.m_items)
                selection.push_back(pollutant.m_strPolId);
        }
        // A pol_id without a pollutant selects nothing; one listed twice is selected once.
        pollutants.Select(selection);

        CMDaoRecordset codes(m_auxDb);
        if (m_kind == Kind::Ippc) {
            // IPPC codes pair with NOSE-P, while NACE codes carry an empty second field.
            codes.Open("SELECT ippc_code,nose_p FROM IPPC ORDER BY ippc_code,nose_p");
            for (; !codes.IsEOF(); codes.MoveNext())
                m_codes.push_back({FieldText(codes, 0), FieldText(codes, 1)});
        } else {
            codes.Open("SELECT nace_code FROM NACE ORDER BY nace_code");
            for (; !codes.IsEOF(); codes.MoveNext())
                m_codes.push_back({FieldText(codes, 0), ""});
        }
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    return true;
}

// The first match wins and -1 means none. For NACE the NOSE-P argument is ignored.
int CodeReportEngine::FindCode(const std::string& strCode, const std::string& strNoseP) const
{
    for (size_t c = 0; c < m_codes.size(); ++c)
        if (m_codes[c].m_strCode == strCode && (m_kind == Kind::Nace || m_codes[c].m_strNoseP == strNoseP))
            return static_cast<int>(c);
    return -1;
}

double CodeReportEngine::CodeEmission(int c, int k) const
{
    // Example: with 3 selected pollutants, c = 2 and k = 1 give index 7. A negative c, or an index
    // past the array, reads as 0.
    const size_t nIndex = static_cast<size_t>(c) * static_cast<size_t>(m_lists.m_pollutants.SelectedCount()) + k;
    return c >= 0 && nIndex < m_dCodeEmission.size() ? m_dCodeEmission[nIndex] : 0.0;
}

void CodeReportEngine::ClearEmissions()
{
    // Sized as codes times selected pollutants and zeroed, so BookPart can index any found code.
    m_dCodeEmission.assign(m_codes.size() * static_cast<size_t>(m_lists.m_pollutants.SelectedCount()), 0.0);
}

void CodeReportEngine::KeepEmissions()
{
    m_dKeptCodeEmission = m_dCodeEmission;
}

void CodeReportEngine::RestoreEmissions()
{
    // The kept array is moved out, so each Restore needs a Keep before it to give the same values
    // again.
    m_dCodeEmission = std::move(m_dKeptCodeEmission);
}

std::string CodeReportEngine::PartsQuery() const
{
    // Both queries order by plant, part and SNAP; the IPPC query has one more column, nose_p,
    // after the code.
    if (m_kind == Kind::Ippc)
        return "SELECT a.lps_id,a.part_id,a.snap_id,b.nuts3_id,b.ippc_code,b.nose_p FROM Lps_parts a,Lps_def b WHERE "
               "a.lps_id=b.lps_id ORDER BY a.lps_id,a.part_id,a.snap_id";
    return "SELECT a.lps_id,a.part_id,a.snap_id,b.nuts3_id,b.nace_code FROM Lps_parts a,Lps_def b WHERE "
           "a.lps_id=b.lps_id ORDER BY a.lps_id,a.part_id,a.snap_id";
}

bool CodeReportEngine::StartPart(const PlantPart& part)
{
    // Reset first so that BookPart books nothing for a part without a known code.
    m_nPartCode = -1;
    // The first part code is the IPPC or NACE code and the second is the NOSE-P.
    const std::string strCode = part.m_codes.empty() ? std::string() : part.m_codes[0];
    const std::string strNoseP = part.m_codes.size() > 1 ? part.m_codes[1] : std::string();
    // A plant without a code is calculated but counted nowhere.
    if (strCode.empty())
        return true;
    m_nPartCode = FindCode(strCode, strNoseP);
    if (m_nPartCode >= 0)
        return true;
    // The line stops the report: it is also shown.
    const std::string strLine = m_kind == Kind::Ippc
                                    ? "Unknown IPPC code " + strCode + " " + strNoseP + " for PS " + part.m_strLpsId + "."
                                    : "Unknown NACE code " + strCode + " for PS " + part.m_strLpsId + ".";
    m_log.Write(strLine + "\n");
    // Returning false stops the report.
    m_ui.ShowMessage(strLine, "Error", UserInteraction::Icon::Stop);
    return false;
}

void CodeReportEngine::BookPart(const PlantPart&, const std::vector<double>& amounts)
{
    if (m_nPartCode < 0)
        return;
    const PollutantList& pollutants = m_lists.m_pollutants;
    const size_t nSelected = static_cast<size_t>(pollutants.SelectedCount());
    // amounts is indexed by pollutant list position (IndexOfColumn), while the emission array is
    // indexed by selected column k.
    for (int k = 0; k < pollutants.SelectedCount(); ++k)
        m_dCodeEmission[static_cast<size_t>(m_nPartCode) * nSelected + static_cast<size_t>(k)] +=
            amounts[static_cast<size_t>(pollutants.IndexOfColumn(k))];
}

bool CodeReportEngine::PrintEmissions(CMPRINTOBJ& print)
{
    const bool bIppc = m_kind == Kind::Ippc;
    const std::string strSql = bIppc ? "SELECT ippc_code,nose_p,ippc_name,nose_name,threshold FROM IPPC ORDER BY ippc_code,nose_p"
                                     : "SELECT nace_code,nace_name FROM NACE ORDER BY nace_code";
    const PollutantList& pollutants = m_lists.m_pollutants;
    // RunReport calls the lambda for each code row; a false return from it, after a failed
    // AddDetail, stops the report.
    return RunReport(print, bIppc ? "IPPC.mrp" : "NACE.mrp", m_auxDb, strSql, [&](const CMDaoRecordset& rs) {
        CMREGOBJ* pCode = print.AddDetail("MainDet");
        if (pCode == nullptr)
            return false;
        // The row's own code finds its emissions, so a code added to the table since the
        // lists were loaded shows zeros instead of another code's emissions.
        const std::string strCode = FieldText(rs, 0);
        const int c = FindCode(strCode, bIppc ? FieldText(rs, 1) : std::string());
        const std::string strSubject =
            bIppc ? "IPPC code " + strCode + " " + FieldText(rs, 1) : "NACE code " + strCode;
        // m_strSubject names the current code, and later the code and pollutant, before each
        // number is set.
        m_strSubject = strSubject;
        if (bIppc) {
            pCode->SetText("IPPC_code", strCode);
            pCode->SetText("NOSE_P", FieldText(rs, 1));
            pCode->SetText("IPPC_name", FieldText(rs, 2));
            pCode->SetText("NOSE_name", FieldText(rs, 3));
            pCode->SetText("Threshold", FieldText(rs, 4));
        } else {
            pCode->SetText("NACE_code", strCode);
            pCode->SetText("NACE_name", FieldText(rs, 1));
        }
        for (int k = 0; k < pollutants.SelectedCount(); ++k) {
            const size_t p = static_cast<size_t>(pollutants.IndexOfColumn(k));
            CMREGOBJ* pEmission = print.AddDetail("EmisDet");
            if (pEmission == nullptr)
                return false;
            CollectNumberWarnings(print);
            m_strSubject = strSubject + ", pollutant " + m_abbreviations[p];
            pEmission->SetText("pol_id", m_abbreviations[p]);
            // A code row not found in the loaded lists (c = -1) prints 0.
            pEmission->SetNumber("emission", CodeEmission(c, k));
            pEmission->SetText("uni_abbr", m_unitTexts[p]);
        }
        return true;
    });
}
