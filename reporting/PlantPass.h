#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CalculationLog.h"
#include "CalculationRun.h"
#include "ReferenceLists.h"
#include "UnitConverter.h"

class CMDaoDatabase;
class CMDaoRecordset;
class CMPRINTOBJ;
class UserInteraction;

// The engine shared by the plant report forms (CFMPLCP, CFMPIPPC, CFMPNACE): their
// Calculate (log, UConvert, the plant pass booked by the form), the output choice and the
// frame of their reports. Runs without a display; the caller supplies the report engine
// with its output (printer, preview or PDF file).
class PlantReportEngine : protected PlantPassTarget {
public:
    // NUTS units a plant pass holds; one more ends the pass without a message.
    static constexpr int kNutsCapacity = 1000;

    PlantReportEngine(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction& ui);
    ~PlantReportEngine() override = default;
    PlantReportEngine(const PlantReportEngine&) = delete;
    PlantReportEngine& operator=(const PlantReportEngine&) = delete;

    // The Calculate button: false when the calculation failed or was stopped (the reason is
    // in the log or was shown). The form's emission table is zeroed first either way.
    bool Calculate();
    // True once a calculation succeeded: "Emissions" is enabled for good.
    bool HasResults() const { return m_bHasResults; }

    std::string LogPath() const { return CalculationLog::PathIn(m_strProgramDir); }
    // Path of a template of the folder "reportdir" of the program directory.
    std::string TemplatePath(const std::string& strFile) const;
    const ReferenceLists& Lists() const { return m_lists; }
    // The numbers of the last report that did not fit their boxes or were not finite and
    // were printed as the overflow mark: one sentence each, naming the plant (or code), the
    // field and the value. Emptied when a report starts.
    const std::vector<std::string>& NumberWarnings() const { return m_numberWarnings; }

    int m_nOutputChoice = 1;  // 0 print, 1 preview

protected:
    // Opens the template and fills its "RH", its "PH" (when it has one) and its "PF" with the
    // print time; false when the engine refused the template (its message was shown).
    bool OpenReport(CMPRINTOBJ& print, const std::string& strFile);
    // "No data" when no row was added, else prints or previews; false when nothing was
    // printed. The number warnings are shown (one message) before the report is handed over.
    bool FinishReport(CMPRINTOBJ& print, int nRows);
    // The frame of every report: opens the template, hands each row of the query to fnRow,
    // calls fnEnd after the last row and prints. A database failure (shown), fnRow returning
    // false (a region the template lacks) or a value the template has no box for ends the
    // report with nothing printed; the last is shown naming the template, region and field.
    bool RunReport(CMPRINTOBJ& print, const std::string& strFile, CMDaoDatabase& database, const std::string& strSql,
                   const std::function<bool(const CMDaoRecordset&)>& fnRow, const std::function<void()>& fnEnd = {});
    // Turns the numbers the engine printed as the overflow mark since the last call into
    // number warnings about m_strSubject.
    void CollectNumberWarnings(CMPRINTOBJ& print);
    // False after showing the stop message when a value setter of the report found no box
    // for its value in the template strFile.
    bool CheckFieldsFilled(CMPRINTOBJ& print, const std::string& strFile);
    // uni_abbr of a unit, empty when Unidef has no row for it. Throws CMDaoException.
    std::string UnitAbbreviation(int nUnit);

    // Zeroes the form's emission table before a pass.
    virtual void ClearEmissions() = 0;
    // Keeps the emission table of the last pass aside, and gives it back when the user cancels
    // the next one.
    virtual void KeepEmissions() = 0;
    virtual void RestoreEmissions() = 0;
    // Notes of the form written to the log at the start of the pass; nothing by default.
    virtual void LogPassNotes() {}

    bool LoadPassLists() override;

    CMDaoDatabase& m_inventoryDb;
    CMDaoDatabase& m_auxDb;
    std::string m_strProgramDir;
    UserInteraction& m_ui;
    ReferenceLists m_lists;
    CalculationLog m_log;
    UnitConverter m_converter;
    bool m_bHasResults = false;
    // What the values being filled belong to ("plant P1, part K1"), for the number warnings.
    std::string m_strSubject;
    std::vector<std::string> m_numberWarnings;

private:
    std::size_t m_nOverflowsSeen = 0;
};
