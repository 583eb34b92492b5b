#pragma once

#include <string>
#include <vector>

#include "PlantPass.h"

// The engine of the forms CFMPIPPC and CFMPNACE: the plant pass booked by the plant's IPPC
// activity (the pair ippc_code, nose_p) or by its NACE code into CodeEmissionTable, and the
// Emissions report that lists every code of the code table with one line per reported
// pollutant. IPPC reports the pollutants of IPPC_Pol, NACE all pollutants.
class CodeReportEngine : public PlantReportEngine {
public:
    enum class Kind { Ippc, Nace };

    CodeReportEngine(Kind kind, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir,
                     UserInteraction& ui);

    Kind GetKind() const { return m_kind; }

    // Opening the form: the pollutants with their abbreviations and units, the selection and
    // the code list. False after a database failure (shown); the lists keep what was read.
    bool LoadLists();

    // The Emissions report into the report engine's output (needs a successful Calculate);
    // false when nothing was printed (the message was shown).
    bool PrintEmissions(CMPRINTOBJ& print);

    // The codes of the code list: (ippc_code, nose_p) pairs, or NACE codes with an empty second.
    struct Code {
        std::string m_strCode;
        std::string m_strNoseP;
    };
    const std::vector<Code>& Codes() const { return m_codes; }
    // Position of a code in the code list (the first equal entry), or -1.
    int FindCode(const std::string& strCode, const std::string& strNoseP) const;
    // CodeEmissionTable: the emission of code position c and the k-th selected pollutant.
    double CodeEmission(int c, int k) const;

protected:
    void ClearEmissions() override;
    void KeepEmissions() override;
    void RestoreEmissions() override;
    std::string PartsQuery() const override;
    bool StartPart(const PlantPart& part) override;
    void BookPart(const PlantPart& part, const std::vector<double>& amounts) override;

private:
    Kind m_kind;
    std::vector<Code> m_codes;
    std::vector<std::string> m_abbreviations;  // pol_abbr per pollutant of the list
    std::vector<std::string> m_unitTexts;      // uni_abbr of each pollutant's reporting unit
    std::vector<double> m_dCodeEmission;       // index c x selected count + k
    std::vector<double> m_dKeptCodeEmission;   // of the last pass, while a new one runs
    int m_nPartCode = -1;                      // code position of the part being processed
};
