#pragma once

#include <optional>
#include <utility>

class CMRData;

// Where a filled report goes: a printer with its preview (window layer) or a PDF file.
// CMPRINTOBJ asks it for the page size when a report is opened and hands it the report
// when it is printed.
class CMReportOutput {
public:
    virtual ~CMReportOutput() = default;

    // The print dialog of an Open without the no-dialog flag: may set the page range of
    // the template's print settings; false when the user cancels.
    virtual bool AskPrintSettings(CMRData& data) = 0;
    // Width and height in 0.1 mm of the printable page for the orientation; no value when
    // there is no printer and the template keeps its own page size.
    virtual std::optional<std::pair<double, double>> PrintablePageSize(const CMRData& data) = 0;
    // Shows the report in a preview (bPreview) or prints it; false when nothing was
    // printed or shown (cancelled, no printer, a file that cannot be written).
    virtual bool Output(CMRData& data, bool bPreview) = 0;
};
