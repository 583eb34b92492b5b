#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMForm.h"

class CMDaoDatabase;
class CMPRINTOBJ;
class CMPrinterOutput;
class CMReportOutput;
class CodeReportEngine;
class LcpReportEngine;
class PlantReportEngine;
class QButtonGroup;
class QProgressBar;
class QtInteraction;

// A report button of a plant report form.
struct PlantReportButton {
    int m_nId;
    const char* m_pszText;
    bool m_bNeedsCalculation;  // enabled only after a successful Calculate
};

// The base of the plant report forms' windows (CFMPLCP, CFMPIPPC, CFMPNACE): caption,
// Calculate with the progress bar 1053, the report buttons, the output choice Print / Preview,
// Export PDF and Close. The engine calculates and fills the reports; the window chooses and
// shows: Preview opens the preview window, Print the print dialog and the printer, Export PDF
// writes the pages the preview would show into a file the user chooses.
class CFMPPLANTFORM : public CMForm {
    Q_OBJECT
public:
    static constexpr int kPrint = 1082;
    static constexpr int kPreview = 1081;
    // Export PDF: a button of this program beside the output choice.
    static constexpr int kExportPdf = 1210;

    // The output for Print and Preview, made for each report run; CMPrinterOutput by default.
    using PrinterOutputFactory = std::function<std::unique_ptr<CMPrinterOutput>(UserInteraction& ui, QWidget* pParent)>;

    ~CFMPPLANTFORM() override;

    virtual PlantReportEngine& Engine() = 0;
    const std::vector<PlantReportButton>& ReportButtons() const { return m_buttons; }
    QProgressBar* ProgressBar() const { return m_pProgress; }
    // The template's size: the form window opens at it.
    QSize sizeHint() const override { return m_templateSize; }

    // Runs the report of a report button to the printer or the preview, as the output choice
    // says; false when nothing was printed or shown.
    bool PrintReport(int nButtonId);
    // Asks for a PDF file and writes the report of a report button into it, then says what was
    // written and where; false when nothing was written (cancelled, no data, a failure shown).
    bool ExportPdf(int nButtonId);
    // The file the last Export PDF wrote; empty before.
    const std::string& LastPdfPath() const { return m_strLastPdf; }

    PrinterOutputFactory m_makePrinterOutput;

protected:
    // Builds the controls: the caption text, the report buttons and the top of the row of the
    // output choice (the form's own choices go above it). pUi: where messages, questions and
    // progress go; null: dialogs and the form's own bar.
    CFMPPLANTFORM(int nTemplateId, const QString& strCaption, std::vector<PlantReportButton> buttons,
                  int nOutputRowTop, UserInteraction* pUi);

    void OnInitialUpdate() override;
    void OnCommand(int nId) override;

    virtual QString FrameTitle() const = 0;
    // Loads what the form reads once when it opens (pollutants, code lists).
    virtual bool LoadLists() = 0;
    // Fills the report of a report button and hands it to the report engine's output.
    virtual bool RunReport(int nButtonId, CMPRINTOBJ& print) = 0;
    // Reads the dialog data into the engine.
    virtual void ReadChoices();

    void EnableReports();

private:
    void OnCalculate();
    // Runs a report into the output with the wait cursor shown until the output takes over.
    bool Produce(int nButtonId, CMReportOutput& output);
    void BuildControls(const QString& strCaption, int nOutputRowTop);

    std::vector<PlantReportButton> m_buttons;
    std::unique_ptr<QtInteraction> m_pOwnUi;
    QProgressBar* m_pProgress = nullptr;
    QButtonGroup* m_pOutputGroup = nullptr;
    QSize m_templateSize;
    std::string m_strLastPdf;
};

// Reports > LCP: the large-combustion-plant reports "PS and parts", "Stacks" and "Emissions",
// restricted by the LCP choice No / New / Old / New+Old.
class CFMPLCP : public CFMPPLANTFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 276;
    static constexpr int kPlantsAndParts = 1002;
    static constexpr int kStacks = 1035;
    static constexpr int kEmissions = 1036;
    static constexpr int kLcpNo = 1039;
    static constexpr int kLcpNew = 1040;
    static constexpr int kLcpOld = 1046;
    static constexpr int kLcpNewOld = 1047;

    CFMPLCP(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi);
    ~CFMPLCP() override;

    PlantReportEngine& Engine() override;
    LcpReportEngine& LcpEngine() { return *m_pEngine; }

protected:
    QString FrameTitle() const override { return QStringLiteral("Reports - LCP"); }
    bool LoadLists() override;
    bool RunReport(int nButtonId, CMPRINTOBJ& print) override;
    void ReadChoices() override;

private:
    std::unique_ptr<LcpReportEngine> m_pEngine;
    QButtonGroup* m_pLcpGroup = nullptr;
};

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

// Reports > IPPC: emissions of the pollutants of IPPC_Pol by IPPC activity.
class CFMPIPPC : public CFMPCODEFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 278;
    CFMPIPPC(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi);

protected:
    QString FrameTitle() const override { return QStringLiteral("Reports - IPPC"); }
};

// Reports > NACE: emissions of all pollutants by economic activity (NACE code).
class CFMPNACE : public CFMPCODEFORM {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 277;
    CFMPNACE(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi);

protected:
    QString FrameTitle() const override { return QStringLiteral("Reports - NACE"); }
};
