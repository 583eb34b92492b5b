#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "UserInteraction.h"

// User interaction without a display: records every message and question, answers
// questions from queues of scripted answers (then from the defaults), and can echo
// messages as "Caption: text" lines to a stream (the command line uses standard error).
class ScriptedInteraction : public UserInteraction {
public:
    struct Message {
        std::string m_strText;
        std::string m_strCaption;
        Icon m_icon;
    };

    using UserInteraction::ShowMessage;
    void ShowMessage(const std::string& strText, const std::string& strCaption, Icon icon) override;
    bool AskYesNo(const std::string& strText, const std::string& strCaption, Icon icon) override;
    Answer AskContinue(const std::string& strText, const std::string& strCaption) override;
    std::optional<std::string> ChooseOpenFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override;
    std::optional<std::string> ChooseSaveFile(const std::string& strTitle, const std::string& strFilter,
                                              const std::string& strDefaultExt) override;
    void SetProgressRange(int nLower, int nUpper) override;
    void SetProgressPos(int nPos) override;
    void BeginWaitCursor() override { ++m_nWaitDepth; }
    void EndWaitCursor() override { --m_nWaitDepth; }
    // True from the m_nCancelAtStep-th SetProgressPos call on (never when it is 0).
    bool CancelRequested() const override { return m_nCancelAtStep > 0 && m_nProgressSteps >= m_nCancelAtStep; }

    // Texts of the recorded messages, oldest first.
    std::vector<std::string> MessageTexts() const;
    void Clear();

    std::vector<Message> m_messages;   // every message box shown
    std::vector<Message> m_questions;  // every question asked
    std::deque<bool> m_yesNoAnswers;
    bool m_bDefaultYes = false;
    std::deque<Answer> m_continueAnswers;
    Answer m_defaultContinue = Answer::No;
    std::deque<std::optional<std::string>> m_fileChoices;  // no value: the user cancels
    int m_nProgressLower = 0;
    int m_nProgressUpper = 100;
    int m_nProgressPos = 0;
    int m_nProgressSteps = 0;  // number of SetProgressPos calls
    int m_nWaitDepth = 0;
    int m_nCancelAtStep = 0;
    std::ostream* m_pEcho = nullptr;
};
