#pragma once

#include "CMReportOutput.h"

class QPrinter;
class QWidget;
class UserInteraction;

// Reports on the system's printers: the preview window, the print dialog and printing.
// With no printer installed, printing fails with a message instead of printing nowhere.
class CMPrinterOutput : public CMReportOutput {
public:
    explicit CMPrinterOutput(UserInteraction& ui, QWidget* pParent = nullptr) : m_ui(ui), m_pParent(pParent) {}

    bool AskPrintSettings(CMRData& data) override;
    // The printable area of the default printer in the template's orientation; the template's
    // page in its orientation when there is no printer.
    std::optional<std::pair<double, double>> PrintablePageSize(const CMRData& data) override;
    // The preview (printing from it when its Print button is used) or a print.
    bool Output(CMRData& data, bool bPreview) override;

    // Prints the report: the print dialog first when the report asks for the printer;
    // false after a message when there is no printer, false when the dialog is cancelled.
    bool PrintReport(CMRData& data);

    // Whether the system has a printer; a test may replace the answer.
    virtual bool HasPrinter() const;

private:
    // Sets orientation, copies and page range of the report on the printer.
    static void ApplySettings(QPrinter& printer, const CMRData& data);

    UserInteraction& m_ui;
    QWidget* m_pParent;
};

// The message shown when a report is printed with no printer installed.
inline constexpr const char* theNoPrinterMessage = "No printer is installed. The report cannot be printed.";
