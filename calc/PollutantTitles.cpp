/*
 * Reads each pollutant's abbreviation and unit abbreviation from the inventory database into a
 * vector indexed like the pollutant list, and turns one entry into a column title.
 */
#include "PollutantTitles.h"

#include "CMDaoRecordset.h"
#include "FieldValues.h"
#include "ReferenceLists.h"

const char* PollutantTitleSql(CalcVariant variant)
{
    return IsNfrVariant(variant)
               ? "SELECT a.pol_id,a.pol_abbr,b.uni_abbr FROM pollutants a,Unidef b\t\t\t\t  WHERE a.pol_uni_re=b.uni_id ORDER BY a.pol_id"
               : "SELECT a.pol_id,a.pol_abbr,b.uni_abbr FROM pollutants a,Unidef b WHERE a.pol_uni_re=b.uni_id ORDER BY a.pol_id";
}

std::vector<PollutantTitle> ReadPollutantTitles(CalcVariant variant, CMDaoDatabase& inventoryDb,
                                                const PollutantList& pollutants)
{
    std::vector<PollutantTitle> titles(static_cast<size_t>(pollutants.Count()));
    CMDaoRecordset rs(inventoryDb);
    rs.Open(PollutantTitleSql(variant));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // Rows whose pol_id is not in the list are dropped, and a list entry that no row reaches
        // keeps m_bFound false, so ColumnTitle prints its bare pol_id.
        const int nPollutant = pollutants.Find(FieldText(rs, 0));
        if (nPollutant >= 0)
            titles[static_cast<size_t>(nPollutant)] = {FieldText(rs, 1), FieldText(rs, 2), true};
    }
    rs.Close();
    return titles;
}

std::string ColumnTitle(const PollutantTitle& title, const std::string& strPolId)
{
    return title.m_bFound ? title.m_strAbbr + " [" + title.m_strUnitAbbr + "]" : strPolId;
}
