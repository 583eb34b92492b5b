#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CMForm.h"
#include "CellProvenance.h"
#include "TableFormBase.h"

class CCellSourcesWindow;
class CMDaoDatabase;
class ExcelConnection;
class QtInteraction;

// The window of a table form (CFMPTABLE, CFMPTABLE1, ...): the caption, the grid showing the
// engine's converted table, Close, and the export button of its kind. The engine reads the
// calculation form's results by reference, so the window must close before that form.
class CTableFormWindow : public CMForm {
    Q_OBJECT
public:
    enum class Export { None, CrfXml, NfrExcel };
    static constexpr int kTemplateId = 258;
    // The template of the NFR table forms: caption "NFR table", "&Close" and "&Excel".
    static constexpr int kNfrTemplateId = 279;

    // The engine is made with the interaction the window hands it (pUi, or the window's own
    // dialogs when null).
    using EngineFactory = std::function<std::unique_ptr<TableFormBase>(UserInteraction& ui)>;
    CTableFormWindow(const EngineFactory& makeEngine, Export exportKind, UserInteraction* pUi);
    ~CTableFormWindow() override;

    TableFormBase& Engine() { return *m_pEngine; }
    // The template's size: the form window opens at it.
    QSize sizeHint() const override { return m_templateSize; }
    // Loads the table and, with the auto-run flag, converts it at once; the title becomes the
    // window's caption (and the caption static's text, except on the NFR template's forms,
    // whose static says "NFR table").
    bool InitForm() override;
    // What the Excel button fills: the NFR calculation form's workbook connection, with the
    // NFR_Excel mapping of the auxiliary database and the template of the program directory.
    void SetWorkbook(ExcelConnection* pExcel, CMDaoDatabase* pAuxDb, std::string strProgramDir);

    // Where a number cell's explanation comes from: a calculation of the table's form that
    // records its sources (none: the cells cannot be explained). Gives the explanation of the
    // cell at a grid row and column, or none with the reason in strError (empty for a cell
    // that holds no number).
    using CellExplainer =
        std::function<std::optional<CellExplanation>(int nRow, int nColumn, std::string& strError)>;
    void SetCellExplainer(CellExplainer explain) { m_explainCell = std::move(explain); }
    // Opens the "Sources of this value" window of a number cell (a double-click on it, or its
    // context menu); null, after a message when the calculation failed, for another cell.
    CCellSourcesWindow* OpenCellSources(int nRow, int nColumn);

    // The "Select File" question of the exports: true for an existing file, no value when the
    // user cancels. The dialog by default.
    std::function<std::optional<bool>()> m_askExistingFile;

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;
    bool OnGridDblClk(CMGrid& grid, int nColumn) override;

private:
    void OnXml();
    void OnExcel();

    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<TableFormBase> m_pEngine;
    Export m_export;
    ExcelConnection* m_pExcel = nullptr;
    CMDaoDatabase* m_pAuxDb = nullptr;
    std::string m_strProgramDir;
    QSize m_templateSize;
    CellExplainer m_explainCell;
};
