/*
 * Asks the Continue question on each call until Yes to All, which then answers for all later
 * calls.
 */
#include "UserInteraction.h"

bool AskContinueOnce(UserInteraction& ui, bool& bYesToAll, const std::string& strText)
{
    if (bYesToAll)
        return true;
    switch (ui.AskContinue(strText, "Continue?")) {
    case UserInteraction::Answer::No:
        return false;
    case UserInteraction::Answer::YesToAll:
        bYesToAll = true;
        break;
    case UserInteraction::Answer::Yes:
        break;
    }
    return true;
}
