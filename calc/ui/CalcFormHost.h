#pragma once

#include <string>

class CFMPCALCFORM;

// What a calculation form asks of the main window: the table forms it opens through their
// document templates (one per table id) and whether one of them is open.
class CalcFormHost {
public:
    virtual ~CalcFormHost() = default;
    // Opens the table form of strTableId over the calculation of pForm, or brings its open
    // window to the front (its content is not refreshed).
    virtual void OpenTableForm(CFMPCALCFORM& form, const std::string& strTableId) = 0;
    // Whether a table form of that id reading this calculation form is open.
    virtual bool IsTableFormOpen(const CFMPCALCFORM& form, const std::string& strTableId) const = 0;
    virtual void ActivateTableForm(const CFMPCALCFORM& form, const std::string& strTableId) = 0;
};
