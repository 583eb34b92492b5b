/*
 * Builds the fixed column layouts of the seven root tables once, hands them out by table name, and
 * turns a layout column into a grid column. The Text, Key, Number and Decimal helpers each fill a
 * RootTableColumn, each one starting from the one before it; a few columns then get extra flags or
 * a check function after construction. BuildLayouts runs on the first call to RootTableLayouts,
 * and FindRootTableLayout searches that static vector. MakeGridColumn carries the key flag into
 * the grid column's first user word, where the editor reads it back.
 */
#include "RootTableLayout.h"

#include "NotationKey.h"
#include "TextCase.h"

namespace {

// Every helper starts here. The column is a key only when bKey is set, and the other fields keep
// the struct's defaults: no empty key, not optional, no check.
RootTableColumn Text(const char* pszCaption, const char* pszName, int nWidth, int nMaxLength, bool bKey = false)
{
    RootTableColumn column;
    column.m_strCaption = pszCaption;
    column.m_strName = pszName;
    column.m_nWidth = nWidth;
    column.m_nKind = MEditFormat::kText;
    column.m_nMaxLength = nMaxLength;
    column.m_bKey = bKey;
    return column;
}

RootTableColumn Key(const char* pszCaption, const char* pszName, int nWidth, int nMaxLength)
{
    return Text(pszCaption, pszName, nWidth, nMaxLength, true);
}

// The pollutant of a link table: empty means the link holds for every pollutant.
RootTableColumn PollutantKey()
{
    RootTableColumn column = Key("Pollutant ID", "pol_id", 110, 3);
    // Lets a row leave the pollutant empty. Without this flag, BuildStatements treats an empty key
    // as an error.
    column.m_bEmptyKeyAllowed = true;
    return column;
}

RootTableColumn Number(const char* pszCaption, const char* pszName, int nWidth, int nKind, int nMaxLength)
{
    // Built from Text, so it keeps the caption, width and length and only replaces the kind. It is
    // never a key unless the caller sets m_bKey afterwards, as year_from does.
    RootTableColumn column = Text(pszCaption, pszName, nWidth, nMaxLength);
    column.m_nKind = nKind;
    return column;
}

RootTableColumn Decimal(const char* pszCaption, const char* pszName, int nWidth)
{
    // Decimal columns allow 5 characters, and MakeGridColumn gives them 3 decimal places.
    return Number(pszCaption, pszName, nWidth, MEditFormat::kDecimal, 5);
}

// The table kind of a notation key: CRF or NFR.
std::string TableKindProblem(const std::string& strText)
{
    // Accepts CRF or NFR in any letter case, so "crf" passes with an empty result. Any other text,
    // an empty one included, gets the sentence quoting it.
    if (EqualNoCase(strText, "CRF") || EqualNoCase(strText, "NFR"))
        return std::string();
    return "\"" + strText + "\" is no table kind: allowed are CRF and NFR.";
}

// The columns of Notation_key: a key per table kind, category, pollutant column and first
// year (empty: from any year), with its explanation and, for IE, where the amount is included.
std::vector<RootTableColumn> NotationKeyColumns()
{
    RootTableColumn kind = Key("Table", "table_kind", 60, 3);
    kind.m_pCheck = TableKindProblem;
    RootTableColumn yearFrom = Number("From year", "year_from", 80, MEditFormat::kInteger, 4);
    // Number never sets the key flag, so year_from is made a key here. Because an empty value is
    // allowed, a blank year is a key value of its own.
    yearFrom.m_bKey = true;
    yearFrom.m_bEmptyKeyAllowed = true;
    RootTableColumn key = Text("Key", "notation_key", 70, 5);
    key.m_pCheck = NotationKeyProblem;
    // The list order is the grid order. The four keys come first (table_kind, category_id, pol_id,
    // year_from), so their key ordinals run 1 to 4.
    return {kind, Key("Category", "category_id", 100, 12), Key("Pollutant", "pol_id", 90, 5), yearFrom,
            Number("To year", "year_to", 80, MEditFormat::kInteger, 4), key, Text("Explanation", "explanation", 240, 255),
            Text("Included in", "included_in", 200, 255)};
}

std::vector<RootTableLayout> BuildLayouts()
{
    RootTableColumn nfrName = Number("Contribution", "nfr_name", 100, MEditFormat::kInteger, 40);
    // Optional: the editor shows nfr_name only when the stored table has that column.
    nfrName.m_bOptional = true;
    return {
        {"NOFUEL_CO2", "Fuel Contributions",
         {Key("Fuel ID", "fuel_id", 80, 3), Decimal("Contribution for UNECE", "contrib", 180)}},
        {"CRF_FUEL_1A", "CRF Fuel Management",
         {Key("Category", "category", 120, 12), Key("Fuel ID", "fuel_id", 120, 3),
          Key("Fuel type", "fuel_type", 120, 12), Decimal("Contribution", "contrib", 100)}},
        {"UNECE_NEM", "Emission Exclusions", {Key("SNAP", "snap_id", 80, 6), Key("Pollutant ID", "pol_id", 110, 3)}},
        {"NOSNAP_CO2", "CO2 Contributions", {Key("SNAP", "snap_id", 80, 6), Decimal("Contribution", "contrib", 100)}},
        {"SNAP_LINK", "VESK Category - SNAP - Pollutant Link",
         {Key("SNAP", "snap_id", 80, 6), PollutantKey(), Text("Category", "vesk_id", 120, 5),
          Decimal("Contribution", "contrib", 100)}},
        {"SNAP_TO_NFR", "NFR Category - SNAP - Pollutant Link",
         {Key("SNAP", "snap_id", 80, 6), PollutantKey(), Text("Category", "nfr_id", 120, 5),
          Text("Category", "nfr_id_ea", 120, 5), Number("Group", "nfr_gr_id", 100, MEditFormat::kInteger, 4),
          nfrName}},
        {"NOTATION_KEY", "Notation Keys", NotationKeyColumns()},
    };
}

}  // namespace

const char* RootTableName(RootTable table)
{
    // Each enumerator returns exactly the m_strTable of one layout in BuildLayouts, so
    // FindRootTableLayout can find every name this gives.
    switch (table) {
    case RootTable::SnapLink:
        return "SNAP_LINK";
    case RootTable::SnapToNfr:
        return "SNAP_TO_NFR";
    case RootTable::NoSnapCo2:
        return "NOSNAP_CO2";
    case RootTable::NoFuelCo2:
        return "NOFUEL_CO2";
    case RootTable::CrfFuel1A:
        return "CRF_FUEL_1A";
    case RootTable::UneceNem:
        return "UNECE_NEM";
    case RootTable::NotationKey:
        return "NOTATION_KEY";
    }
    // Reached only for a value outside the enumerators. The empty name matches no layout, so
    // FindRootTableLayout then returns null.
    return "";
}

const std::vector<RootTableLayout>& RootTableLayouts()
{
    // A function-local static: it is built on the first call, and every later call returns the
    // same vector, so pointers into it stay valid.
    static const std::vector<RootTableLayout> layouts = BuildLayouts();
    return layouts;
}

const RootTableLayout* FindRootTableLayout(const std::string& strTable)
{
    // A linear search over the layouts that ignores case, so "snap_link" finds SNAP_LINK.
    for (const RootTableLayout& layout : RootTableLayouts())
        if (EqualNoCase(layout.m_strTable, strTable))
            return &layout;
    return nullptr;
}

MGridColumn MakeGridColumn(const RootTableColumn& column)
{
    MGridColumn grid;
    grid.m_strTitle = column.m_strCaption;
    grid.m_strName = column.m_strName;
    grid.m_nWidth = column.m_nWidth;
    // Only integer and decimal kinds count as numbers and align right; text aligns left.
    const bool bNumber = column.m_nKind == MEditFormat::kInteger || column.m_nKind == MEditFormat::kDecimal;
    grid.m_nAlign = bNumber ? MGridColumn::kRight : MGridColumn::kLeft;
    // The maximum length and decimal places go into the editable format. Decimal columns get 3
    // places, and every other kind gets 0.
    grid.m_Format.SetFormat(column.m_nKind, 0, column.m_nMaxLength, column.m_nKind == MEditFormat::kDecimal ? 3 : 0, 0);
    // The editor's columns are read back from the grid's columns, so this word is how the key flag
    // reaches the save.
    grid.m_nUser1 = column.m_bKey ? 1 : 0;
    return grid;
}
