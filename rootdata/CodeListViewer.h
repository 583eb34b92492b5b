#pragma once

#include <string>
#include <vector>

#include "CMGridModel.h"

class CMDaoDatabase;
class UserInteraction;

// The read-only code lists of the auxiliary database shown under Root Data.
enum class CodeList {
    CrfCategories,   // CFMPVESK: Root Data > CRF Source Categories
    CrfPollutants,   // CFMPVESKPOLLUTANTS: Root Data > Pollutants
    NfrCategories,   // CFMPNFR: Root Data > NFR Source Categories
    SnapToCrf,       // CFMPSNAPVESK: Root Data > Conversion SNAP - VESK
};

// One column of a code list: caption, width in pixels and the most characters it takes.
struct CodeListColumn {
    const char* m_pszCaption;
    int m_nWidth;
    int m_nMaxLength;
};

// What a code-list form shows: its dialog, caption static, window title, the query on the
// auxiliary database and one column per field of that query.
struct CodeListLayout {
    const char* m_pszForm;
    int m_nDialogId;
    const char* m_pszCaption;
    const char* m_pszTitle;
    const char* m_pszQuery;
    std::vector<CodeListColumn> m_columns;
};

const CodeListLayout& CodeListLayoutOf(CodeList list);

// The engine of a code-list viewer: the grid of one code list, filled from the auxiliary
// database. Nothing is ever written.
class CodeListViewer {
public:
    CodeListViewer(CodeList list, CMDaoDatabase& auxDb, UserInteraction& ui);
    CodeListViewer(const CodeListViewer&) = delete;
    CodeListViewer& operator=(const CodeListViewer&) = delete;

    const CodeListLayout& Layout() const { return m_layout; }
    CMGridModel& Grid() { return m_grid; }
    const CMGridModel& Grid() const { return m_grid; }

    // Adds the layout's columns: left-aligned, read-only text columns.
    void SetupColumns();
    // Replaces the rows by the query's: the first field into cell 0 (the row's identifier)
    // and cell 1, field i into cell i + 1. A database error is shown and the rows read so
    // far stay; false then.
    bool LoadData();

private:
    const CodeListLayout& m_layout;
    CMDaoDatabase& m_auxDb;
    UserInteraction& m_ui;
    CMGridModel m_grid;
};
