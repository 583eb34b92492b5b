#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PlantPass.h"

// The engine of the large-combustion-plant form CFMPLCP: its pollutant list with "001" and
// "002", the plant pass booked per part into PartEmissionTable, and the three reports LCPA
// ("PS and parts"), LCPB ("Stacks") and LCPC ("Emissions"), each restricted by the LCP
// choice.
class LcpReportEngine : public PlantReportEngine {
public:
    enum LcpChoice { kNo = 0, kNew = 1, kOld = 2, kNewOld = 3 };
    // A column of a report query and the object it fills; a number column's text is set as
    // a number (CMREGOBJ::SetNumberText).
    struct Column {
        const char* m_pszName;
        int m_nColumn;
        bool m_bNumber = false;
    };

    LcpReportEngine(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction& ui);

    // Opening the form: the pollutants with "001" and "002" selected. False after a database
    // failure (shown); the list keeps what was read.
    bool LoadPollutants();

    // The three reports into the report engine's output; false when nothing was printed
    // ("No data", a template or database failure; the message was shown).
    bool PrintPlantsAndParts(CMPRINTOBJ& print);
    bool PrintStacks(CMPRINTOBJ& print);
    // Needs a successful Calculate.
    bool PrintEmissions(CMPRINTOBJ& print);

    // The text of an lcp_flag: "No", "New", "Old", and "Other (n)" for any other value.
    static std::string LcpFlagLabel(int nFlag);
    // The row filter of the LCP choice on the parts table of that alias.
    std::string LcpFilter(const char* pszAlias) const;

    // PartEmissionTable: the emission of "001" (k 0) or "002" (k 1) of the part at position
    // m of the calculation's part order, in the pollutant's reporting unit; 0 for no such part.
    double PartEmission(int nPart, int k) const;
    // Position of a part in the last calculation's part order, or -1.
    int PartPosition(const std::string& strLpsId, const std::string& strPartId) const;

    int m_nLcpChoice = kNo;

protected:
    void ClearEmissions() override;
    void KeepEmissions() override;
    void RestoreEmissions() override;
    void LogPassNotes() override;
    std::string PartsQuery() const override;
    bool StartPart(const PlantPart& part) override;
    void BookPart(const PlantPart& part, const std::vector<double>& amounts) override;

private:
    // LCPA and LCPB: a plant header at every change of lps_id, then a line with the named
    // columns of the row and the label of the lcp_flag column; pszLine says what the first
    // of the columns names ("part", "stack"), for the number warnings.
    bool PrintPlantLines(CMPRINTOBJ& print, const char* pszFile, const std::string& strSql,
                         std::initializer_list<Column> columns, int nFlagColumn, const char* pszLine);

    // Index in the pollutant list of "001" and "002"; -1 when the inventory lacks one.
    int m_nPollutant[2] = {-1, -1};
    std::vector<double> m_dPartEmission;
    std::map<std::pair<std::string, std::string>, int> m_partPositions;
    // Of the last pass, while a new one runs.
    std::vector<double> m_dKeptPartEmission;
    std::map<std::pair<std::string, std::string>, int> m_keptPartPositions;
};
