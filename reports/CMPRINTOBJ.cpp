/*
 * Runs the report engine over one open template at a time. Open reads and loads the file into
 * m_pDoc, and GetRegion and AddDetail then create region instances inside its data. Print places
 * the report footer, hands the data to the output and closes the report. Detail placement keeps a
 * running vertical position in m_nPosition and a page table holding two ints per page; StartPage,
 * NewPage and ResetPages change the page count. After Close, m_pDoc is null, so the public calls
 * return null or false or do nothing, while StartPage and PlaceReportFooter are reached only with
 * a report open.
 */
#include "CMPRINTOBJ.h"

#include <chrono>

#include <unistd.h>

#include "CMReportOutput.h"
#include "InputFile.h"
#include "UserInteraction.h"

CMPRINTOBJ::CMPRINTOBJ(UserInteraction& ui, CMReportOutput* pOutput) : m_ui(ui), m_pOutput(pOutput) {}

CMPRINTOBJ::~CMPRINTOBJ() = default;

void CMPRINTOBJ::Message(const std::string& strFormat, const std::string& strName)
{
    ShowReportMessage(m_ui, strFormat, strName);
}

void CMPRINTOBJ::Close()
{
    m_pDoc.reset();
    // After this, output of the report is no longer kept from overwriting the template path.
    m_templateGuard.Release();
}

bool CMPRINTOBJ::Open(const std::string& strPath, bool bNoDialog)
{
    // A template that is not there gets the engine's own message; a folder, a FIFO, a device
    // or a file beyond the size limit is refused by name before anything is read from it.
    if (strPath.empty() || access(strPath.c_str(), F_OK) != 0) {
        Message("Report %s neexistuje", strPath);
        return false;
    }
    std::string strBytes;
    std::string strError;
    if (!ReadInputFile(strPath, strBytes, strError, kMaxTemplateFileBytes)) {
        m_ui.ShowMessage("The report template cannot be opened: " + strError, theApplicationTitle,
                         UserInteraction::Icon::Exclamation);
        return false;
    }
    const std::vector<std::uint8_t> bytes(strBytes.begin(), strBytes.end());
    strBytes = std::string();
    // The previous report is dropped only once the new file is in hand; from here on, m_pDoc is
    // already reset, so any failure leaves no report open.
    Close();
    try {
        m_pDoc = LoadTemplate(bytes, &m_ui);
    } catch (const std::exception& e) {
        m_ui.ShowMessage("The report template " + strPath + " cannot be read: " + e.what() + ".", theApplicationTitle,
                         UserInteraction::Icon::Exclamation);
        return false;
    }
    // The report's output never replaces the template it was made from.
    m_templateGuard = InputFileGuard(strPath, "the report template");
    CMRData& data = m_pDoc->m_data;
    data.m_pUi = &m_ui;
    data.ResetFilling();
    // The dialog runs only with an output and without bNoDialog; cancelling it closes the report
    // just loaded, and accepting it clears the template's ask-printer flag.
    if (!bNoDialog && m_pOutput) {
        if (!m_pOutput->AskPrintSettings(data)) {
            Close();
            return false;
        }
        data.m_bAskPrinter = 0;
    }
    if (m_pOutput) {
        // A size from the output replaces the template's page width and height, and AddDetail
        // computes its page bottom from these values.
        if (auto size = m_pOutput->PrintablePageSize(data)) {
            data.m_dPageWidth = size->first;
            data.m_dPageHeight = size->second;
        }
    }
    return true;
}

CMREGOBJ* CMPRINTOBJ::GetRegion(const std::string& strName)
{
    if (!m_pDoc)
        return nullptr;
    CMRData& data = m_pDoc->m_data;
    // Only the four fixed names have a slot, and each slot holds one instance per open report, so
    // a second request for the same name is refused.
    std::unique_ptr<CMREGOBJ>* pSlot = strName == "PH"   ? &data.m_pPH
                                       : strName == "PF" ? &data.m_pPF
                                       : strName == "RH" ? &data.m_pRH
                                       : strName == "RF" ? &data.m_pRF
                                                         : nullptr;
    if (pSlot && *pSlot) {
        Message("%s uz existuje", strName);
        return nullptr;
    }
    // A fixed name whose region the template lacks gets the same message as an unknown name.
    const CMREGOBJ* pRegion = data.FindRegion(strName);
    if (!pSlot || !pRegion) {
        Message("Region %s neexistuje ", strName);
        return nullptr;
    }
    *pSlot = data.NewInstance(*pRegion);
    return pSlot->get();
}

void CMPRINTOBJ::StartPage()
{
    // Page p's pair sits at m_pageTable[2p] (first detail index) and [2p+1] (last). A new page
    // starts empty, with last below first: with 5 details so far it is (5, 4), and AddDetail
    // raises the last index as it appends.
    CMRData& data = m_pDoc->m_data;
    ++data.m_nPageCount;
    int nNext = static_cast<int>(data.m_details.size());
    data.m_pageTable.push_back(nNext);
    data.m_pageTable.push_back(nNext - 1);
}

CMREGOBJ* CMPRINTOBJ::AddDetail(const std::string& strName)
{
    if (!m_pDoc)
        return nullptr;
    CMRData& data = m_pDoc->m_data;
    const CMREGOBJ* pRegion = data.FindRegion(strName);
    if (!pRegion) {
        Message("Detail %s neexistuje ", strName);
        return nullptr;
    }
    // Positions are summed in 64 bits from clamped lengths, so no template can overflow them.
    const std::int64_t nTopMargin = ClampReportUnits(data.m_dTopMargin);
    const std::int64_t nPageBottom = ClampReportUnits(data.m_dPageHeight - data.m_dBottomMargin);
    // Position 0 means nothing is placed on this page yet, so the detail goes below the top margin
    // and page header, and on page 0 also below the report header. With a margin of 50, RH 100 and
    // PH 40, it starts at 190.
    if (data.m_nPosition == 0)
        data.m_nPosition = ClampReportUnits(nTopMargin + (data.m_nPageCount == 0 ? HeightOf(data.m_pRH) : 0) +
                                            HeightOf(data.m_pPH));

    const std::int64_t nHeight = pRegion->Height();
    // This is the room above the page footer: with a page height of 1000, a bottom margin of 50
    // and PF 30, the page bottom is 950 and a detail at 190 has 730.
    const std::int64_t nRoom = nPageBottom - data.m_nPosition - HeightOf(data.m_pPF);
    if (nRoom < nHeight) {
        const std::int64_t nFreshStart = nTopMargin + HeightOf(data.m_pPH);
        const std::int64_t nFreshRoom = nPageBottom - nFreshStart - HeightOf(data.m_pPF);
        const bool bPageHasDetail = data.m_pageTable[2 * data.m_nPageCount + 1] >= data.m_pageTable[2 * data.m_nPageCount];
        // A page holding a detail is always broken. An empty page is broken only when a fresh
        // page, without the report header, gives more room, so a detail taller than any page stays
        // on the empty page instead of opening page after page.
        if (bPageHasDetail || nFreshRoom > nRoom) {
            StartPage();
            data.m_nPosition = ClampReportUnits(nFreshStart);
        }
    }

    std::unique_ptr<CMREGOBJ> pInstance = data.NewInstance(*pRegion);
    pInstance->m_nTop = data.m_nPosition;
    pInstance->m_nBottom = ClampReportUnits(data.m_nPosition + nHeight);
    data.m_nPosition = pInstance->m_nBottom;
    data.m_details.push_back(std::move(pInstance));
    // The detail's top is the running position and its height pushes the position down; the
    // current page's last index then names this detail.
    data.m_pageTable[2 * data.m_nPageCount + 1] = static_cast<int>(data.m_details.size()) - 1;
    return data.m_details.back().get();
}

void CMPRINTOBJ::PlaceReportFooter()
{
    CMRData& data = m_pDoc->m_data;
    // A footer page of 0 or more means the footer is already placed, and ResetPages sets it back
    // to -1.
    if (!data.m_pRF || data.m_nReportFooterPage >= 0)
        return;
    const std::int64_t nTopMargin = ClampReportUnits(data.m_dTopMargin);
    const std::int64_t nPageBottom = ClampReportUnits(data.m_dPageHeight - data.m_dBottomMargin);
    // The start is worked out as in AddDetail but not stored, so the running position is left as
    // it was.
    std::int64_t nPosition = data.m_nPosition;
    if (nPosition == 0)
        nPosition = nTopMargin + (data.m_nPageCount == 0 ? HeightOf(data.m_pRH) : 0) + HeightOf(data.m_pPH);
    const std::int64_t nHeight = data.m_pRF->Height();
    const std::int64_t nFreshStart = nTopMargin + HeightOf(data.m_pPH);
    const std::int64_t nFreshRoom = nPageBottom - nFreshStart - HeightOf(data.m_pPF);
    const std::int64_t nRoom = nPageBottom - nPosition - HeightOf(data.m_pPF);
    // Unlike a detail, the footer moves to a fresh page whenever it does not fit and that page
    // gives more room, even if the current page holds details.
    if (nRoom < nHeight && nFreshRoom > nRoom) {
        StartPage();
        nPosition = nFreshStart;
    }
    data.m_pRF->MoveTo(ClampReportUnits(nPosition));
    // The stored page number also blocks a second placement.
    data.m_nReportFooterPage = data.m_nPageCount;
}

bool CMPRINTOBJ::Print(bool bPreview)
{
    if (!m_pDoc || !m_pOutput)
        return false;
    CMRData& data = m_pDoc->m_data;
    // The footer is placed before the data is marked ready. The report is closed whatever the
    // output returns, so another run needs a new Open.
    PlaceReportFooter();
    data.m_bReady = 1;
    bool bShown = m_pOutput->Output(data, bPreview);
    Close();
    return bShown;
}

bool CMPRINTOBJ::NewPage()
{
    // Refused while nothing is placed on the current page, so two calls in a row leave no empty
    // page.
    if (!m_pDoc || m_pDoc->m_data.m_nPosition == 0)
        return false;
    StartPage();
    // The next AddDetail starts below the page header only, because the page count is no longer 0.
    m_pDoc->m_data.m_nPosition = 0;
    return true;
}

void CMPRINTOBJ::ResetPages()
{
    if (!m_pDoc)
        return;
    CMRData& data = m_pDoc->m_data;
    data.m_details.clear();
    // Back to a single empty page 0 (pair 0, -1) with no footer placed.
    data.m_pageTable = {0, -1};
    data.m_nPageCount = 0;
    data.m_nPosition = 0;
    data.m_nReportFooterPage = -1;
}

void CMPRINTOBJ::SetCopies(int nCopies)
{
    if (m_pDoc)
        m_pDoc->m_data.m_nCopies = nCopies;
}

void CMPRINTOBJ::SetAskPrinter(bool bAsk)
{
    if (m_pDoc)
        m_pDoc->m_data.m_bAskPrinter = bAsk ? 1 : 0;
}

double OleDateOfTime(std::time_t t)
{
    // The moment is split in local time, its date is counted in civil days from 30 December 1899,
    // and the time of day is added as a fraction: 1 January 1900 at 06:00 is 2 + 21600/86400 =
    // 2.25.
    std::tm tm{};
    localtime_r(&t, &tm);
    using namespace std::chrono;
    year_month_day date{year{tm.tm_year + 1900}, month{unsigned(tm.tm_mon + 1)}, day{unsigned(tm.tm_mday)}};
    long nDays = (sys_days{date} - sys_days{year{1899} / December / 30}).count();
    return double(nDays) + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

double CurrentOleDate()
{
    return OleDateOfTime(std::time(nullptr));
}
