#pragma once

#include "CalculationLog.h"
#include "UserInteraction.h"

namespace pass_support {

template <class MakeMessage>
bool PassesConsistencyCheck(CMDaoDatabase& database, const std::string& strSql, UserInteraction& ui,
                            CalculationLog& log, MakeMessage makeMessage)
{
    CMDaoRecordset rs(database);
    rs.Open(strSql);
    if (rs.IsEOF())
        return true;
    const std::string strMessage = makeMessage(rs);
    rs.Close();
    ui.ShowMessage(strMessage, "Error", UserInteraction::Icon::Stop);
    log.Write(strMessage + "\n");
    return false;
}

}  // namespace pass_support
