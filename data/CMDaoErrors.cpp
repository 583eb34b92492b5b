/*
 * Turns a database error into a message box, after rolling back the innermost open transaction of
 * the given database. BeginReadSnapshot uses the same handling when a snapshot fails to begin, and
 * then returns false.
 */
#include "CMDaoErrors.h"

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "UserInteraction.h"

void HandleDaoException(const CMDaoException& e, UserInteraction& ui, CMDaoDatabase* pDatabase)
{
    std::string strText = e.m_strMessage.empty() ? "Unknown error" : e.m_strMessage;
    if (pDatabase != nullptr) {
        try {
            if (pDatabase->InTransaction())
                pDatabase->RollbackTrans();
        } catch (const CMDaoException& rollbackError) {
            // A failed rollback adds its own text on a new line below the original error.
            strText += "\n" + rollbackError.m_strMessage;
        }
    }
    ui.ShowMessage(strText, theApplicationTitle, UserInteraction::Icon::Exclamation);
}

bool BeginReadSnapshot(std::optional<ReadSnapshot>& snapshot, std::initializer_list<CMDaoDatabase*> databases,
                       UserInteraction& ui)
{
    try {
        snapshot.emplace(databases);
        return true;
    } catch (const CMDaoException& e) {
        HandleDaoException(e, ui);
        return false;
    }
}
