#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CMForm.h"
#include "TableFormBase.h"

class QtInteraction;

// The window of a table form (CFMPTABLE, CFMPTABLE1, ...): the caption, the grid showing the
// engine's converted table, Close, and the export button of its kind. The engine reads the
// calculation form's results by reference, so the window must close before that form.
class CTableFormWindow : public CMForm {
    Q_OBJECT
public:
    enum class Export { None, CrfXml };
    static constexpr int kTemplateId = 258;

    // The engine is made with the interaction the window hands it (pUi, or the window's own
    // dialogs when null).
    using EngineFactory = std::function<std::unique_ptr<TableFormBase>(UserInteraction& ui)>;
    CTableFormWindow(const EngineFactory& makeEngine, Export exportKind, UserInteraction* pUi);
    ~CTableFormWindow() override;

    TableFormBase& Engine() { return *m_pEngine; }
    // Loads the table and, with the auto-run flag, converts it at once; the title becomes the
    // window's caption.
    bool InitForm() override;

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;

private:
    void OnXml();

    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<TableFormBase> m_pEngine;
    Export m_export;
};
