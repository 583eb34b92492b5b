#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMForm.h"

class CMPRINTOBJ;
class CMPrinterOutput;
class CMReportOutput;
class PlantReportEngine;
class QButtonGroup;
class QProgressBar;
class QRadioButton;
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

    // Left edge of the caption, the progress bar and the choices.
    static constexpr int kLeft = 10;
    // Adds a radio button of an output or form choice to pGroup, as choice nChoice.
    static QRadioButton* AddRadio(QWidget* pForm, QButtonGroup* pGroup, int nId, int nChoice, const QString& strText,
                                  const QRect& rect);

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
