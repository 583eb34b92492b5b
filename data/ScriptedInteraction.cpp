/*
 * Stands in for the user without a display: each message and question is recorded in order, each
 * answer comes from its queue until that runs dry and then from the default, and the chosen answer
 * is echoed after the text.
 */
#include "ScriptedInteraction.h"

#include <ostream>

namespace {

void Echo(std::ostream* pEcho, const std::string& strCaption, const std::string& strText)
{
    if (pEcho != nullptr)
        *pEcho << strCaption << ": " << strText << '\n' << std::flush;
}

}  // namespace

void ScriptedInteraction::ShowMessage(const std::string& strText, const std::string& strCaption, Icon icon)
{
    m_messages.push_back({strText, strCaption, icon});
    Echo(m_pEcho, strCaption, strText);
}

bool ScriptedInteraction::AskYesNo(const std::string& strText, const std::string& strCaption, Icon icon)
{
    m_questions.push_back({strText, strCaption, icon});
    // An empty queue gives m_bDefaultYes; each call consumes at most one queued answer.
    bool bYes = m_bDefaultYes;
    if (!m_yesNoAnswers.empty()) {
        bYes = m_yesNoAnswers.front();
        m_yesNoAnswers.pop_front();
    }
    // The echo shows the answer given, e.g. "Save: Overwrite? [No]" when the default No answers.
    Echo(m_pEcho, strCaption, strText + (bYes ? " [Yes]" : " [No]"));
    return bYes;
}

UserInteraction::Answer ScriptedInteraction::AskContinue(const std::string& strText, const std::string& strCaption)
{
    m_questions.push_back({strText, strCaption, Icon::Question});
    Answer answer = m_defaultContinue;
    if (!m_continueAnswers.empty()) {
        answer = m_continueAnswers.front();
        m_continueAnswers.pop_front();
    }
    const char* pszAnswer = answer == Answer::Yes ? " [Yes]" : answer == Answer::YesToAll ? " [Yes to All]" : " [No]";
    Echo(m_pEcho, strCaption, strText + pszAnswer);
    return answer;
}

// The arguments are ignored; choices are taken in order and an empty queue counts as a cancel.
std::optional<std::string> ScriptedInteraction::ChooseOpenFile(const std::string&, const std::string&,
                                                               const std::string&)
{
    if (m_fileChoices.empty())
        return std::nullopt;
    auto choice = m_fileChoices.front();
    m_fileChoices.pop_front();
    return choice;
}

std::optional<std::string> ScriptedInteraction::ChooseSaveFile(const std::string& strTitle,
                                                               const std::string& strFilter,
                                                               const std::string& strDefaultExt)
{
    // Open and save choices share one queue, so scripts list them in the order the dialogs appear.
    return ChooseOpenFile(strTitle, strFilter, strDefaultExt);
}

void ScriptedInteraction::SetProgressRange(int nLower, int nUpper)
{
    m_nProgressLower = nLower;
    m_nProgressUpper = nUpper;
}

void ScriptedInteraction::SetProgressPos(int nPos)
{
    m_nProgressPos = nPos;
    // CancelRequested compares this count of calls, not the position, with m_nCancelAtStep.
    ++m_nProgressSteps;
}

std::vector<std::string> ScriptedInteraction::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const auto& message : m_messages)
        texts.push_back(message.m_strText);
    return texts;
}

void ScriptedInteraction::Clear()
{
    // Only the records are cleared; queued answers, defaults and progress counters stay.
    m_messages.clear();
    m_questions.clear();
}
