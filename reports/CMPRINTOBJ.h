#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "CRepdesignerDoc.h"
#include "InputFile.h"

class CMReportOutput;
class UserInteraction;

// The report engine: opens a template, instantiates its fixed regions, appends detail
// regions with page breaking and hands the filled report to its output. It never reads a
// database; values arrive through the region instances it returns (CMREGOBJ::SetText ...).
// Messages go to the user interaction with the caption "Pozor".
//
// Choices where the template model leaves room:
// - A report footer "RF" is placed when the report is printed, directly below the last
//   detail, or at the top of a page of its own (under the page header) when it does not fit.
// - A new page starts when a detail does not fit, unless the current page holds no detail
//   yet and a fresh page would offer no more room (a detail taller than a page is then
//   placed on the current page). So no page is left empty, and the page table always has
//   an entry pair for every page; a page without details (the report header alone, or a
//   report with no detail at all) has an empty pair and is drawn with its headers only.
// - GetRegion accepts only "PH", "PF", "RH" and "RF"; any other name is reported as a
//   missing region.
class CMPRINTOBJ {
public:
    // pOutput (not owned) may be set later; Print needs one.
    explicit CMPRINTOBJ(UserInteraction& ui, CMReportOutput* pOutput = nullptr);
    ~CMPRINTOBJ();
    CMPRINTOBJ(const CMPRINTOBJ&) = delete;
    CMPRINTOBJ& operator=(const CMPRINTOBJ&) = delete;

    void SetOutput(CMReportOutput* pOutput) { m_pOutput = pOutput; }

    // Loads the template file, closing any report still open once the file is read. False
    // after "Report %s neexistuje" (no such file) or after a message naming a file that is no
    // regular file or is larger than kMaxTemplateFileBytes (the open report is kept in both
    // cases), or after the message of a damaged template (the report is closed); true
    // (with an empty template) after "Nesprávna  verzia .MRP.". While the report is open its
    // template is guarded as an input file, so that no output of the report replaces it.
    bool Open(const std::string& strPath, bool bNoDialog);
    // An instance of "PH", "PF", "RH" or "RF"; null after a message when the slot is taken
    // or the template lacks the region. The engine owns the instance.
    CMREGOBJ* GetRegion(const std::string& strName);
    // Appends an instance of the named detail region, starting a new page when it does not
    // fit; null after "Detail %s neexistuje ". The engine owns the instance.
    CMREGOBJ* AddDetail(const std::string& strName);
    // Hands the report to the output (preview or print); the report is closed afterwards.
    // False when no report is open, there is no output, or the output showed nothing.
    bool Print(bool bPreview);

    // Starts a new page for the next detail when the current page holds something.
    bool NewPage();
    // Empties the report of its details and pages.
    void ResetPages();
    void SetCopies(int nCopies);
    void SetAskPrinter(bool bAsk);
    // Closes the open report, if any.
    void Close();

    // The open report, or null.
    CRepdesignerDoc* Document() const { return m_pDoc.get(); }

private:
    void Message(const std::string& strFormat, const std::string& strName);
    // Height of a fixed region instance, 0 when there is none.
    static int HeightOf(const std::unique_ptr<CMREGOBJ>& pRegion) { return pRegion ? pRegion->Height() : 0; }
    // Starts page m_nPageCount + 1 with its empty entry pair.
    void StartPage();
    void PlaceReportFooter();

    UserInteraction& m_ui;
    CMReportOutput* m_pOutput;
    std::unique_ptr<CRepdesignerDoc> m_pDoc;
    InputFileGuard m_templateGuard;
};

// Days since 30 December 1899 of a moment, in local time.
double OleDateOfTime(std::time_t t);
// The current local date and time as days since 30 December 1899.
double CurrentOleDate();
