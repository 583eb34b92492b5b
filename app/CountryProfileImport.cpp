/*
 * Replaces the rows of country_profile with the lines of a semicolon-separated file inside one
 * transaction. The table is emptied first, then each line after the header that splits into
 * kFieldCount fields is inserted as the 11 bound parameters of one INSERT. An insert error is
 * rethrown with its line number and passed to HandleDaoException. A file yielding no row is rolled
 * back, so the DELETE never leaves the table empty.
 */
#include "CountryProfileImport.h"

#include <fstream>
#include <vector>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "UserInteraction.h"

namespace {

// Must match the 11 columns and placeholders of the INSERT and the "11 fields" in the messages.
constexpr int kFieldCount = 11;

// The fields of a line split at ";", with every double quote removed.
std::vector<std::string> SplitFields(const std::string& strLine)
{
    // Starts with one empty field, so n semicolons give n+1 fields: "a;\"b\";c" gives {a, b, c},
    // and an empty line gives one empty field. Quotes are dropped wherever they occur, so a
    // semicolon inside quotes still splits.
    std::vector<std::string> fields(1);
    for (char c : strLine) {
        if (c == ';')
            fields.emplace_back();
        else if (c != '"')
            fields.back() += c;
    }
    return fields;
}

}  // namespace

bool ImportCountryProfile(CMDaoDatabase& auxDb, const std::string& strPath, UserInteraction& ui)
{
    // Opened in binary mode, so the '\r' of CRLF lines arrives intact and is stripped below.
    std::ifstream file(strPath, std::ios::binary);
    if (!file) {
        ui.ShowMessage("Cannot read the country profile \"" + strPath + "\".", UserInteraction::Icon::Exclamation);
        return false;
    }
    CMWaitCursor wait(ui);
    int nLine = 0;
    int nImported = 0;
    int nSkipped = 0;
    try {
        auxDb.BeginTrans();
        auxDb.Execute("DELETE FROM country_profile");
        // nLine counts every line, the header included, so error messages number lines as they
        // appear in the file.
        for (std::string strLine; std::getline(file, strLine);) {
            if (++nLine == 1)
                continue;  // the header
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            auto fields = SplitFields(strLine);
            if (fields.size() != kFieldCount) {
                // Blank lines are passed over without counting them as skipped.
                if (!strLine.empty())
                    ++nSkipped;
                continue;
            }
            try {
                auxDb.Execute("INSERT INTO country_profile(Variable_UID,Category,Measure,Parameter,Gas,AWMS,"
                              "Classification,Climate,Unit_UID,FormulaDisabled,Value_type) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                              CMParams(fields.begin(), fields.end()));
            } catch (const CMDaoException& e) {
                // The rethrow goes to the outer catch, which skips CommitTrans.
                throw CMDaoException("Line " + std::to_string(nLine) + ": " + e.m_strMessage
                                     + "\nThe country profile was not changed.");
            }
            ++nImported;
        }
        if (nImported == 0) {
            auxDb.RollbackTrans();
            ui.ShowMessage("No line of the file has 11 fields; the country profile was not changed.",
                           UserInteraction::Icon::Exclamation);
            return false;
        }
        auxDb.CommitTrans();
    } catch (const CMDaoException& e) {
        HandleDaoException(e, ui, &auxDb);
        return false;
    }
    if (nSkipped == 0)
        ui.ShowMessage("Import of country profile was successful.");
    else
        ui.ShowMessage("Import of country profile was successful.\n" + std::to_string(nImported) + " rows imported; "
                       + std::to_string(nSkipped) + " lines skipped because they do not have 11 fields.");
    return true;
}
