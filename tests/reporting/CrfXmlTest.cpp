// The CRF XML export: records from the numbers behind the grid, escaping, new and existing
// files, the all-tables export, and the NFR workbook filled from an NFR table and an NFR fuel
// table.

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>

#include <gtest/gtest.h>

#include "CFMPTABLE2.h"
#include "CategoryTables.h"
#include "CrfXml.h"
#include "FuelTables.h"
#include "NfrWorkbook.h"
#include "ReportingFixture.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

size_t Count(const std::string& strText, const std::string& strPart)
{
    // Each search resumes one character after the last match, so overlapping matches are counted
    // too: "aaa" holds "aa" twice.
    size_t nCount = 0;
    for (size_t nPos = strText.find(strPart); nPos != std::string::npos; nPos = strText.find(strPart, nPos + 1))
        ++nCount;
    return nCount;
}

// SetUp gives every test of this fixture five XML_variable_and_unit rows, for tables 1Aa, 2IIs1
// and 2IICE. It also gives fuel-variant results in which SNAP 010102 has 10.004 in column 006 of
// fuel group 0, with an activity of 1000.
class CrfXmlTest : public ReportingFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because the inserts and results below use the m_auxDb and
        // m_results it provides.
        ReportingFixture::SetUp();
        // Each row holds a table, grid row, grid column, variable UID, measure, unit UID,
        // category, gas and classification, in the order the record attributes show them. The
        // first row's 'A & "B"' and 'c<l' need escaping. The third row points at a 1Aa cell that
        // stays empty.
        m_auxDb.Execute(R"SQL(INSERT INTO XML_variable_and_unit VALUES
            ('1Aa', 0, 3, 'V1', 'Fuel Consumption', 'U1', 'A & "B"', 'CO2', 'c<l'),
            ('1Aa', 0, 4, 'V2', 'Emissions', 'U2', 'A', 'CO2', ''),
            ('1Aa', 2, 4, 'V3', 'Emissions', 'U2', 'QQ', 'CO2', ''),
            ('2IIs1', 0, 2, 'V4', 'Rate', 'U3', 'A1a', '', ''),
            ('2IICE', 0, 3, 'V5', 'Emissions', 'U4', 'A1a', 'NOx', '')
        )SQL");
        // Category A1a in table 2IICE and the NOXG pollutant row give 2IICE its row and its "NOx
        // [Gg]" column. AllTablesExportConvertsEveryTickedTable relies on both.
        m_auxDb.Execute("INSERT INTO Unfccc_table VALUES ('A1a', '2IICE', 1)");
        m_auxDb.Execute("INSERT INTO Pol_table VALUES ('NOXG', '2IICE', 'N', 0)");
        MakeResults(CalcVariant::Fuel);
        // Half of 10.004 reaches the 1Aa grid: 5.002, shown as 5.00. The record exports 5.002.
        m_results.FuelGroupEmission(Snap("010102"), Col("006"), 0) = 10.004;
        m_results.FuelGroupDefined(Snap("010102"), Col("006"), 0) = 1;
        m_results.FuelGroupActivity(Snap("010102"), 0) = 1000;
    }

    // Checks the file with an independent XML parser.
    void ExpectWellFormed(const std::string& strPath)
    {
        // xmllint --noout prints nothing and exits with 0 only for a well-formed file, so the exit
        // status alone is the check; standard error is shown on failure.
        const CommandResult result = RunCommand("xmllint --noout " + ShellQuote(strPath));
        EXPECT_EQ(result.m_nStatus, 0) << result.m_strErr;
    }
};

TEST_F(CrfXmlTest, RecordsSubmitTheNumbersBehindTheGrid)
{
    CFMPTABLEF form(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    // The year only fills YearName and is checked when records are built. InitForm succeeds for
    // any year, as AnInventoryYearOfOtherThanFourDigitsIsNeverExported shows.
    form.m_strYear = "2024";
    ASSERT_TRUE(form.InitForm());
    ASSERT_EQ(form.Grid().GetCellText(0, 4), "5.00");  // 10.004 x 0.5 = 5.002, as the grid shows it
    std::string strText;
    ASSERT_TRUE(form.BuildXmlRecords(strText));
    // The three XML_variable_and_unit rows of 1Aa give three records, each ending in CRLF.
    ASSERT_EQ(Count(strText, "\r\n"), 3u);
    const std::string strFirst = strText.substr(0, strText.find("\r\n"));
    // The 23 characters after the 14-character prefix LastModified=" are the timestamp. They are
    // cut out here so the rest of the line can be compared exactly.
    const std::string strTime = strFirst.substr(strFirst.find("LastModified=\"") + 14, 23);
    EXPECT_EQ(strFirst,
              "<Variable UID=\"V1\" UnitUID=\"U1\" Category=\"A &amp; &quot;B&quot;\" Measure=\"Fuel Consumption\" "
              "Parameter=\"\" Gas=\"CO2\" AWMS=\"\" Classification=\"c&lt;l\" Climate=\"\" CountrySpecific=\"\">"
              "<Record YearName=\"2024\" DValue=\"0.500\" EFUsed=\"\" MethodApplied=\"\" Comment=\"\" StringValue=\"\" "
              "NotationKeys=\"\" LastModified=\"" + strTime + "\"></Record></Variable>");
    // The timestamp has whole seconds only: the milliseconds are always .000.
    EXPECT_TRUE(std::regex_match(strTime, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000)"))) << strTime;
    EXPECT_NE(strText.find("UID=\"V2\"" ), std::string::npos);
    // The record carries 5.002 from the results, not the grid's rounded text 5.00.
    EXPECT_NE(strText.find("UID=\"V2\" UnitUID=\"U2\" Category=\"A\" Measure=\"Emissions\" Parameter=\"\" Gas=\"CO2\" "
                           "AWMS=\"\" Classification=\"\" Climate=\"\" CountrySpecific=\"\"><Record YearName=\"2024\" "
                           "DValue=\"5.002\""),
              std::string::npos);  // the computed value, not the displayed 5.00
    EXPECT_NE(strText.find("Category=\"QQ\" Measure=\"Emissions\" Parameter=\"\" Gas=\"CO2\" AWMS=\"\" "
                           "Classification=\"\" Climate=\"\" CountrySpecific=\"\"><Record YearName=\"2024\" "
                           "DValue=\"0.000\""),
              std::string::npos);  // an empty cell
}

TEST_F(CrfXmlTest, ANumberThatIsNotFiniteStopsTheConversionAndIsNeverExported)
{
    // An infinite emission replaces the 10.004 of SetUp, so the conversion of the 1Aa cell fails.
    m_results.FuelGroupEmission(Snap("010102"), Col("006"), 0) = std::numeric_limits<double>::infinity();
    CFMPTABLEF form(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    form.m_strYear = "2024";
    // InitForm is not asserted here; its failure shows through the Stop message, the log line and
    // the empty cell below.
    form.InitForm();
    const std::string strLine = "Value of A1a in column CO2 [Gg] of table 1Aa is not a finite number. Terminate calculation.";
    ASSERT_EQ(m_ui.MessageTexts().size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText, strLine);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Stop);
    EXPECT_NE(Log().find(strLine + "\n"), std::string::npos) << Log();
    // The cell gets neither text nor a value, and Calculate also refuses the table.
    EXPECT_EQ(form.Grid().GetCellText(0, 4), "");  // the cell is left empty
    EXPECT_FALSE(form.Grid().GetCellValue(0, 4));
    EXPECT_FALSE(form.Calculate());

    std::string strText;
    // Building records refuses too: the text stays empty and one more message says the table is
    // not exported.
    EXPECT_FALSE(form.BuildXmlRecords(strText));
    EXPECT_EQ(strText, "");
    EXPECT_EQ(m_ui.MessageTexts().back(), "Table 1Aa holds a number that is not finite; it is not exported.");
}

TEST_F(CrfXmlTest, AnInventoryYearOfOtherThanFourDigitsIsNeverExported)
{
    // Every refusal message ends with this same instruction.
    const std::string strRule = " The inventory year must be a year of four digits; correct row CY of table Strings of the "
                                "inventory database. Nothing was exported.";
    // Only "2024" passes. "----" stands for a missing row CY, the empty string for an empty or
    // NULL value, and "20x4" and "02024" are rejected as not four digits.
    const struct {
        const char* m_pszYear;  // as the program read row CY ("----" without the row)
        std::string m_strMessage;  // empty: exported
    } cases[] = {
        {"2024", ""},
        {"----", "The inventory database has no inventory year: table Strings has no row CY." + strRule},
        {"", "The inventory year (row CY of table Strings) is empty or NULL." + strRule},
        {"20x4", "The inventory year (row CY of table Strings) is '20x4', not a year." + strRule},
        {"02024", "The inventory year (row CY of table Strings) is '02024', not a year." + strRule},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszYear);
        // Clearing the messages makes each case compare only its own messages.
        m_ui.Clear();
        CFMPTABLEF form(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
        form.m_strYear = c.m_pszYear;
        ASSERT_TRUE(form.InitForm());
        std::string strRecords;
        EXPECT_EQ(form.BuildXmlRecords(strRecords), c.m_strMessage.empty());
        EXPECT_EQ(strRecords.empty(), !c.m_strMessage.empty());
        EXPECT_EQ(m_ui.MessageTexts(), c.m_strMessage.empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.m_strMessage});

        // The all-tables export refuses before it writes anything.
        CFMPTableAll all(Source(), m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
        // Cases share one file path, so the file is removed first; otherwise a file left by the
        // passing case would make exists() true for a refused one.
        all.m_strYear = c.m_pszYear;
        all.m_nTicks[3] = 1;  // TableIIs1
        const std::string strPath = m_dir.File("all.xml");
        std::filesystem::remove(strPath);
        EXPECT_EQ(all.ExportXml(strPath), c.m_strMessage.empty());
        EXPECT_EQ(std::filesystem::exists(strPath), c.m_strMessage.empty());
    }
}

TEST_F(CrfXmlTest, AnExportWithoutItsRecordRowsOrWithUnfitTablesWritesNothing)
{
    // With no rows left, the pre-check fails before any table is read, and its message names the
    // auxiliary database's path.
    m_auxDb.Execute("DELETE FROM XML_variable_and_unit");
    EXPECT_FALSE(CheckCrfXmlExport(m_auxDb, "2024", m_ui));
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{"Table XML_variable_and_unit of the auxiliary database " +
                                                            m_dir.File("aux.db") +
                                                            " holds no rows; the root data is incomplete."});
    // One row is restored so the pre-check passes. Then contrib of SNAP 010102 becomes the text
    // 'half', so building the CRF results fails on that value.
    m_auxDb.Execute("INSERT INTO XML_variable_and_unit VALUES ('2IIs1', 0, 2, 'V4', 'Rate', 'U3', 'A1a', '', '')");
    m_auxDb.Execute("UPDATE SNAP_link SET contrib = 'half' WHERE snap_id = '010102'");
    MakeResults(CalcVariant::Crf);
    CFMPTableAll form(Source(), m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    form.m_strYear = "2024";
    form.m_nTicks[3] = 1;  // TableIIs1
    const std::string strPath = m_dir.File("all.xml");
    m_ui.Clear();
    // The failure stops the export before the file is opened, so no file exists, and the only
    // message names the value, its table, its key columns and the database.
    EXPECT_FALSE(form.ExportXml(strPath));
    EXPECT_FALSE(std::filesystem::exists(strPath));
    EXPECT_EQ(m_ui.MessageTexts(),
              std::vector<std::string>{"Value 'half' of contrib in table SNAP_link (snap_id '010102', pol_id '006') of the "
                                       "auxiliary database " + m_dir.File("aux.db") + " is not a number."});
}

TEST(CrfXmlValueTest, DValueIsPlainDecimalWithAtLeastThreeDecimals)
{
    // The expected texts show plain decimals with at least three decimals and never an exponent,
    // even for 2.5e-20. They also show -0.0 printed as 0.000.
    const struct {
        double m_dValue;
        const char* m_pszText;
    } cases[] = {
        {0.0, "0.000"},
        {-0.0, "0.000"},
        {7.0, "7.000"},
        {12.5, "12.500"},
        {-3.25, "-3.250"},
        {0.0036, "0.0036"},
        {0.0042, "0.0042"},
        {0.1 + 0.2, "0.300"},                  // 0.30000000000000004: 12 significant digits
        {1234567.891, "1234567.891"},
        {12345678901234.5, "12345678901234.500"},
        {2.5e-20, "0.000000000000000000025"},  // no exponent
        {1.0 / 3.0, "0.333333333333"},
        {-0.0036 / 7.0, "-0.000514285714286"},
    };
    for (const auto& c : cases) {
        const std::string strText = FormatDValue(c.m_dValue);
        EXPECT_EQ(strText, c.m_pszText) << c.m_dValue;
        // The tolerance is relative (1e-9 of the value). For 0.0 and -0.0 it is exactly 0, so
        // those texts must parse back to exactly zero.
        EXPECT_NEAR(std::stod(strText), c.m_dValue, std::fabs(c.m_dValue) * 1e-9) << strText;
    }
}

TEST_F(CrfXmlTest, SmallEmissionsReachTheRecordAndTheWorkbookAtFullPrecision)
{
    // 4.2 t of CH4 (SNAP 010102 -> B1x) is 0.0042 Gg in table T1; 0.0042 t of NOx (SNAP 010101
    // -> 1A3b1) stays 0.0042 t in NFR table 1A. Both grids show 0.00.
    MakeResults(CalcVariant::Crf);
    // Pollutant 003 is CH4 here: 4.2 t becomes 0.0042 Gg in T1, and the grid's two decimals show
    // 0.00.
    SetEmission("010102", "003", 4.2);
    SetEmission("010101", "002", 0.0042);
    // Two T1 variables: VCH4 at row 5, column 4 (B1x), and VB1 at row 6, column 4 (B1), which no
    // calculation reaches.
    m_auxDb.Execute("INSERT INTO XML_variable_and_unit VALUES ('T1', 5, 4, 'VCH4', 'Emissions', 'Gg', 'B1x', "
                    "'CH4', ''), ('T1', 6, 4, 'VB1', 'Emissions', 'Gg', 'B1', 'CH4', '')");
    // The two rows of NFR table 1A go onto sheet 'Table IV 1A' at rows 6 and 7, starting at column
    // C, with factor 1.0. The first row fills two cells (C6, D6) and the second fills one (C7), as
    // the script's output shows.
    m_auxDb.Execute("INSERT INTO NFR_Excel VALUES ('1A', 3, 3, 'Table IV 1A', 6, 3, 1, 2, 1.0), "
                    "('1A', 4, 3, 'Table IV 1A', 7, 3, 1, 1, 1.0)");

    CFMPTABLE crf(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    crf.m_strYear = "2024";
    ASSERT_TRUE(crf.InitForm());
    ASSERT_EQ(crf.Grid().GetCellText(5, 1), "B1x");
    EXPECT_EQ(crf.Grid().GetCellText(5, 4), "0.00");
    std::string strRecords;
    ASSERT_TRUE(crf.BuildXmlRecords(strRecords));
    std::smatch match;
    // The lazy .*? stops at the first DValue after UID "VCH4", which is that variable's own
    // record.
    ASSERT_TRUE(std::regex_search(strRecords, match, std::regex("UID=\"VCH4\".*?DValue=\"([^\"]*)\""))) << strRecords;
    EXPECT_NEAR(std::stod(match[1].str()), 0.0042, 0.0042 * 1e-9) << match[1].str();
    // A cell no calculation reached holds a notation key (no SNAP with a rate is linked to B1):
    // the record keeps every attribute, with no number in DValue and the key in NotationKeys.
    const std::string strKeyed = strRecords.substr(strRecords.find("<Variable UID=\"VB1\""));
    // The timestamp is cut out as in RecordsSubmitTheNumbersBehindTheGrid so the keyed record can
    // be compared whole.
    const std::string strTime = strKeyed.substr(strKeyed.find("LastModified=\"") + 14, 23);
    EXPECT_EQ(strKeyed.substr(0, strKeyed.find("\r\n")),
              "<Variable UID=\"VB1\" UnitUID=\"Gg\" Category=\"B1\" Measure=\"Emissions\" Parameter=\"\" Gas=\"CH4\" "
              "AWMS=\"\" Classification=\"\" Climate=\"\" CountrySpecific=\"\"><Record YearName=\"2024\" DValue=\"\" "
              "EFUsed=\"\" MethodApplied=\"\" Comment=\"\" StringValue=\"\" NotationKeys=\"NO\" LastModified=\"" +
                  strTime + "\"></Record></Variable>");

    CFMPTABLE1 nfr(Source(), "1A", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(nfr.InitForm());
    ASSERT_EQ(nfr.Grid().GetCellText(2, 1), "1A3b1");
    // 0.0042 t of NOx stays in tonnes in NFR table 1A and shows as 0.00 at two decimals.
    EXPECT_EQ(nfr.Grid().GetCellText(2, 3), "0.00");
    const std::string strHome = m_dir.File("home");
    // FillNfrWorkbook looks for the template NFRsheets.xlsx under ExcelDir of the home it is
    // given, so the template is copied into this test's own home.
    ASSERT_EQ(RunCommand("mkdir -p " + ShellQuote(strHome + "/ExcelDir") + " && cp " +
                         ShellQuote(std::string(KESTROVA_HOME_DIR) + "/ExcelDir/NFRsheets.xlsx") + " " +
                         ShellQuote(strHome + "/ExcelDir/"))
                  .m_nStatus,
              0);
    ExcelConnection excel;
    const std::string strBook = m_dir.File("book.xlsx");
    // The scripted file choice answers the save dialog with strBook. The lambda chooses a new file
    // rather than an existing workbook.
    m_ui.m_fileChoices = {strBook};
    ASSERT_TRUE(FillNfrWorkbook(nfr, m_auxDb, excel, strHome, m_ui,
                                [] { return std::optional<WorkbookKind>(WorkbookKind::NewFile); }));
    // repr() shows the cell types: the two numbers print as floats and the notation key prints
    // quoted, proving it was written as text.
    WriteFile(m_dir.File("check.py"), "import openpyxl\nws = openpyxl.load_workbook(" + ShellQuote(strBook) +
                                          ")['Table IV 1A']\nprint(repr(ws['C6'].value), repr(ws['D6'].value), "
                                          "repr(ws['C7'].value))\n");
    const CommandResult result = RunCommand("/usr/bin/python3 " + ShellQuote(m_dir.File("check.py")));
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // NOx and CH4 of 1A3b1 as computed (t), not as the grid shows them.
    EXPECT_EQ(nfr.Grid().GetCellText(2, 4), "4.20");
    // Row 2 of the table has no number for NOx: its key goes into the cell as text.
    EXPECT_EQ(nfr.Grid().GetCellText(3, 3), "NO");
    // C6 holds NOx 0.0042 and D6 holds CH4 4.2 (the grid's "4.20") at full precision. C7 holds the
    // key NO of the row without a NOx number.
    EXPECT_EQ(result.m_strOut, "0.0042 4.2 'NO'\n");
}

// A record line as the export writes it (only the attributes that matter here).
std::string RecordLine(const std::string& strUid, const std::string& strYear, const std::string& strValue)
{
    // The UID is escaped with XmlAttribute, so "V&1" is written as V&amp;1. Each line ends in
    // CRLF, like the lines the export writes.
    return "<Variable UID=\"" + XmlAttribute(strUid) + "\" Gas=\"\"><Record YearName=\"" + strYear + "\" DValue=\"" +
           strValue + "\"></Record></Variable>\r\n";
}

CrfXmlRecords Records(const std::string& strText)
{
    // Only the text is set; the other members keep their defaults, so these records count as
    // complete and name no empty table.
    CrfXmlRecords records;
    records.m_strText = strText;
    return records;
}

TEST_F(CrfXmlTest, NewAndExistingFiles)
{
    const std::string strRecords = RecordLine("X", "2024", "1.000") + RecordLine("Y", "2024", "2.000");
    const std::string strPath = m_dir.File("out.xml");
    // false writes a new file: the XML declaration, the root element, a Data element holding the
    // records, and the closing tags.
    ASSERT_TRUE(ExportCrfXml(strPath, false, Records(strRecords), m_ui));
    EXPECT_EQ(ReadFile(strPath), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xsm:CRFRovadideData "
                                 "xmlns:xsm=\"urn:kestrova:crf-reporter:data\">\r\n<Data>\r\n" +
                                     strRecords + "</Data></xsm:CRFRovadideData>\r\n");
    ExpectWellFormed(strPath);
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{"Export into XML file was successful: 2 records written to " + strPath + "."}));

    // Exporting into the same file again leaves one record per variable and year, with the new value.
    m_ui.Clear();
    // true merges into the existing file. X of 2024 is replaced in place with 3.000, and Z is
    // added after Y; the message counts 2 written, 1 of them replacing a record.
    ASSERT_TRUE(ExportCrfXml(strPath, true, Records(RecordLine("X", "2024", "3.000") + RecordLine("Z", "2024", "4.000")),
                             m_ui));
    EXPECT_EQ(ReadFile(strPath), CrfXmlHead() + RecordLine("X", "2024", "3.000") + RecordLine("Y", "2024", "2.000") +
                                     RecordLine("Z", "2024", "4.000") + kCrfXmlTail);
    ExpectWellFormed(strPath);
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{"Export into XML file was successful: 2 records written into " + strPath +
                                        ", 1 of them in place of the record of the same variable and year."}));

    // A file of the reporting software with "</DATA>" twice gets a new record in both.
    const std::string strOther = m_dir.File("other.xml");
    // The element name is matched as "DATA" too. Each of the two closing tags receives its own
    // copy of the record.
    WriteFile(strOther, "<R><DATA></DATA><DATA></DATA></R>");
    const std::string strLine = RecordLine("X", "2024", "1.000");
    ASSERT_TRUE(ExportCrfXml(strOther, true, Records(strLine), m_ui));
    EXPECT_EQ(ReadFile(strOther), "<R><DATA>" + strLine + "</DATA><DATA>" + strLine + "</DATA></R>");

    // Without a Data element nothing is written and no success is reported.
    const std::string strNone = m_dir.File("none.xml");
    // Without any Data element the call fails, leaves the file byte for byte as it was, and
    // reports why.
    WriteFile(strNone, "<R></R>");
    m_ui.Clear();
    EXPECT_FALSE(ExportCrfXml(strNone, true, Records(strLine), m_ui));
    EXPECT_EQ(ReadFile(strNone), "<R></R>");
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{"No Data element in " + strNone + ". Nothing was exported."}));
}

TEST(CrfXmlMergeTest, ARecordOfTheSameVariableAndYearReplacesTheOneInTheFile)
{
    // A file of the reporting software: a variable with the records of two years (self-closing,
    // single-quoted, a reference in its UID), another variable, and a commented-out record.
    const std::string strComment = "<!-- <Variable UID=\"V2\"><Record YearName=\"2024\" DValue=\"9\"/></Variable> -->";
    // file() builds the same document each time, varying only V&1's record of 2024 and the text
    // inserted before </DATA>. Expected and actual content can therefore differ only there.
    auto file = [&strComment](const std::string& strV1Of2024, const std::string& strInserted) {
        return "<?xml version=\"1.0\"?>\r\n<Root>\r\n" + strComment + "\r\n<DATA>\r\n"
               "<Variable UID='V&amp;1' Category=\"c\"><Record YearName=\"2023\" DValue=\"1.000\"/>" +
               strV1Of2024 + "</Variable>\r\n"
               "<Variable UID=\"V2\"><Record YearName=\"2024\" DValue=\"3.000\"></Record></Variable>\r\n" +
               strInserted + "</DATA>\r\n</Root>\r\n";
    };
    // The record in the file is self-closing with single-quoted attributes. The merge writes the
    // new record in the export's own form, as strExpected shows.
    std::string strContent = file("<Record YearName='2024' DValue='2.000'/>", "");
    // V&1 of 2024 replaces the record in the file; V3 comes twice, the later one counts.
    const std::string strRecords =
        RecordLine("V&1", "2024", "5.000") + RecordLine("V3", "2024", "7.000") + RecordLine("V3", "2024", "8.000");
    // One replacement (V&1 of 2024) and one insertion: V3 appears twice in the records but is
    // inserted once, with the later value 8.000. The commented-out V2 record is left alone.
    const XmlMergeResult result = MergeXmlRecords(strContent, strRecords);
    EXPECT_TRUE(result.m_bDataElement);
    EXPECT_EQ(result.m_nReplaced, 1);
    EXPECT_EQ(result.m_nInserted, 1);
    const std::string strExpected =
        file("<Record YearName=\"2024\" DValue=\"5.000\"></Record>", RecordLine("V3", "2024", "8.000"));
    EXPECT_EQ(strContent, strExpected);

    // The same records again change nothing but replace both.
    const XmlMergeResult again = MergeXmlRecords(strContent, strRecords);
    // Both V&1 and V3 are in the file now, so both are replaced and nothing is inserted. The two
    // V3 lines count as one replacement, giving 2 and not 3.
    EXPECT_EQ(again.m_nReplaced, 2);
    EXPECT_EQ(again.m_nInserted, 0);
    EXPECT_EQ(strContent, strExpected);

    // The records the scanner sees: the comment and the other year are no record of 2024 for V2.
    const auto spans = FindXmlRecords(strExpected);
    // The scanner returns UIDs with references resolved (V&1) and one span per Record. It skips
    // records inside the comment, so V2 appears only once.
    std::vector<std::string> keys;
    for (const auto& span : spans)
        keys.push_back(span.m_strUid + "/" + span.m_strYear);
    EXPECT_EQ(keys, (std::vector<std::string>{"V&1/2023", "V&1/2024", "V2/2024", "V3/2024"}));
}

TEST_F(CrfXmlTest, ATableWithoutRecordsIsNamedAndNotReportedAsSuccess)
{
    // T1 has no XML_variable_and_unit row in this fixture, so Add builds no record from it and
    // lists it in m_emptyTables.
    MakeResults(CalcVariant::Crf);
    SetEmission("010102", "006", 4.0);
    CFMPTABLE empty(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    empty.m_strYear = "2024";
    ASSERT_TRUE(empty.InitForm());
    CrfXmlRecords records;
    records.Add(empty);
    EXPECT_EQ(records.m_emptyTables, std::vector<std::string>{"T1"});

    // Nothing to write: no file, and the table is named.
    const std::string strPath = m_dir.File("t1.xml");
    // With only an empty table there is nothing to write. The export fails, creates no file, and
    // its single message names T1.
    EXPECT_FALSE(ExportCrfXml(strPath, false, records, m_ui));
    EXPECT_FALSE(std::filesystem::exists(strPath));
    const std::string strNamed = "Table T1 gave no record (no XML_variable_and_unit row, or the records could not be built).";
    EXPECT_EQ(m_ui.MessageTexts(),
              std::vector<std::string>{"Nothing was exported into " + strPath + ". " + strNamed + " The file was not changed."});

    // Beside a table that gives records, the file is written and the export is still incomplete.
    CFMPTABLE withRecords(Source(), "2IIs1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    // 2IIs1 has the V4 row from SetUp, so it gives one record.
    withRecords.m_strYear = "2024";
    ASSERT_TRUE(withRecords.InitForm());
    records.Add(withRecords);
    m_ui.Clear();
    // The file is written with the one record, but the export still returns false and uses the
    // Exclamation icon, because T1 gave nothing.
    EXPECT_FALSE(ExportCrfXml(strPath, false, records, m_ui));
    EXPECT_EQ(Count(ReadFile(strPath), "<Variable "), 1u);
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0].m_strText,
              "Export into XML file is incomplete: 1 record written to " + strPath + ". " + strNamed);
    EXPECT_EQ(m_ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
}

TEST_F(CrfXmlTest, ValuesWithoutAVariableAreFound)
{
    // T1: A > A1 > A1a > A1a1 and B > B1x (no parent of level 2: it rolls up nowhere).
    MakeResults(CalcVariant::Crf);
    // With contribution 0.5, 10 t of CO2 become 5 Gg for A1a1. The 4 t of SNAP 010102 stay in A1a,
    // which adds A1a1's 5 for 9 Gg.
    SetEmission("010101", "006", 10.0);    // A1a1 CO2 5 Gg (contribution 0.5)
    SetEmission("010102", "006", 4.0);     // A1a CO2 4 Gg of its own, 9 with A1a1
    SetEmission("010102", "003", 2500.0);  // B1x CH4 2500 t = 2.5 Gg
    // Only A1a1's CO2 gets a variable, so A1a's own 4 Gg and B1x's 2.5 Gg are the values without
    // one.
    m_auxDb.Execute("INSERT INTO XML_variable_and_unit VALUES ('T1', 3, 3, 'VA', 'Emissions', 'Gg', 'A1a1', 'CO2', '')");
    CFMPTABLE form(Source(), "T1", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    // Each gap is rendered as table, category, column title and value, with std::to_string's six
    // decimals.
    auto gapsText = [&] {
        std::vector<std::string> lines;
        for (const auto& gap : CrfXmlGaps(m_auxDb, form))
            lines.push_back(gap.m_strTable + " " + gap.m_strCategory + " " + gap.m_strColumn + " " +
                            std::to_string(gap.m_dValue));
        return lines;
    };
    // A1 and A only sum their sub-categories: the records of those carry them.
    EXPECT_EQ(gapsText(), (std::vector<std::string>{"T1 A1a CO2 [Gg] 4.000000", "T1 B1x CH4 [Gg] 2.500000"}));
    // Variables for A1a and B1x cover the remaining values, so no gap is left.
    m_auxDb.Execute("INSERT INTO XML_variable_and_unit VALUES ('T1', 2, 3, 'VB', 'Emissions', 'Gg', 'A1a', 'CO2', ''),"
                    " ('T1', 5, 4, 'VC', 'Emissions', 'Gg', 'B1x', 'CH4', '')");
    EXPECT_EQ(gapsText(), std::vector<std::string>{});
}

TEST_F(CrfXmlTest, DatabaseErrorInTheRecordsIsNotReportedAsSuccess)
{
    CFMPTABLEF form(Source(), "1Aa", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    form.m_strYear = "2024";
    ASSERT_TRUE(form.InitForm());
    CrfXmlRecords records;
    records.Add(form);
    // Each of the three 1Aa rows gives one record.
    ASSERT_EQ(Count(records.m_strText, "<Variable "), 3u);
    // Dropping the table makes the second Add fail. That Add clears m_bComplete and keeps the
    // three records built before.
    m_auxDb.Execute("DROP TABLE XML_variable_and_unit");
    records.Add(form);
    EXPECT_FALSE(records.m_bComplete);
    const std::string strPath = m_dir.File("out.xml");
    // The export writes the three earlier records but returns false. The database error comes
    // first among the messages, and the incomplete-export message comes second; the file stays
    // well formed.
    EXPECT_FALSE(ExportCrfXml(strPath, false, records, m_ui));
    const auto texts = m_ui.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("XML_variable_and_unit"), std::string::npos);
    EXPECT_EQ(texts[1], "Export into XML file is incomplete: the records before the database error were written; 3 records "
                        "written to " + strPath + ". Table 1Aa gave no record (no XML_variable_and_unit row, or the "
                        "records could not be built).");
    ExpectWellFormed(strPath);
}

TEST_F(CrfXmlTest, AllTablesExportConvertsEveryTickedTable)
{
    MakeResults(CalcVariant::Crf);
    // The activity of SNAP 010102 is 100; it becomes V4's Rate record, DValue 100.000, of table
    // 2IIs1.
    m_results.m_activities = {{"010102", 4, 100.0, ""}};
    CFMPTableAll form(Source(), m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    form.m_strYear = "2024";
    const std::string strPath = m_dir.File("all.xml");
    // No box ticked: nothing is written and nothing is reported as success.
    EXPECT_FALSE(form.ExportXml(strPath));
    // With no box ticked, the export fails before creating any file.
    EXPECT_FALSE(std::filesystem::exists(strPath));
    EXPECT_EQ(m_ui.MessageTexts().back(), "No table is ticked: nothing was exported into " + strPath + ".");
    // "TableIIs1" ticked, and a hidden box, which selects nothing.
    form.m_nTicks[3] = 1;
    // Box 12 is ticked but selects no table, so only TableIIs1's single record is written.
    form.m_nTicks[12] = 1;
    ASSERT_TRUE(form.ExportXml(strPath));
    const std::string strXml = ReadFile(strPath);
    EXPECT_EQ(Count(strXml, "<Variable "), 1u);
    EXPECT_NE(strXml.find("UID=\"V4\""), std::string::npos);
    EXPECT_NE(strXml.find("DValue=\"100.000\""), std::string::npos);
    ExpectWellFormed(strPath);
    // The grid keeps the converted table 2IIs1 with its column X [Mg].
    EXPECT_EQ(form.Grid().GetColumn(4)->m_strTitle, "X [Mg]");

    // "Table2IICE" and "TableIIs1": both tables, each with its koef 2 links and its own columns;
    // the grid shows the table converted last.
    m_results.Emission(Snap("010102"), Col("002")) = 7000;  // t, shown in Gg
    m_results.Defined(Snap("010102"), Col("002")) = 1;
    // This link gives pollutant 002 of SNAP 010102 a path to category A1a, whose 2IICE row SetUp
    // created.
    m_auxDb.Execute("INSERT INTO SNAP_link VALUES ('010102', '002', 'A1a', 1.0)");
    form.m_nTicks[4] = 1;
    ASSERT_TRUE(form.ExportXml(strPath));
    const std::string strBoth = ReadFile(strPath);
    EXPECT_EQ(Count(strBoth, "<Variable "), 2u);
    // The records of 2IIs1 come before those of 2IICE in the file.
    EXPECT_LT(strBoth.find("UID=\"V4\""), strBoth.find("UID=\"V5\""));
    EXPECT_NE(strBoth.find("Gas=\"NOx\" AWMS=\"\" Classification=\"\" Climate=\"\" CountrySpecific=\"\"><Record "
                           "YearName=\"2024\" DValue=\"7.000\""),
              std::string::npos);
    // After the export the form holds 2IICE, the table converted last, with its three columns.
    EXPECT_EQ(form.TableId(), "2IICE");
    EXPECT_EQ(form.Grid().ColumnCount(), 3);
    EXPECT_EQ(form.Grid().GetColumn(3)->m_strTitle, "NOx [Gg]");
}

TEST_F(CrfXmlTest, NfrFuelTableFillsTheWorkbook)
{
    // The grid values of NFR fuel table 2B go to sheet 'Table IV 2B' from C6, two rows by two
    // columns, multiplied by 1000.
    m_auxDb.Execute("INSERT INTO NFR_Excel VALUES ('2B', 1, 2, 'Table IV 2B', 6, 3, 2, 2, 1000.0)");
    MakeResults(CalcVariant::Nfr);
    m_results.m_activities = {{"010101", 4, 5000.0, "LIQ01"}, {"010101", 4, 2500.0, "GAS"}};
    CFMPTABLE2 form(Source(), "2B", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    ASSERT_TRUE(form.InitForm());
    // 2500 GJ of GAS show as 2.50 (TJ) in the grid. Times 1000 in the workbook this gives 2500.
    ASSERT_EQ(form.Grid().GetCellText(0, 3), "2.50");

    // The program directory of the form holds the template.
    const std::string strHome = m_dir.File("home");
    ASSERT_EQ(RunCommand("mkdir -p " + ShellQuote(strHome + "/ExcelDir") + " && cp " +
                         ShellQuote(std::string(KESTROVA_HOME_DIR) + "/ExcelDir/NFRsheets.xlsx") + " " +
                         ShellQuote(strHome + "/ExcelDir/"))
                  .m_nStatus,
              0);
    ExcelConnection excel;
    const std::string strBook = m_dir.File("book.xlsx");
    m_ui.m_fileChoices = {strBook};
    ASSERT_TRUE(FillNfrWorkbook(form, m_auxDb, excel, strHome, m_ui,
                                [] { return std::optional<WorkbookKind>(WorkbookKind::NewFile); }))
        << (m_ui.m_messages.empty() ? "" : m_ui.m_messages[0].m_strText);

    // Besides the filled cells, the script checks two things. First, every sheet other than 'Table
    // IV 2B' and 'Cover' keeps each template cell's value. Second, the sheet names match the
    // template in order.
    const std::string strScript =
        "import openpyxl\n"
        "book = openpyxl.load_workbook(" + ShellQuote(strBook) + ")\n"
        "tmpl = openpyxl.load_workbook(" + ShellQuote(strHome + "/ExcelDir/NFRsheets.xlsx") + ")\n"
        "ws = book['Table IV 2B']\n"
        "print(ws['C6'].value, ws['D6'].value, ws['C7'].value, ws['O6'].value)\n"
        "same = all(book[n][c.coordinate].value == c.value for n in tmpl.sheetnames\n"
        "           if n not in ('Table IV 2B', 'Cover')\n"
        "           for row in tmpl[n].iter_rows() for c in row)\n"
        "print(same, book.sheetnames == tmpl.sheetnames)\n";
    WriteFile(m_dir.File("check.py"), strScript);
    const CommandResult result = RunCommand("/usr/bin/python3 " + ShellQuote(m_dir.File("check.py")));
    // Expected output: 5 TJ and 2.5 TJ times 1000 give 5000 and 2500, C7 has no activity and
    // carries NO, and O6 keeps the template's formula.
    ASSERT_EQ(result.m_nStatus, 0) << result.m_strErr;
    // 5 TJ and 2.50 TJ times 1000; the E2 cells without activity carry the key NO. Other sheets
    // keep the template's cells, but for the cover's fields that every fill writes.
    EXPECT_EQ(result.m_strOut, "5000 2500 NO =SUM(C6:N6)\nTrue True\n");

    // A table without workbook mapping does nothing.
    CFMPTABLE2 other(Source(), "2X", m_auxDb, m_inventoryDb, m_dir.Path(), m_ui);
    // 2X has no NFR_Excel row, so the fill returns false.
    EXPECT_FALSE(FillNfrWorkbook(other, m_auxDb, excel, strHome, m_ui, [] { return std::nullopt; }));
}

}  // namespace

namespace {

TEST(CrfXmlTextTest, AttributeValuesHoldOnlyXmlCharacters)
{
    // The string is ten bytes long, so the NUL byte is kept. NUL and the byte 0xFF, which is not
    // UTF-8, become U+FFFD (EF BF BD). Tab, LF and CR become character references so attribute
    // normalization keeps them. "\xFF" "b" is split so that b is not read as a hex digit of the
    // escape.
    EXPECT_EQ(XmlAttribute(std::string("a\0\"<&\t\n\r\xFF" "b", 10)),
              "a\xEF\xBF\xBD&quot;&lt;&amp;&#9;&#10;&#13;\xEF\xBF\xBD" "b");
}

TEST(CrfXmlTextTest, AFileThatWouldNotBeWellFormedIsNotWrittenNorReportedWritten)
{
    TempDir dir;
    ScriptedInteraction ui;
    // An existing file cut in half: the records would go in, but the result is no document.
    const std::string strPath = dir.File("cut.xml");
    // The file has a Data element, so the merge finds its place, but the cut-off Variable leaves
    // the result unparseable.
    const std::string strCut = "<?xml version=\"1.0\"?><R><Data></Data><Variable UID=\"1\"";
    WriteFile(strPath, strCut);
    CrfXmlRecords records;
    records.m_strText = "<Variable UID=\"X\"></Variable>\r\n";
    // The export fails and the file keeps its cut-off content unchanged.
    EXPECT_FALSE(ExportCrfXml(strPath, true, records, ui));
    EXPECT_EQ(ReadFile(strPath), strCut);
    ASSERT_EQ(ui.m_messages.size(), 1u);
    // The message starts with "Can't write", the path and the reason, and carries the Exclamation
    // icon.
    EXPECT_EQ(ui.m_messages[0].m_strText.rfind("Can't write " + strPath + ": the XML would not be well formed (", 0), 0u)
        << ui.m_messages[0].m_strText;
    EXPECT_EQ(ui.m_messages[0].m_icon, UserInteraction::Icon::Exclamation);
}

}  // namespace
