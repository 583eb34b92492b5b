#pragma once

#include <string>

class CMDaoDatabase;
class UserInteraction;

// The carbon content of NMVOC (Root Data > Managing of CO2 > NMVOC Contribution to CO2): the
// value of row "NMVOC" of table Koefs, with the edit state of its dialog. The calculations
// count NMVOC of solvent use as CO2 by it.
class NmvocCoefficient {
public:
    // The share of carbon that Save accepts.
    static constexpr double kMinValue = 0.0;
    static constexpr double kMaxValue = 1.0;

    NmvocCoefficient(CMDaoDatabase& auxDb, UserInteraction& ui);

    // Reads the value (the last "NMVOC" row wins, none leaves 0). A database error is shown,
    // the value is 0 and the result false.
    bool Load();
    double Value() const { return m_dValue; }
    bool IsEditing() const { return m_bEditing; }

    // Editing starts: the value is kept as backup.
    void BeginEdit();
    // Stores dValue (with 6 decimals) in one transaction and ends editing. False, still
    // editing, after a shown message: a value outside 0..1, a database error, a table without
    // an "NMVOC" row.
    bool Save(double dValue);
    // Editing ends without writing: the value returns to the backup.
    void Cancel();

    // The value as the dialog's field shows it: up to 15 significant digits.
    static std::string FormatValue(double dValue);
    // The number of a field's text; false for a text that is not a number (empty included).
    static bool ParseValue(const std::string& strText, double& dValue);

private:
    CMDaoDatabase& m_auxDb;
    UserInteraction& m_ui;
    double m_dValue = 0;
    double m_dBackup = 0;
    bool m_bEditing = false;
};
