// The checks before submission on small hand-made inventories: a clean case, one finding per
// check, and the changes against a previous inventory.

#include <algorithm>
#include <cctype>

#include "CalcFixture.h"
#include "SubmissionChecks.h"

namespace {

// Fuel groups LIQ, SOL, GAS. SNAP 010101 burns 100 GJ of LIQ01, 200 GJ of SOL01 and 300 GJ of
// GAS01 (all at XA). Factors in t per GJ: SO2 0.5 / 1.0 / 0.8, NOx 0.2 / 0.3 / 0.1, so SO2 is
// 50 + 200 + 240 = 490 t and NOx 20 + 60 + 30 = 110 t. 1 t = 1000 kg.
constexpr const char* kInventoryRows = R"SQL(
INSERT INTO Fuel_grp (fuel_gr_id) VALUES ('GAS'), ('LIQ'), ('SOL');
INSERT INTO Fuels (fuel_id, fuel_gr_id) VALUES ('GAS01', 'GAS'), ('LIQ01', 'LIQ'), ('SOL01', 'SOL');
INSERT INTO Act_area VALUES ('010101', 2, '', 'GAS01', 4), ('010101', 2, '', 'LIQ01', 4), ('010101', 2, '', 'SOL01', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES
  ('010101', 2, '', 'GAS01', 'XA', 0, 300), ('010101', 2, '', 'LIQ01', 'XA', 0, 100),
  ('010101', 2, '', 'SOL01', 'XA', 0, 200);
INSERT INTO Emfa_asz VALUES
  ('010101', 2, '', 'GAS01', '001', 0.8, 1), ('010101', 2, '', 'GAS01', '002', 0.1, 1),
  ('010101', 2, '', 'LIQ01', '001', 0.5, 1), ('010101', 2, '', 'LIQ01', '002', 0.2, 1),
  ('010101', 2, '', 'SOL01', '001', 1.0, 1), ('010101', 2, '', 'SOL01', '002', 0.3, 1);
INSERT INTO UConvert (uni_id1, uni_id2, ratio) VALUES (1, 5, 1000.0);
)SQL";

// CRF: 1 (1) > 1A1a (2, GJ) in table 1s; 2 (1) > 2A (2, GJ) in table 2s; columns SO2 and NOx in
// t, with CRF XML variables for 1A1a and 2A. NFR: 1 > 1A1a, 2 > 2A, columns SOx and NOx in t
// (table 1A). SNAP 010101 goes to 1A1a in both. The NFR workbook has a cell for each of the two
// categories and columns.
constexpr const char* kAuxRows = R"SQL(
INSERT INTO Table_text VALUES ('1s', 'Energy'), ('2s', 'Industry'), ('1A', 'NFR');
INSERT INTO VESK (vesk_id, vesk_name, lev_vesk, uni_id, vesk_ord) VALUES
  ('1', 'Energy', 1, -1, 10), ('1A1a', 'Public power', 2, 4, 20), ('2', 'Industry', 1, -1, 30), ('2A', 'Minerals', 2, 4, 40);
INSERT INTO Unfccc_table VALUES ('1', '1s', 1), ('1A1a', '1s', 1), ('2', '2s', 1), ('2A', '2s', 1);
INSERT INTO VESK_pol (vesk_pol_id, vesk_pol_name, uni_id, uni_abbr, order_pol) VALUES ('SO2', 'SO2', 1, 't', 1),
  ('NOX', 'NOx', 1, 't', 2);
INSERT INTO Pol_table VALUES ('SO2', '1s', 'N', 0), ('NOX', '1s', 'N', 0), ('SO2', '2s', 'N', 0), ('NOX', '2s', 'N', 0);
INSERT INTO Pol_link VALUES ('001', 'SO2', 1), ('002', 'NOX', 1);
INSERT INTO SNAP_link VALUES ('010101', '', '1A1a', 1.0);
INSERT INTO NFR (nfr_id, nfr_name, lev_nfr, uni_id, nfr_ord) VALUES ('1', 'Energy', 1, -1, 10),
  ('1A1a', 'Public power', 2, 4, 20), ('2', 'Industry', 1, -1, 30), ('2A', 'Minerals', 2, 4, 40);
INSERT INTO NFR_pol (nfr_pol_id, nfr_pol_name, uni_id, order_pol) VALUES ('SOX', 'SOx', 1, 1), ('NOX', 'NOx', 1, 2);
INSERT INTO NFR_pol_table VALUES ('SOX', '1A', 'N', 0), ('NOX', '1A', 'N', 0);
INSERT INTO NFR_Pol_link VALUES ('001', 'SOX'), ('002', 'NOX');
INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010101', '', '1A1a');
INSERT INTO NFR_Excel VALUES ('1A', 2, 3, 'Table IV 1A', 6, 3, 1, 2, 1.0), ('1A', 4, 3, 'Table IV 1A', 7, 3, 1, 2, 1.0);
INSERT INTO XML_variable_and_unit VALUES ('1s', 1, 3, 'V1', 'Emissions', 'U', '1.A.1.a', 'SO2', ''),
  ('1s', 1, 4, 'V2', 'Emissions', 'U', '1.A.1.a', 'NOx', ''), ('2s', 1, 3, 'V3', 'Emissions', 'U', '2.A', 'SO2', ''),
  ('2s', 1, 4, 'V4', 'Emissions', 'U', '2.A', 'NOx', '');
)SQL";

// SNAP 010102 with 10 GJ of LIQ01 and 1 t of NOx (factor 0.1).
constexpr const char* kSecondActivity = R"SQL(
INSERT INTO Act_area VALUES ('010102', 2, '', 'LIQ01', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES ('010102', 2, '', 'LIQ01', 'XA', 0, 10);
INSERT INTO Emfa_asz VALUES ('010102', 2, '', 'LIQ01', '002', 0.1, 1);
)SQL";

class SubmissionChecksTest : public CalcFixture {
protected:
    SubmissionChecksTest()
    {
        m_strInventoryRows += kInventoryRows;
        m_strAuxRows += kAuxRows;
    }

    SubmissionCheckReport Run(const CheckedInventory* pPrevious = nullptr, double dThreshold = 20.0)
    {
        OpenDatabases();
        SubmissionChecks checks(m_auxDb, m_dir.Path(), m_ui);
        return checks.Run(CheckedInventory{m_inventoryDb, m_dir.File("inventory.db"), "2024"}, pPrevious, dThreshold);
    }

    static const CheckSection& Section(const SubmissionCheckReport& report, const std::string& strId)
    {
        const auto found = std::find_if(report.m_sections.begin(), report.m_sections.end(),
                                        [&](const CheckSection& section) { return section.m_strId == strId; });
        if (found == report.m_sections.end())
            throw std::runtime_error("no section " + strId);
        return *found;
    }

    // The findings of every section, "id: finding", in report order.
    static std::vector<std::string> AllFindings(const SubmissionCheckReport& report)
    {
        std::vector<std::string> findings;
        for (const auto& section : report.m_sections)
            for (const auto& strFinding : section.m_findings)
                findings.push_back(section.m_strId + ": " + strFinding);
        return findings;
    }

    static std::vector<std::string> Row(const CheckTable& table, size_t nRow) { return table.m_rows.at(nRow); }
};

TEST_F(SubmissionChecksTest, CleanInventoryHasNoFindings)
{
    const SubmissionCheckReport report = Run();
    ASSERT_FALSE(report.m_bFailed) << report.m_strFailure << ::testing::PrintToString(m_ui.MessageTexts());
    EXPECT_EQ(AllFindings(report), std::vector<std::string>{});
    EXPECT_EQ(report.ExitStatus(), 0);

    // The totals behind the comparison are the calculation's: SO2 490 t, NOx 110 t, all energy.
    const CheckTable& totals = Section(report, "crfnfr").m_tables.at(0);
    ASSERT_EQ(totals.m_rows.size(), 8u);  // NOx and SO2, four totals each; CO and NMVOC have no pollutant
    EXPECT_EQ(Row(totals, 0), (std::vector<std::string>{"NOx", "National", "t", "110", "110", "0", "0", "0", "0.0 %"}));
    EXPECT_EQ(Row(totals, 2), (std::vector<std::string>{"NOx", "Industry", "t", "0", "0", "0", "0", "0", ""}));
    EXPECT_EQ(Row(totals, 5), (std::vector<std::string>{"SO2", "Energy", "t", "490", "490", "0", "0", "0", "0.0 %"}));

    // Implied factors per category and fuel group in kg/TJ: 50 t of SO2 over 0.1 TJ of LIQ.
    const CheckSection& ief = Section(report, "ief");
    const auto& perCategory = ief.m_tables.at(0).m_rows;
    EXPECT_NE(std::find(perCategory.begin(), perCategory.end(),
                        std::vector<std::string>{"1A1a", "LIQ", "SO2", "50 t", "0.1", "500000", "kg/TJ"}),
              perCategory.end());
    const auto& entries = ief.m_tables.at(1).m_rows;
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        std::vector<std::string>{"1A1a", "GAS", "SO2", "010101", "0.3", "240", "800000", "kg/TJ", "", ""}),
              entries.end());
    // No rate is left out and nothing differs in scope.
    EXPECT_TRUE(Section(report, "files").m_expected.empty());
    EXPECT_TRUE(Section(report, "crfnfr").m_expected.empty());
}

struct FindingCase {
    const char* m_pszName;
    const char* m_pszInventorySql;
    const char* m_pszAuxSql;
    std::vector<std::string> m_findings;  // every finding of the report, "section id: finding"
};

const std::vector<FindingCase> kFindingCases{
    {"no link", kSecondActivity, "",
     {"unlinked: CRF: SNAP 010102, NOx: 1 t reach no table (no link).",
      "unlinked: NFR: SNAP 010102, NOx: 1 t reach no table (no link)."}},
    {"link to a category no table shows", kSecondActivity,
     "INSERT INTO SNAP_link VALUES ('010102', '', '9Z', 1.0);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');",
     {"unlinked: CRF: SNAP 010102, NOx: 1 t reach no table (link to category 9Z, which no table shows).",
      "unlinked: CRF: the link of SNAP 010102 goes to category 9Z, which no table shows.",
      "crfnfr: NOx, National total: CRF 110, NFR 111 t (difference -1).",
      "crfnfr: NOx, Industry total: CRF 0, NFR 1 t (difference -1)."}},
    {"link without category, half a contribution", kSecondActivity,
     "INSERT INTO SNAP_link VALUES ('010102', '', '', 1.0), ('010102', '002', '2A', 0.5);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');",
     {"unlinked: CRF: SNAP 010102, NOx: 0.5 t reach no table (link without category).",
      "unlinked: Asked by the conversion of table 1s, 2s: \"Activity 010102 can't be used. "
      "No link to VESK category.\" (answered Yes: the quantity is left out of the table).",
      "crfnfr: NOx, National total: CRF 110.5, NFR 111 t (difference -0.5).",
      "crfnfr: NOx, Industry total: CRF 0.5, NFR 1 t (difference -0.5)."}},
    // Table 2s reports NOx in kt, and the inventory has no conversion from t to kt: the cell of 2A is
    // defined but 0, and the CRF totals leave table 2s out.
    {"unit without conversion", kSecondActivity,
     "UPDATE Pol_table SET uni_id = 2 WHERE vesk_pol_id = 'NOX' AND table_id = '2s';"
     "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');",
     {"unlinked: Asked by the conversion of table 2s: \"Pollutant 002. For reporting unit: No conversion t : kt . "
      "Emission will be lost.\" (answered Yes: the quantity is left out of the table).",
      "crfnfr: NOx: no unit conversion from kt of table 2s to t of NFR table 1A; that table's values are left out.",
      "crfnfr: NOx, National total: CRF 110, NFR 111 t (difference -1).",
      "crfnfr: NOx, Industry total: CRF 0, NFR 1 t (difference -1).",
      "completeness: Table 2s, 2A, NOx: reported as zero although the rate is 10."}},
    {"CRF and NFR in different sectors", kSecondActivity,
     "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '1A1a');",
     {"crfnfr: NOx, Energy total: CRF 110, NFR 111 t (difference -1).",
      "crfnfr: NOx, Industry total: CRF 1, NFR 0 t (difference 1)."}},
    // SNAP 010102 burns LIQ01 with a NOx factor only; its SO2 factor is for SOL01, which it does not burn.
    {"rate without emission although a factor exists",
     "INSERT INTO Act_area VALUES ('010102', 2, '', 'LIQ01', 4), ('010102', 2, '', 'SOL01', 4);"
     "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES "
     "('010102', 2, '', 'LIQ01', 'XA', 0, 10);"
     "INSERT INTO Emfa_asz VALUES ('010102', 2, '', 'LIQ01', '002', 0.1, 1), ('010102', 2, '', 'SOL01', '001', 1.0, 1);",
     "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');",
     {"completeness: Table 2s, 2A, SO2: rate 10 but no emission, although SNAP 010102 (SO2) has an emission factor.",
      "completeness: Table 1A, 2A, SOx: rate 10 but no emission, although SNAP 010102 (SO2) has an emission factor."}},
    {"cell reported as zero",
     "INSERT INTO Act_area VALUES ('010102', 2, '', 'LIQ01', 4);"
     "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES "
     "('010102', 2, '', 'LIQ01', 'XA', 0, 10);"
     "INSERT INTO Emfa_asz VALUES ('010102', 2, '', 'LIQ01', '001', 0.0, 1), ('010102', 2, '', 'LIQ01', '002', 0.1, 1);",
     "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');",
     {"completeness: Table 2s, 2A, SO2: reported as zero although the rate is 10.",
      "completeness: Table 1A, 2A, SOx: reported as zero although the rate is 10."}},
    // A rate below zero would subtract from the totals: LIQ01 at XA, and a rate of plant P1.
    {"negative activity rates",
     "UPDATE As_rates SET asrat_val = -100 WHERE fuel_id = 'LIQ01';"
     "INSERT INTO Lps_def (lps_id, lps_name, nuts3_id) VALUES ('P1', 'Plant', 'XA');"
     "INSERT INTO Lps_parts (lps_id, part_id, snap_id, lev_snap) VALUES ('P1', '1', '010101', 2);"
     "INSERT INTO Lps_rates (snap_id, lev_snap, spl_id, fuel_id, lps_id, part_id, lpsrat_val, uni_id) VALUES "
     "('010101', 2, '', 'GAS01', 'P1', '1', -5, 4);",
     "",
     {"inventory: Negative activity rate in As_rates: NUTS XA, SNAP 010101, activity LIQ01: -100.",
      "inventory: Negative activity rate in Lps_rates: plant P1 part 1, SNAP 010101, activity GAS01: -5."}},
    // NOx has emissions, but no pollutant link brings it into a column of the CRF tables.
    {"pollutant without a link to a column", "", "DELETE FROM Pol_link WHERE pol_id = '002';",
     {"unlinked: CRF: all of NOx, 110 t, reaches no table (no Pol_link to a column of the tables).",
      "crfnfr: NOx: only NFR table 1A has a column for pollutant 002."}},
    // The CRF XML export of table 1s has no record for SO2 of 1A1a.
    {"a value without a CRF XML variable", "", "DELETE FROM XML_variable_and_unit WHERE variable_uid = 'V1';",
     {"files: CRF XML: table 1s, 1A1a, SO2 [t]: 490 has no CRF XML variable and is not exported."}},
    // SNAP 010102 linked to category 1 itself: the reporting software sums the sub-categories of
    // 1, so its 1 t of NOx reaches no record; nor does the workbook, whose cells are for 1A1a and 2A.
    {"a value of a category with sub-categories", kSecondActivity,
     "INSERT INTO SNAP_link VALUES ('010102', '', '1', 1.0);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '1');",
     {"files: Table 1A, 1, NOx [t]: 1 reaches no cell of the NFR workbook (no NFR_Excel mapping).",
      "files: CRF XML: table 1s, 1, NOx [t]: 1 has no CRF XML variable and is not exported."}},
    // Notation keys of Notation_key: one on a cell that holds a computed number (SO2 of 1A1a,
    // 490 t), which the number overrides; an IE on an empty cell that does not say where.
    {"a user key that a number overrides", "",
     "INSERT INTO Notation_key (table_kind, category_id, pol_id, year_from, year_to, notation_key) VALUES "
     "('CRF', '1A1a', 'SO2', 0, 0, 'NO');",
     {"completeness: Table 1s, 1A1a, SO2: the notation key NO of Notation_key is not reported, since the cell holds "
      "the computed number 490."}},
    {"an IE key without where", "",
     "INSERT INTO Notation_key (table_kind, category_id, pol_id, year_from, year_to, notation_key, included_in) VALUES "
     "('CRF', '2A', 'SO2', 0, 0, 'IE', ' '), ('CRF', '2', 'SO2', 0, 0, 'IE', '1A1a');",
     {"completeness: Table 2s, 2A, SO2: the notation key IE does not say where the amount is included (included_in "
      "of Notation_key is empty)."}},
    // SO2 of fuel group LIQ in 1A1a per TJ: 010101 500000 kg, 010102 600000 kg, 060101 2e+07 kg
    // (33 times the median 600000).
    {"implied factor far from the others of its category and fuel group",
     "INSERT INTO Act_area VALUES ('010102', 2, '', 'LIQ01', 4), ('060101', 2, '', 'LIQ01', 4);"
     "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES "
     "('010102', 2, '', 'LIQ01', 'XA', 0, 10), ('060101', 2, '', 'LIQ01', 'XA', 0, 10);"
     "INSERT INTO Emfa_asz VALUES ('010102', 2, '', 'LIQ01', '001', 0.6, 1), ('060101', 2, '', 'LIQ01', '001', 20, 1);",
     "INSERT INTO SNAP_link VALUES ('010102', '', '1A1a', 1.0), ('060101', '', '1A1a', 1.0);"
     "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '1A1a'), ('060101', '', '1A1a');",
     {"ief: Category 1A1a, fuel group LIQ, SO2: SNAP 060101 has an implied factor of 2e+07 kg/TJ, 33.3333 times the "
      "group's median 600000."}},
};

class SubmissionFindingTest : public SubmissionChecksTest, public ::testing::WithParamInterface<FindingCase> {};

TEST_P(SubmissionFindingTest, OneFindingPerCheck)
{
    m_strInventoryRows += GetParam().m_pszInventorySql;
    m_strAuxRows += GetParam().m_pszAuxSql;
    const SubmissionCheckReport report = Run();
    ASSERT_FALSE(report.m_bFailed) << report.m_strFailure << ::testing::PrintToString(m_ui.MessageTexts());
    EXPECT_EQ(AllFindings(report), GetParam().m_findings) << SubmissionReportText(report);
    EXPECT_EQ(report.ExitStatus(), 1);
}

INSTANTIATE_TEST_SUITE_P(Checks, SubmissionFindingTest, ::testing::ValuesIn(kFindingCases),
                         [](const ::testing::TestParamInfo<FindingCase>& info) {
                             std::string strName;
                             for (const char* p = info.param.m_pszName; *p != '\0'; ++p)
                                 strName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return strName;
                         });

// SNAP 010102 burns LIQ01 (NOx 0.1 t/GJ, in 2A on both sides) with rates at several NUTS levels:
// XA (0) > XA1 (1) > XA11, XA12 (2); XA2 (1) > XA21 (2). Only level 2 is counted.
struct AreaRateCase {
    const char* m_pszName;
    const char* m_pszRates;  // (nuts_id, lev_nuts, asrat_val) rows of the activity
    std::vector<std::string> m_findings;
    std::vector<std::string> m_expected;
    size_t m_nUncoveredRows;
};

const std::string kActivity = "SNAP 010102 fuel LIQ01: the rate of NUTS ";

const std::vector<AreaRateCase> kAreaRateCases{
    {"coarser rate covered by its units", "('XA1', 1, 30), ('XA11', 2, 10), ('XA12', 2, 20)",
     {},
     {kActivity + "XA1 (level 1), 30 GJ, is not counted; the level-2 rates within it, 30 GJ, are."},
     0},
    // A region whose deeper rows are missing: its rate is lost.
    {"region without rates at the counted level", "('XA1', 1, 30), ('XA11', 2, 10), ('XA12', 2, 20), ('XA2', 1, 50)",
     {kActivity + "XA2 (level 1), 50 GJ, counts for nothing at XA21: only rates at level 2 are counted, and "
                  "these units of it have none (its counted level-2 rates add up to 0 GJ)."},
     {kActivity + "XA1 (level 1), 30 GJ, is not counted; the level-2 rates within it, 30 GJ, are."},
     1},
    // Each unit without a rate is charged to the nearest unit above it that has one.
    {"nested coarser rates", "('XA', 0, 100), ('XA1', 1, 40), ('XA11', 2, 10)",
     {kActivity + "XA (level 0), 100 GJ, counts for nothing at XA21: only rates at level 2 are counted, and "
                  "these units of it have none (its counted level-2 rates add up to 10 GJ).",
      kActivity + "XA1 (level 1), 40 GJ, counts for nothing at XA12: only rates at level 2 are counted, and "
                  "these units of it have none (its counted level-2 rates add up to 10 GJ)."},
     {},
     2},
};

class AreaRateTest : public SubmissionChecksTest, public ::testing::WithParamInterface<AreaRateCase> {};

TEST_P(AreaRateTest, RatesThatCountForNothing)
{
    std::string strRates;
    for (const char* p = GetParam().m_pszRates; *p != '\0'; ++p)
        strRates += *p == '(' ? std::string("('010102', 2, '', 'LIQ01', ") : std::string(1, *p);
    m_strInventoryRows += "INSERT INTO Act_area VALUES ('010102', 2, '', 'LIQ01', 4);"
                          "INSERT INTO Emfa_asz VALUES ('010102', 2, '', 'LIQ01', '002', 0.1, 1);"
                          "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES " +
                          strRates + ";";
    m_strAuxRows += "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0);"
                    "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');";
    const SubmissionCheckReport report = Run();
    ASSERT_FALSE(report.m_bFailed) << report.m_strFailure << ::testing::PrintToString(m_ui.MessageTexts());
    const CheckSection& files = Section(report, "files");
    EXPECT_EQ(files.m_findings, GetParam().m_findings);
    EXPECT_EQ(files.m_expected, GetParam().m_expected);
    // Every rate not counted is a row of the first table, flagged where it is lost.
    const CheckTable& rates = files.m_tables.at(0);
    ASSERT_EQ(rates.m_rows.size(), GetParam().m_findings.size() + GetParam().m_expected.size());
    EXPECT_EQ(std::count(rates.m_flagged.begin(), rates.m_flagged.end(), true),
              static_cast<std::ptrdiff_t>(GetParam().m_findings.size()));
    EXPECT_EQ(files.m_tables.at(1).m_rows.size(), GetParam().m_nUncoveredRows);
    // The section is the only one with findings; the expected entries do not count.
    EXPECT_EQ(AllFindings(report).size(), GetParam().m_findings.size()) << SubmissionReportText(report);
    EXPECT_EQ(report.ExitStatus(), GetParam().m_findings.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Checks, AreaRateTest, ::testing::ValuesIn(kAreaRateCases),
                         [](const ::testing::TestParamInfo<AreaRateCase>& info) {
                             std::string strName;
                             for (const char* p = info.param.m_pszName; *p != '\0'; ++p)
                                 strName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return strName;
                         });

TEST_F(SubmissionChecksTest, ImpliedFactorsAreComparedWithinAFuelGroup)
{
    // SO2 per GJ of 010101: LIQ 0.5, SOL 1.0, GAS 20. The three fuels are not compared with each
    // other: no finding, and every group has a single factor.
    m_strInventoryRows += "UPDATE Emfa_asz SET emfa_val = 20 WHERE fuel_id = 'GAS01' AND pol_id = '001';";
    const SubmissionCheckReport report = Run();
    ASSERT_FALSE(report.m_bFailed) << report.m_strFailure;
    EXPECT_EQ(AllFindings(report), std::vector<std::string>{});
    const auto& entries = Section(report, "ief").m_tables.at(1).m_rows;
    ASSERT_FALSE(entries.empty());
    for (const auto& row : entries)
        EXPECT_EQ(row.at(8), "") << ::testing::PrintToString(row);  // no median: a group of one
}

TEST_F(SubmissionChecksTest, ScopeDifferencesAreExpectedNotFindings)
{
    // SNAP 010102 (1 t of NOx) is counted by the CRF in 2A, and by the NFR in 11B, a category of
    // table 1A outside the sectors 1 to 7 (natural sources); SNAP 060101 (2 t) the other way round,
    // in the CRF memo item M1 of table 1s.
    m_strInventoryRows += std::string(kSecondActivity) +
                          "INSERT INTO Act_area VALUES ('060101', 2, '', 'LIQ01', 4);"
                          "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES "
                          "('060101', 2, '', 'LIQ01', 'XA', 0, 20);"
                          "INSERT INTO Emfa_asz VALUES ('060101', 2, '', 'LIQ01', '002', 0.1, 1);";
    m_strAuxRows += "INSERT INTO VESK (vesk_id, vesk_name, lev_vesk, uni_id, vesk_ord) VALUES "
                    "('M', 'Memo items', 1, -1, 50), ('M1', 'Bunkers', 2, 4, 60);"
                    "INSERT INTO Unfccc_table VALUES ('M', '1s', 1), ('M1', '1s', 1);"
                    "INSERT INTO NFR (nfr_id, nfr_name, lev_nfr, uni_id, nfr_ord) VALUES "
                    "('11', 'Natural sources', 1, -1, 50), ('11B', 'Forest fires', 2, 4, 60);"
                    "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0), ('060101', '', 'M1', 1.0);"
                    "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '11B'), ('060101', '', '2A');"
                    // Both memo categories reach the files: M1 a CRF XML variable, 11B a workbook cell.
                    "INSERT INTO XML_variable_and_unit VALUES ('1s', 3, 4, 'V5', 'Emissions', 'U', 'M.1', 'NOx', '');"
                    "INSERT INTO NFR_Excel VALUES ('1A', 6, 3, 'Table IV 1A', 8, 3, 1, 2, 1.0);";
    const SubmissionCheckReport report = Run();
    ASSERT_FALSE(report.m_bFailed) << report.m_strFailure << ::testing::PrintToString(m_ui.MessageTexts());
    const CheckSection& crfnfr = Section(report, "crfnfr");
    EXPECT_EQ(AllFindings(report), std::vector<std::string>{}) << SubmissionReportText(report);
    EXPECT_EQ(crfnfr.m_expected,
              (std::vector<std::string>{
                  "NOx: 1 t in CRF 2A (inside the CRF national total) go to NFR 11B (outside the NFR national total): "
                  "SNAP 010102.",
                  "NOx: 2 t in NFR 2A (inside the NFR national total) go to CRF M1 (outside the CRF national total): "
                  "SNAP 060101.",
              }));
    // The totals still differ by the expected amounts, and nothing is left unexplained.
    const CheckTable& totals = crfnfr.m_tables.at(0);
    EXPECT_EQ(Row(totals, 0), (std::vector<std::string>{"NOx", "National", "t", "111", "112", "-1", "-1", "0", "-0.9 %"}));
    EXPECT_EQ(Row(totals, 2), (std::vector<std::string>{"NOx", "Industry", "t", "1", "2", "-1", "-1", "0", "-50.0 %"}));
    EXPECT_EQ(report.ExitStatus(), 0);
    // A difference the scope does not explain stays a finding: see "CRF and NFR in different sectors".
}

TEST_F(SubmissionChecksTest, ChangesAgainstThePreviousInventory)
{
    // The previous inventory is the base; the current one burns 600 GJ of GAS01 instead of 300
    // (SO2 +240 t = +49 %, NOx +30 t = +27.3 %, rate +50 %) and has SNAP 010102 in 2A.
    CreateDatabase(m_dir.File("previous.db"),
                   "BEGIN;" + m_strInventorySchema + BaseInventoryRows() + kInventoryRows + ";COMMIT;");
    m_strInventoryRows += "UPDATE As_rates SET asrat_val = 600 WHERE fuel_id = 'GAS01';";
    m_strInventoryRows += kSecondActivity;
    m_strAuxRows += "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0);"
                    "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');";
    CMDaoDatabase previousDb;
    std::string strError;
    ASSERT_TRUE(previousDb.Open(m_dir.File("previous.db"), strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
    const CheckedInventory previous{previousDb, "previous.db", "2023"};

    const SubmissionCheckReport report = Run(&previous, 30.0);
    ASSERT_FALSE(report.m_bFailed) << report.m_strFailure << ::testing::PrintToString(m_ui.MessageTexts());
    const CheckSection& changes = Section(report, "changes");
    // Once per category and gas, traced back to the inputs of the linked activities: the rates
    // are the cause, not findings of their own; SNAP 010102 is new, with its rate and factor.
    EXPECT_EQ(changes.m_findings,
              (std::vector<std::string>{
                  "Table 1s, 1A1a, SO2: 490 -> 730 (49.0 %), over 30 %; changed by the activity rate (rate 600 -> 900, "
                  "50.0 %).",
                  "Table 2s, 2A, NOx: 0 -> 1, appears; changed by the activity rate and emission factor (rate 0 -> 10).",
                  "Table 1A, 1A1a, SOx: 490 -> 730 (49.0 %), over 30 %; changed by the activity rate (rate 600 -> 900, "
                  "50.0 %).",
                  "Table 1A, 2A, NOx: 0 -> 1, appears; changed by the activity rate and emission factor (rate 0 -> 10).",
              }));
    // NOx of 1A1a changed by less than the threshold, and the rate: listed, not findings.
    const auto& rows = changes.m_tables.at(0).m_rows;
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        std::vector<std::string>{"1s", "1A1a", "NOx", "110", "140", "30", "27.3 %", "50.0 %",
                                                 "activity rate", ""}),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        std::vector<std::string>{"1s", "1A1a", "Rate", "600", "900", "300", "50.0 %", "50.0 %", "",
                                                 "over 30 %"}),
              rows.end());
    ASSERT_EQ(changes.m_charts.size(), 1u);
    EXPECT_EQ(changes.m_charts[0].m_bars.at(0).first, "2s 2A NOx");

    // The same inventory against itself changes nothing.
    const CheckedInventory itself{m_inventoryDb, "inventory.db", "2024"};
    const SubmissionCheckReport same = Run(&itself);
    EXPECT_EQ(Section(same, "changes").m_findings, std::vector<std::string>{});
    EXPECT_TRUE(Section(same, "changes").m_tables.at(0).m_rows.empty());
}

TEST_F(SubmissionChecksTest, SignChangesAndDisappearingValues)
{
    // Previous: SNAP 010102 in 2A burns 10 GJ of LIQ01 (NOx +1 t) and 5 GJ of SOL01 (SO2 5 t).
    // Current: only the LIQ01, with a NOx factor of -0.1 (a sink of -1 t).
    const std::string strLinks = "INSERT INTO SNAP_link VALUES ('010102', '', '2A', 1.0);"
                                 "INSERT INTO SNAP_to_NFR (snap_id, pol_id, nfr_id) VALUES ('010102', '', '2A');";
    m_strAuxRows += strLinks;
    CreateDatabase(m_dir.File("previous.db"),
                   "BEGIN;" + m_strInventorySchema + BaseInventoryRows() + kInventoryRows + kSecondActivity +
                       "INSERT INTO Act_area VALUES ('010102', 2, '', 'SOL01', 4);"
                       "INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES "
                       "('010102', 2, '', 'SOL01', 'XA', 0, 5);"
                       "INSERT INTO Emfa_asz VALUES ('010102', 2, '', 'SOL01', '001', 1.0, 1);"
                       ";COMMIT;");
    m_strInventoryRows += kSecondActivity;
    m_strInventoryRows += "UPDATE Emfa_asz SET emfa_val = -0.1 WHERE snap_id = '010102';";
    CMDaoDatabase previousDb;
    std::string strError;
    ASSERT_TRUE(previousDb.Open(m_dir.File("previous.db"), strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
    const CheckedInventory previous{previousDb, "previous.db", "2023"};

    const SubmissionCheckReport report = Run(&previous);
    ASSERT_FALSE(report.m_bFailed) << report.m_strFailure;
    // NOx: the factor of LIQ01 changed, its rate did not; SO2: SOL01 went with its rate and factor.
    const std::string strFactor = "; changed by the emission factor.";
    const std::string strBoth = "; changed by the activity rate and emission factor (rate 15 -> 10, -33.3 %).";
    EXPECT_EQ(Section(report, "changes").m_findings, (std::vector<std::string>{
                                                          "Table 2s, 2A, NOx: 1 -> -1 (-200.0 %), sign changed" + strFactor,
                                                          "Table 2s, 2A, SO2: 5 -> 0 (-100.0 %), disappears" + strBoth,
                                                          "Table 1A, 2A, NOx: 1 -> -1 (-200.0 %), sign changed" + strFactor,
                                                          "Table 1A, 2A, SOx: 5 -> 0 (-100.0 %), disappears" + strBoth,
                                                      }));
}

TEST_F(SubmissionChecksTest, ChangesAreAttributedToTheRateTheFactorOrBoth)
{
    // Against the base inventory (1A1a: 600 GJ, SO2 490 t, NOx 110 t), threshold 20 %.
    const struct {
        const char* m_pszName;
        const char* m_pszSql;
        std::vector<std::string> m_findings;
    } cases[] = {
        {"rates half as much again", "UPDATE As_rates SET asrat_val = asrat_val * 1.5;",
         {"Table 1s, 1A1a, NOx: 110 -> 165 (50.0 %), over 20 %; changed by the activity rate (rate 600 -> 900, 50.0 %).",
          "Table 1s, 1A1a, SO2: 490 -> 735 (50.0 %), over 20 %; changed by the activity rate (rate 600 -> 900, 50.0 %).",
          "Table 1A, 1A1a, NOx: 110 -> 165 (50.0 %), over 20 %; changed by the activity rate (rate 600 -> 900, 50.0 %).",
          "Table 1A, 1A1a, SOx: 490 -> 735 (50.0 %), over 20 %; changed by the activity rate (rate 600 -> 900, 50.0 %)."}},
        {"SO2 factors doubled", "UPDATE Emfa_asz SET emfa_val = emfa_val * 2 WHERE pol_id = '001';",
         {"Table 1s, 1A1a, SO2: 490 -> 980 (100.0 %), over 20 %; changed by the emission factor.",
          "Table 1A, 1A1a, SOx: 490 -> 980 (100.0 %), over 20 %; changed by the emission factor."}},
        {"both", "UPDATE As_rates SET asrat_val = asrat_val * 1.5; UPDATE Emfa_asz SET emfa_val = emfa_val * 2 WHERE pol_id = '001';",
         {"Table 1s, 1A1a, NOx: 110 -> 165 (50.0 %), over 20 %; changed by the activity rate (rate 600 -> 900, 50.0 %).",
          "Table 1s, 1A1a, SO2: 490 -> 1470 (200.0 %), over 20 %; changed by the activity rate and emission factor "
          "(rate 600 -> 900, 50.0 %).",
          "Table 1A, 1A1a, NOx: 110 -> 165 (50.0 %), over 20 %; changed by the activity rate (rate 600 -> 900, 50.0 %).",
          "Table 1A, 1A1a, SOx: 490 -> 1470 (200.0 %), over 20 %; changed by the activity rate and emission factor "
          "(rate 600 -> 900, 50.0 %)."}},
    };
    CreateDatabase(m_dir.File("previous.db"),
                   "BEGIN;" + m_strInventorySchema + BaseInventoryRows() + kInventoryRows + ";COMMIT;");
    CMDaoDatabase previousDb;
    std::string strError;
    ASSERT_TRUE(previousDb.Open(m_dir.File("previous.db"), strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
    const CheckedInventory previous{previousDb, "previous.db", "2023"};
    OpenDatabases();
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const std::string strPath = m_dir.File("current" + std::to_string(++nCase) + ".db");
        CreateDatabase(strPath, "BEGIN;" + m_strInventorySchema + BaseInventoryRows() + kInventoryRows + c.m_pszSql +
                                    ";COMMIT;");
        CMDaoDatabase currentDb;
        ASSERT_TRUE(currentDb.Open(strPath, strError, CMDaoDatabase::OpenMode::ReadOnly)) << strError;
        SubmissionChecks checks(m_auxDb, m_dir.Path(), m_ui);
        const SubmissionCheckReport report = checks.Run(CheckedInventory{currentDb, strPath, "2024"}, &previous, 20.0);
        ASSERT_FALSE(report.m_bFailed) << report.m_strFailure;
        EXPECT_EQ(Section(report, "changes").m_findings, c.m_findings);
    }
}

TEST_F(SubmissionChecksTest, AnInventoryYearThatIsNoYearIsAFinding)
{
    const struct {
        const char* m_pszYear;
        const char* m_pszFinding;  // empty: none
    } cases[] = {
        {"2024", ""},
        {"----", "inventory: The inventory database has no inventory year: table Strings has no row CY."},
        {"", "inventory: The inventory year (row CY of table Strings) is empty or NULL."},
        {"20x4", "inventory: The inventory year (row CY of table Strings) is '20x4', not a year."},
    };
    OpenDatabases();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszYear);
        SubmissionChecks checks(m_auxDb, m_dir.Path(), m_ui);
        const SubmissionCheckReport report =
            checks.Run(CheckedInventory{m_inventoryDb, m_dir.File("inventory.db"), c.m_pszYear}, nullptr);
        ASSERT_FALSE(report.m_bFailed) << report.m_strFailure;
        const std::vector<std::string> findings = AllFindings(report);
        if (*c.m_pszFinding == '\0') {
            EXPECT_EQ(findings, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].rfind(std::string(c.m_pszFinding) + " The inventory year must be a year of four digits", 0), 0u)
            << findings[0];
    }
}

TEST_F(SubmissionChecksTest, RootDataThatLeavesEmissionsOutIsAFailureNotNoFindings)
{
    m_strAuxRows += "DELETE FROM SNAP_link;";
    const SubmissionCheckReport report = Run();
    EXPECT_TRUE(report.m_bFailed);
    EXPECT_EQ(report.ExitStatus(), 2);
    EXPECT_EQ(report.m_strFailure.rfind("The conversion into table 1s did not complete", 0), 0u) << report.m_strFailure;
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Table SNAP_link of the auxiliary database " +
                                                            m_dir.File("Kestrova_III.db") +
                                                            " holds no rows; the root data is incomplete."});
}

TEST_F(SubmissionChecksTest, StoppedCalculationIsAFailure)
{
    // A factor in kg without a conversion to t: the calculation asks, the scripted answer is No.
    m_strInventoryRows += "UPDATE Emfa_asz SET uni_id = 5 WHERE fuel_id = 'LIQ01' AND pol_id = '001';";
    const SubmissionCheckReport report = Run();
    EXPECT_TRUE(report.m_bFailed);
    EXPECT_EQ(report.m_strFailure.rfind("The UNFCCC calculation did not complete", 0), 0u) << report.m_strFailure;
    EXPECT_EQ(report.ExitStatus(), 2);
    EXPECT_TRUE(report.m_sections.empty());
}

TEST(SubmissionReportTest, HtmlEscapesTextAndKeepsItsStructure)
{
    SubmissionCheckReport report;
    report.m_strInventory = "/tmp/a<b>&\"c\".db";
    report.m_strYear = "2024";
    CheckSection section;
    section.m_strId = "x";
    section.m_strTitle = "Title <script>";
    section.m_strExplanation = "Explains & more";
    section.m_findings = {"1 < 2 & 3 > 2"};
    section.m_expected = {"2 t in <CRF> only"};
    CheckTable table{"T", {"A", "B"}, {}, {}};
    table.AddRow({"1A1a", "12.5"}, true);
    table.AddRow({"<i>", "-3"});
    section.m_tables.push_back(table);
    section.m_charts.push_back(CheckChart{"Chart & co", {{"up", 2.0}, {"down <", -1.0}}});
    report.m_sections.push_back(section);

    const std::string strHtml = SubmissionReportHtml(report);
    EXPECT_NE(strHtml.find("/tmp/a&lt;b&gt;&amp;&quot;c&quot;.db"), std::string::npos);
    EXPECT_NE(strHtml.find("<li>1 &lt; 2 &amp; 3 &gt; 2</li>"), std::string::npos);
    // Expected entries: listed apart from the findings and counted apart in the summary.
    EXPECT_NE(strHtml.find("<ul class=\"expected\">\n<li>2 t in &lt;CRF&gt; only</li>\n</ul>"), std::string::npos);
    EXPECT_NE(strHtml.find("<td class=\"num bad\">1</td><td class=\"num\">1</td>"), std::string::npos);
    EXPECT_NE(strHtml.find("<tr class=\"flag\"><td>1A1a</td><td class=\"num\">12.5</td></tr>"), std::string::npos);
    EXPECT_NE(strHtml.find("<td>&lt;i&gt;</td><td class=\"num\">-3</td>"), std::string::npos);
    EXPECT_EQ(strHtml.find("<script>\n") , strHtml.rfind("<script>"));  // the one script is the page's own
    EXPECT_NE(strHtml.find(">down &lt;</text>"), std::string::npos);
    EXPECT_NE(strHtml.find("class=\"neg\""), std::string::npos);

    // Every element opened is closed in order (void elements aside).
    TempDir dir;
    WriteFile(dir.File("r.html"), strHtml);
    const CommandResult check = RunCommand("python3 " + ShellQuote(HTML_CHECK_SCRIPT) + " " + ShellQuote(dir.File("r.html")));
    EXPECT_EQ(check.m_nStatus, 0) << check.m_strOut << check.m_strErr;

    const std::string strText = SubmissionReportText(report);
    EXPECT_NE(strText.find("== Title <script> ==\nExplains & more\nFindings: 1\n  - 1 < 2 & 3 > 2\n"
                           "Expected (not findings): 1\n  = 2 t in <CRF> only\n"),
              std::string::npos)
        << strText;
    EXPECT_NE(strText.find("\nFindings in all: 1\nExpected in all (not findings): 1\n"), std::string::npos) << strText;
    EXPECT_NE(strText.find("  ! 1A1a  12.5\n"), std::string::npos) << strText;
}

}  // namespace
