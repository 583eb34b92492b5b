/*
 * Declares the shared base of the IPPC and NACE forms, built only through its protected
 * constructor by CFMPIPPC (bIppc true) and CFMPNACE (bIppc false). CodeEngine() dereferences the
 * owned m_pEngine without a check, so it relies on the constructor having created it.
 */
#pragma once

#include <memory>
#include <string>

#include "CFMPPLANTFORM.h"

class CMDaoDatabase;
class CodeReportEngine;

// The IPPC and NACE forms: Calculate, then the one Emissions report.
class CFMPCODEFORM : public CFMPPLANTFORM {
    Q_OBJECT
public:
    static constexpr int kEmissions = 1002;

    ~CFMPCODEFORM() override;
    PlantReportEngine& Engine() override;
    CodeReportEngine& CodeEngine() { return *m_pEngine; }

protected:
    CFMPCODEFORM(int nTemplateId, bool bIppc, const QString& strCaption, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                 std::string strProgramDir, UserInteraction* pUi);
    bool LoadLists() override;
    bool RunReport(int nButtonId, CMPRINTOBJ& print) override;

private:
    std::unique_ptr<CodeReportEngine> m_pEngine;
};
