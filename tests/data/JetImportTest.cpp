#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CMDaoDatabase.h"
#include "CMDaoException.h"
#include "CMDaoRecordset.h"
#include "JetFunctions.h"
#include "JetImport.h"
#include "JetQuery.h"
#include "JetReader.h"
#include "JetSql.h"
#include "ReturnsInTime.h"
#include "ScriptedInteraction.h"
#include "SqliteHandles.h"
#include "TestSupport.h"

// The Access files are described in tests/fixtures/jet/README.md. Expected values below are
// facts of those files, read with mdbtools 1.0 (mdb-tables, mdb-export) unless said otherwise.

namespace {

std::string Fixture(const std::string& strName)
{
    return std::string(KESTROVA_FIXTURE_DIR) + "/jet/" + strName;
}

::testing::AssertionResult OpenFixture(CMDaoDatabase& db, const std::string& strName)
{
    std::string strError;
    if (db.Open(Fixture(strName), strError))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << strError;
}

// Every row of a query as the texts VariantToString gives (a value it leaves alone reads "-").
std::vector<std::vector<std::string>> Texts(CMDaoDatabase& db, const std::string& strSql)
{
    std::vector<std::vector<std::string>> rows;
    CMDaoRecordset rs(db);
    rs.Open(strSql);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        rows.emplace_back();
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            std::string strText = "-";
            CMDaoRecordset::VariantToString(rs.GetFieldValue(i), strText);
            rows.back().push_back(strText);
        }
    }
    return rows;
}

long Count(CMDaoDatabase& db, const std::string& strFrom)
{
    return std::stol(Texts(db, "SELECT count(*) FROM " + strFrom).at(0).at(0));
}

std::set<std::string> Names(CMDaoDatabase& db, const std::string& strType)
{
    std::set<std::string> names;
    for (const auto& row : Texts(db, "SELECT name FROM sqlite_master WHERE type = '" + strType + "'"))
        names.insert(row[0]);
    return names;
}

TEST(JetImportTest, TablesAndRowCountsMatchMdbTools)
{
    // mdb-tables -1 FILE; rows: the records of mdb-export FILE TABLE.
    const std::map<std::string, long> testTables = {{"Table1", 2}, {"Table2", 0}, {"Table3", 0}, {"Table4", 0}};
    const std::map<std::string, std::map<std::string, long>> cases = {
        {"testV1997.mdb", testTables},
        {"testV2000.mdb", testTables},
        {"nwind.mdb",
         {{"Order Details", 2155}, {"Orders", 830}, {"Products", 77}, {"Shippers", 3}, {"Categories", 8},
          {"Customers", 91}, {"Employees", 9}, {"Suppliers", 29}, {"Umsätze", 830}}},
        {"DateTestDatabase.mdb", {{"DateTest", 6}}},
    };
    for (const auto& [strFile, tables] : cases) {
        SCOPED_TRACE(strFile);
        CMDaoDatabase db;
        ASSERT_TRUE(OpenFixture(db, strFile));
        EXPECT_TRUE(db.IsReadOnly());
        std::set<std::string> expected;
        for (const auto& [strTable, nRows] : tables) {
            expected.insert(strTable);
            EXPECT_EQ(Count(db, "[" + strTable + "]"), nRows) << strTable;
        }
        EXPECT_EQ(Names(db, "table"), expected) << "no system table, nothing more, nothing less";
    }
}

TEST(JetImportTest, ColumnsGetTheDeclaredTypesOfTheirJetTypes)
{
    for (const char* pszFile : {"testV1997.mdb", "testV2000.mdb"}) {
        SCOPED_TRACE(pszFile);
        CMDaoDatabase db;
        ASSERT_TRUE(OpenFixture(db, pszFile));
        // Jet types of Table1 (mdb-schema): Text(50), Text(100), Byte, Integer, Long Integer,
        // Double, Date/Time, Currency, Yes/No; Table3: AutoNumber, Text(50); Table4: Text(50),
        // Replication ID.
        const std::vector<std::vector<std::string>> expected = {
            {"Table1", "A", "VARCHAR(50)"}, {"Table1", "B", "VARCHAR(100)"}, {"Table1", "C", "BYTE"},
            {"Table1", "D", "SMALLINT"},    {"Table1", "E", "INTEGER"},      {"Table1", "F", "DOUBLE"},
            {"Table1", "G", "DATETIME"},    {"Table1", "H", "CURRENCY"},     {"Table1", "I", "BOOLEAN"},
            {"Table3", "a", "INTEGER"},     {"Table3", "b", "VARCHAR(50)"},  {"Table4", "name", "VARCHAR(50)"},
            {"Table4", "data", "TEXT"}};
        EXPECT_EQ(Texts(db, "SELECT m.name, c.name, c.type FROM sqlite_master m, pragma_table_info(m.name) c "
                            "WHERE m.name IN ('Table1', 'Table3', 'Table4') ORDER BY m.name, c.cid"),
                  expected);
        // Primary keys are indexed: Table1 on A, Table4 on data.
        EXPECT_EQ(Texts(db, "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name IN ('Table1', 'Table4') ORDER BY 1"),
                  (std::vector<std::vector<std::string>>{
                      {"Table1", "CREATE INDEX [Table1 PrimaryKey] ON [Table1] ([A])"},
                      {"Table4", "CREATE INDEX [Table4 PrimaryKey] ON [Table4] ([data])"}}));
    }
}

TEST(JetImportTest, ValuesKeepTheirKindsAndExactValues)
{
    for (const char* pszFile : {"testV1997.mdb", "testV2000.mdb"}) {
        SCOPED_TRACE(pszFile);
        CMDaoDatabase db;
        ASSERT_TRUE(OpenFixture(db, pszFile));
        // mdb-export: "a","b",0,0,0,0,"12/12/81 00:00:00",0.0000,0 and
        // "abcdefg","hijklmnop",2,222,333333333,444.555,"09/21/74 00:00:00",3.5000,1.
        // Byte, currency and Yes/No are kinds VariantToString leaves alone ("-").
        EXPECT_EQ(Texts(db, "SELECT A, B, C, D, E, F, G, H, I FROM Table1 ORDER BY E"),
                  (std::vector<std::vector<std::string>>{
                      {"a", "b", "-", "0", "0", "0.000", "12.12.81", "-", "-"},
                      {"abcdefg", "hijklmnop", "-", "222", "333333333", "444.555", "21.09.74", "-", "-"}}));

        CMDaoRecordset rs(db);
        rs.Open("SELECT A, C, D, E, F, G, H, I FROM Table1 WHERE E = 333333333");
        ASSERT_FALSE(rs.IsEOF());
        std::string strText;
        EXPECT_EQ(CMDaoRecordset::VariantToString(rs.GetFieldValue(0), strText), CMDaoRecordset::kText);
        EXPECT_EQ(std::get<CMByte>(rs.GetFieldValue(1)).m_nValue, 2);
        EXPECT_EQ(std::get<std::int16_t>(rs.GetFieldValue(2)), 222);
        EXPECT_EQ(std::get<std::int32_t>(rs.GetFieldValue(3)), 333333333);
        EXPECT_EQ(std::get<double>(rs.GetFieldValue(4)), 444.555) << "the stored double, bit for bit";
        EXPECT_EQ(std::get<CMDate>(rs.GetFieldValue(5)).m_dDays, 27293.0) << "21 September 1974";
        EXPECT_EQ(std::get<CMCurrency>(rs.GetFieldValue(6)).m_dValue, 3.5);
        EXPECT_TRUE(std::get<CMBoolean>(rs.GetFieldValue(7)).m_bValue);
        strText = "kept";
        EXPECT_EQ(CMDaoRecordset::VariantToString(rs.GetFieldValue(6), strText), CMDaoRecordset::kNotConverted);
        EXPECT_EQ(strText, "kept");
    }
}

TEST(JetImportTest, SinglesNullsAndTextsOfAJet3File)
{
    CMDaoDatabase db;
    ASSERT_TRUE(OpenFixture(db, "nwind.mdb"));
    // Order Details.Discount is a Single: mdb-export prints 0.25 and 0.15000001 (%.8g).
    CMDaoRecordset rs(db);
    rs.Open("SELECT Discount FROM [Order Details] WHERE (OrderID = 10260 AND ProductID = 41) OR (OrderID = 10250 AND ProductID = 51) "
            "ORDER BY OrderID DESC");
    std::string strText;
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(std::get<float>(rs.GetFieldValue(0)), 0.25f);
    EXPECT_EQ(CMDaoRecordset::VariantToString(rs.GetFieldValue(0), strText), CMDaoRecordset::kReal);
    EXPECT_EQ(strText, "0.250000000000");
    rs.MoveNext();
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(std::get<float>(rs.GetFieldValue(0)), 0.15f);
    CMDaoRecordset::VariantToString(rs.GetFieldValue(0), strText);
    EXPECT_EQ(strText, "0.150000005960") << "the single widened, not a rounded text";

    // mdb-export writes NULL unquoted and texts quoted: Region is NULL in 60 of the 91
    // customers, Fax in 22, and no value is an empty text.
    EXPECT_EQ(Count(db, "Customers WHERE Region IS NULL"), 60);
    EXPECT_EQ(Count(db, "Customers WHERE Fax IS NULL"), 22);
    EXPECT_EQ(Count(db, "Customers WHERE Region = ''"), 0);
    EXPECT_EQ(Texts(db, "SELECT Region FROM Customers WHERE CustomerID = 'ALFKI'"), (std::vector<std::vector<std::string>>{{""}}));
    CMDaoRecordset rsNull(db);
    rsNull.Open("SELECT Region FROM Customers WHERE CustomerID = 'ALFKI'");
    EXPECT_EQ(CMDaoRecordset::VariantToString(rsNull.GetFieldValue(0), strText), CMDaoRecordset::kEmpty);

    // Jet 3 texts are code page 1252, names included; they arrive as UTF-8. Line breaks stay.
    EXPECT_EQ(Texts(db, "SELECT CompanyName, City FROM Customers WHERE CustomerID = 'BERGS'"),
              (std::vector<std::vector<std::string>>{{"Berglunds snabbköp", "Luleå"}}));
    EXPECT_EQ(Count(db, "Umsätze"), 830);
    EXPECT_EQ(Texts(db, "SELECT Address FROM Customers WHERE CustomerID = 'CONSH'"),
              (std::vector<std::vector<std::string>>{{"Berkeley Gardens\r\n12  Brewery "}}));
}

TEST(JetImportTest, DatesBeforeAndFarAfter1900)
{
    CMDaoDatabase db;
    ASSERT_TRUE(OpenFixture(db, "DateTestDatabase.mdb"));
    // mdb-export shows row 1 as 12/02/21; it cannot print the others, whose texts name their
    // years ("Year 9999", "Pre-1900 years", "Pre-1000 years"). The days are those stored; the
    // calendar dates are Python's datetime.date(1899, 12, 30) + timedelta(days).
    EXPECT_EQ(Texts(db, "SELECT IDCol, DateTimeCol, DateCol, TimeCol, LongTextCol FROM DateTest WHERE IDCol <= 4 ORDER BY IDCol"),
              (std::vector<std::vector<std::string>>{{"1", "02.12.21", "02.12.21", "02.12.21", "Hello"},
                                                     {"2", "01.01.99", "01.01.99", "01.01.99", "Year 9999"},
                                                     {"3", "01.01.98", "01.01.99", "01.01.00", "Pre-1900 years"},
                                                     {"4", "01.01.32", "01.01.33", "01.01.34", "Pre-1000 years"}}));
    CMDaoRecordset rs(db);
    rs.Open("SELECT DateTimeCol FROM DateTest ORDER BY IDCol");
    std::vector<double> days;
    for (; !rs.IsEOF(); rs.MoveNext())
        days.push_back(std::get<CMDate>(rs.GetFieldValue(0)).m_dDays);
    // 2 December 2021, 1 January 9999, 1 January 1898, 1 January 632.
    EXPECT_EQ(days, (std::vector<double>{44532, 2958101, -728, -463126, 44532, 44532}));
    EXPECT_EQ(Texts(db, "SELECT LongTextCol FROM DateTest WHERE IDCol = 6"),
              (std::vector<std::vector<std::string>>{{"New line\r\nin field"}}));
}

TEST(JetImportTest, SavedSelectAndUnionQueriesBecomeViews)
{
    CMDaoDatabase db;
    ASSERT_TRUE(OpenFixture(db, "nwind.mdb"));
    EXPECT_EQ(Names(db, "view"),
              (std::set<std::string>{"Alphabetical List of Products", "Catalog", "Category Sales for 1995",
                                     "Current Product List", "Customers and Suppliers by City", "Invoices",
                                     "Order Details Extended", "Order Subtotals", "Orders Qry",
                                     "Product Sales for 1995", "Products Above Average Price", "Products by Category",
                                     "Quarterly Orders", "Sales by Category", "Sales Totals by Amount",
                                     "Summary of Sales by Quarter", "Summary of Sales by Year",
                                     "Ten Most Expensive Products"}));

    // A UNION of Customers and Suppliers, sorted by City and CompanyName: from mdb-export,
    // 91 customers and 29 suppliers, no row twice.
    EXPECT_EQ(Count(db, "[Customers and Suppliers by City]"), 120);
    EXPECT_EQ(Texts(db, "SELECT * FROM [Customers and Suppliers by City]").front(),
              (std::vector<std::string>{"Aachen", "Drachenblut Delikatessen", "Sven Ottlieb", "Customers"}));
    EXPECT_EQ(Count(db, "[Customers and Suppliers by City] WHERE Relationship = 'Suppliers'"), 29);

    // A query over a query: the sales of 1995 by category, summed over "Product Sales for
    // 1995". Expected sums worked out in Python from mdb-export of Orders, Order Details,
    // Products and Categories (orders shipped in 1995, CCur rounding halves to even).
    const std::map<std::string, double> expectedSales = {
        {"Beverages", 104737.68},    {"Condiments", 50952.60}, {"Confections", 78128.73}, {"Dairy Products", 117797.17},
        {"Grains/Cereals", 52902.37}, {"Meat/Poultry", 80160.15}, {"Produce", 47491.56}, {"Seafood", 62435.01}};
    const auto sales = Texts(db, "SELECT CategoryName, CategorySales FROM [Category Sales for 1995] ORDER BY CategoryName");
    ASSERT_EQ(sales.size(), expectedSales.size());
    for (const auto& row : sales)
        EXPECT_NEAR(std::stod(row[1]), expectedSales.at(row[0]), 0.005) << row[0];

    // DISTINCTROW over a join that shows one table: every customer with orders in 1995 once
    // (84 customers among the 391 orders of 1995 in mdb-export of Orders).
    EXPECT_EQ(Count(db, "[Quarterly Orders]"), 84);
    EXPECT_EQ(Count(db, "[Current Product List]"), 69) << "Products with Discontinued = No";

    // TOP 10 ... ORDER BY UnitPrice DESC; the price keeps its Currency kind through the view.
    CMDaoRecordset rs(db);
    rs.Open("SELECT TenMostExpensiveProducts, UnitPrice FROM [Ten Most Expensive Products]");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldText(0), "Côte de Blaye");
    EXPECT_EQ(std::get<CMCurrency>(rs.GetFieldValue(1)).m_dValue, 263.5);
    EXPECT_EQ(rs.GetRecordCount(), 10);
}

TEST(JetImportTest, ActionCrosstabAndBrokenQueriesAreLeftOutWithTheirReason)
{
    for (const char* pszFile : {"queryTestV1997.mdb", "queryTestV2000.mdb", "queryTestV2003.mdb"}) {
        SCOPED_TRACE(pszFile);
        SqliteDb db;
        ASSERT_EQ(SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db), SQLITE_OK);
        sqlite3* pDb = db.get();
        std::string strError;
        JetImportReport report;
        EXPECT_TRUE(LoadJetFile(Fixture(pszFile), pDb, strError, report)) << strError;
        EXPECT_EQ(report.m_views, std::vector<std::string>{"SelectQuery"});
        std::map<std::string, std::string> skipped(report.m_skippedQueries.begin(), report.m_skippedQueries.end());
        EXPECT_EQ(skipped["UpdateQuery"], "it is an update query");
        EXPECT_EQ(skipped["AppendQuery"], "it is an append query");
        EXPECT_EQ(skipped["DeleteQuery"], "it is a delete query");
        EXPECT_EQ(skipped["MakeTableQuery"], "it is a make-table query");
        EXPECT_EQ(skipped["CrosstabQuery"], "it is a crosstab query");
        EXPECT_EQ(skipped["DataDefinitionQuery"], "it is a data-definition query");
        EXPECT_EQ(skipped["PassthroughQuery"], "it is a pass-through query");
        // The union parts of this file have no FROM clause.
        EXPECT_NE(skipped["UnionQuery"].find("SQLite does not accept it"), std::string::npos) << skipped["UnionQuery"];
        EXPECT_EQ(skipped.size(), 8u);
    }

    CMDaoDatabase db;
    ASSERT_TRUE(OpenFixture(db, "queryTestV2000.mdb"));
    // SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3 over a LEFT JOIN and an
    // INNER JOIN on two conditions; the tables are empty.
    CMDaoRecordset rs(db);
    rs.Open("SELECT * FROM SelectQuery");
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldCount(), 6);
}

TEST(JetImportTest, RowsMovedToAnotherPageAreReadOnce)
{
    // 27 rows of nwind's MSysObjects moved to other pages when they grew: their old place
    // holds a pointer, their new place is marked so that a walk over the pages skips it.
    // mdb-export -b strip nwind.mdb MSysObjects gives 106 records.
    JetReader reader;
    std::string strError;
    ASSERT_TRUE(reader.Open(Fixture("nwind.mdb"), strError)) << strError;
    const auto pTable = reader.OpenTable("MSysObjects", strError);
    ASSERT_NE(pTable, nullptr) << strError;
    const auto& columns = pTable->Columns();
    const auto Column = [&](const char* pszName) {
        return std::find_if(columns.begin(), columns.end(), [&](const JetColumn& c) { return c.m_strName == pszName; }) - columns.begin();
    };
    const auto nId = static_cast<size_t>(Column("Id"));
    const auto nName = static_cast<size_t>(Column("Name"));
    ASSERT_LT(nName, columns.size());
    std::set<std::int64_t> ids;
    std::set<std::string> names;
    std::vector<JetValue> values;
    JetTable::Step step;
    while ((step = pTable->Next(values, strError)) == JetTable::Step::Row) {
        EXPECT_TRUE(ids.insert(values[nId].m_nInteger).second) << "no row twice";
        names.insert(values[nName].m_strBytes);
    }
    ASSERT_EQ(step, JetTable::Step::End) << strError;
    EXPECT_EQ(ids.size(), 106u);
    for (const char* pszObject : {"Order Details", "Umsätze", "Customers and Suppliers by City", "Quarterly Orders by Product",
                                  "Ten Most Expensive Products", "MSysQueries"})
        EXPECT_EQ(names.count(pszObject), 1u) << pszObject;
}

TEST(JetImportTest, UnionOfThreePartsFromItsQueryRows)
{
    // The inventory's Q_snap_union kind of query: Jet keeps a union of three selects as two
    // parts, the first one itself a union; UNION ALL (flag bit 2 clear), sorted by snap_id.
    std::vector<JetQueryRow> rows(5);
    rows[0] = {1, 9, {}, {}, {}};
    rows[1] = {3, 1, {}, {}, {}};
    rows[2] = {5, 0, {}, "X7YZ_____1",
               "SELECT Snapgrp.snapgr_id AS snap_id, 0 AS lev_snap, Snapgrp.snapgr_name AS snap_name FROM Snapgrp\r\n"
               "UNION ALL SELECT snapsg_id, 1, snapsg_name FROM Snapsbgr;"};
    rows[3] = {5, 0, {}, "X7YZ_____2", "SELECT [snap_id], 2, [snap_name] FROM [Snap]"};
    rows[4] = {11, 0, {}, {}, "snap_id"};
    std::string strJet, strReason, strSql, strError;
    ASSERT_TRUE(BuildJetQuerySql(rows, 128, strJet, strReason)) << strReason;
    ASSERT_TRUE(TranslateJetSelect(strJet, strSql, strError)) << strJet << ": " << strError;

    TempDir dir;
    CreateDatabase(dir.File("snap.db"), "CREATE TABLE Snapgrp (snapgr_id TEXT, snapgr_name TEXT);"
                                        "CREATE TABLE Snapsbgr (snapsg_id TEXT, snapsg_name TEXT);"
                                        "CREATE TABLE Snap (snap_id TEXT, snap_name TEXT);"
                                        "INSERT INTO Snapgrp VALUES ('02', 'Non-industrial'), ('01', 'Power');"
                                        "INSERT INTO Snapsbgr VALUES ('0101', 'Public power'), ('0201', 'Commercial');"
                                        "INSERT INTO Snap VALUES ('010101', 'Boilers > 300 MW'), ('020101', 'Boilers');"
                                        "CREATE VIEW Q_snap_union AS " + strSql + ";");
    CMDaoDatabase db;
    ASSERT_TRUE(db.Open(dir.File("snap.db"), strError)) << strError;
    EXPECT_EQ(Texts(db, "SELECT snap_id, lev_snap FROM Q_snap_union"),
              (std::vector<std::vector<std::string>>{{"01", "0"}, {"0101", "1"}, {"010101", "2"}, {"02", "0"}, {"0201", "1"},
                                                     {"020101", "2"}}));
}

TEST(JetImportTest, NamesAndTextsCompareWithoutCase)
{
    CMDaoDatabase db;
    ASSERT_TRUE(OpenFixture(db, "nwind.mdb"));
    EXPECT_EQ(Count(db, "customers WHERE COUNTRY = 'germany'"), 11) << "11 customers in Germany (mdb-export)";
    EXPECT_EQ(Count(db, "[CUSTOMERS AND SUPPLIERS BY CITY] WHERE city = 'AACHEN'"), 1);
    EXPECT_EQ(Count(db, "[order details] o JOIN PRODUCTS p ON o.productid = p.PRODUCTID WHERE p.productname = 'CHAI'"),
              Count(db, "[Order Details] WHERE ProductID = 1"));
}

TEST(JetImportTest, TheCopyIsReadOnly)
{
    CMDaoDatabase db;
    ASSERT_TRUE(OpenFixture(db, "testV2000.mdb"));
    for (const char* pszSql : {"DELETE FROM Table1", "UPDATE Table1 SET E = 1", "INSERT INTO Table3 (b) VALUES ('x')",
                               "CREATE TABLE Extra (a INTEGER)", "DROP VIEW IF EXISTS Nothing"}) {
        EXPECT_THROW(db.Execute(pszSql), CMDaoException) << pszSql;
    }
    EXPECT_EQ(Count(db, "Table1"), 2);
    EXPECT_EQ(Names(db, "table").count("Extra"), 0u);
}

class DamagedJetFileTest : public ::testing::Test {
protected:
    std::string Bytes(const std::string& strName)
    {
        std::ifstream file(Fixture(strName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Writes a file into the temporary directory and returns its path.
    std::string Write(const std::string& strName, const std::string& strBytes)
    {
        std::ofstream(m_dir.File(strName), std::ios::binary) << strBytes;
        return m_dir.File(strName);
    }

    TempDir m_dir;
};

TEST_F(DamagedJetFileTest, OpenFailsWithTheReasonAndTheDatabaseStaysClosed)
{
    const std::string strJet3 = Bytes("testV1997.mdb");
    const std::string strJet4 = Bytes("testV2000.mdb");
    std::string strGarbage;
    for (int i = 0; i < 30 * 4096; ++i)
        strGarbage += static_cast<char>((i * 7919 + i / 13) % 251);
    struct Case {
        std::string m_strPath;
        const char* m_pszReason;
    };
    const Case cases[] = {
        {Write("cut.mdb", strJet3.substr(0, 100000)), "the Access file is truncated"},
        {Write("short.mdb", strJet4.substr(0, 4096)), "too short to be an Access database"},
        // Whole pages, but the tables' pages are gone.
        {Write("pages.mdb", Bytes("nwind.mdb").substr(0, 400 * 2048)), "the Access file is damaged"},
        {Write("pages4.mdb", strJet4.substr(0, 30 * 4096)), "the Access file is damaged"},
        // A Jet 4 header page followed by garbage.
        {Write("garbage.mdb", strJet4.substr(0, 4096) + strGarbage), "the Access file is damaged: the list of its objects"},
    };
    for (const Case& c : cases) {
        ScriptedInteraction ui;
        CMDaoDatabase db;
        EXPECT_FALSE(db.Open(c.m_strPath, ui)) << c.m_strPath;
        EXPECT_FALSE(db.IsOpen());
        ASSERT_EQ(ui.m_messages.size(), 1u);
        const std::string& strText = ui.m_messages[0].m_strText;
        EXPECT_EQ(strText.rfind("Cannot open the database \"" + c.m_strPath + "\": ", 0), 0u) << strText;
        EXPECT_NE(strText.find(c.m_pszReason), std::string::npos) << strText;
    }
}

TEST_F(DamagedJetFileTest, AReaderThatStopsMakingProgressIsGivenUp)
{
    // Cut to 48 whole pages, this file makes libmdb loop while it reads the catalog (as
    // mdb-tables does on the same bytes, growing its memory until it is killed).
    const std::string strPath = Write("loop.mdb", Bytes("testV1997.mdb").substr(0, 48 * 2048));
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db), SQLITE_OK);
    sqlite3* pDb = db.get();
    std::string strError;
    JetImportReport report;
    JetImportOptions options;
    options.m_nStallSeconds = 2;
    EXPECT_FALSE(LoadJetFile(strPath, pDb, strError, report, options));
    EXPECT_EQ(strError, "reading the Access file made no progress for 2 seconds; the file is probably damaged.");
    EXPECT_EQ(sqlite3_exec(pDb, "CREATE TABLE StillUsable (a)", nullptr, nullptr, nullptr), SQLITE_OK)
        << "the target connection is left as it was";
}

// The places in a Jet file that the damage below aims at: the usage map (the list of a
// table's pages) of every table definition but the catalog's, and the data pages they list.
// Only maps of type 0 (a start page and a bitmap, as Access writes for small files) are taken.
class JetLayout {
public:
    explicit JetLayout(const std::string& strBytes) : m_bytes(strBytes)
    {
        const bool bJet3 = m_bytes.at(0x14) == 0;
        m_nPageSize = bJet3 ? 2048 : 4096;
        m_nRowCount = bJet3 ? 8 : 12;
        const size_t nUsageMap = bJet3 ? 35 : 55;
        const size_t nPages = m_bytes.size() / m_nPageSize;
        for (size_t nTable = 3; nTable < nPages; ++nTable) {
            if (Byte(nTable * m_nPageSize) != 2)
                continue;
            const std::uint32_t nPageRow = Le32(nTable * m_nPageSize + nUsageMap);
            const size_t nPage = nPageRow >> 8, nRow = nPageRow & 0xff;
            // Continuation pages of a long definition have no usage map there.
            if (nPage == 0 || nPage >= nPages || nRow >= Le16(nPage * m_nPageSize + m_nRowCount))
                continue;
            UsageMap map;
            map.m_nSlot = nPage * m_nPageSize + m_nRowCount + 2 + 2 * nRow;
            map.m_nStart = nPage * m_nPageSize + (Le16(map.m_nSlot) & 0x1fff);
            map.m_nEnd = nPage * m_nPageSize + (nRow == 0 ? m_nPageSize : Le16(map.m_nSlot - 2) & 0x1fff);
            if (map.m_nEnd <= map.m_nStart + 5 || Byte(map.m_nStart) != 0)
                continue;
            m_maps.push_back(map);
            const std::uint32_t nBase = Le32(map.m_nStart + 1);
            for (size_t i = 0; i < (map.m_nEnd - map.m_nStart - 5) * 8; ++i)
                if (Byte(map.m_nStart + 5 + i / 8) & 1 << (i % 8))
                    m_dataPages.push_back(nBase + i);
        }
    }

    struct UsageMap {
        size_t m_nSlot = 0;  // the row's offset word on its page
        size_t m_nStart = 0;
        size_t m_nEnd = 0;
    };
    std::string m_bytes;
    size_t m_nPageSize = 0;
    size_t m_nRowCount = 0;
    std::vector<UsageMap> m_maps;
    std::vector<size_t> m_dataPages;

    unsigned Byte(size_t n) const { return static_cast<unsigned char>(m_bytes.at(n)); }
    unsigned Le16(size_t n) const { return Byte(n) | Byte(n + 1) << 8; }
    std::uint32_t Le32(size_t n) const { return Le16(n) | static_cast<std::uint32_t>(Le16(n + 2)) << 16; }
    void Set32(size_t n, std::uint32_t nValue)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.at(n + static_cast<size_t>(i)) = static_cast<char>(nValue >> (8 * i));
    }
};

TEST_F(DamagedJetFileTest, DamagedUsageMapsAndPagesEndInAMessageNamingTheFile)
{
    struct Damage {
        const char* m_pszName;
        std::function<void(JetLayout&)> m_fnDamage;
        const char* m_pszReason;
    };
    const Damage damages[] = {
        // A map of length 0, which libmdb keeps as a null pointer.
        {"empty-map", [](JetLayout& f) { for (const auto& m : f.m_maps) f.Set32(m.m_nSlot, f.Le16(m.m_nSlot) + static_cast<std::uint32_t>(m.m_nEnd - m.m_nStart)); },
         "of table \""},
        {"flipped-map", [](JetLayout& f) { for (const auto& m : f.m_maps) for (size_t i = m.m_nStart; i < m.m_nEnd; ++i) f.m_bytes[i] = static_cast<char>(~f.m_bytes[i]); },
         "the list of pages of table"},
        // A map of bitmap pages whose first bitmap page lies far beyond the file.
        {"map-page-outside", [](JetLayout& f) { for (const auto& m : f.m_maps) { f.m_bytes[m.m_nStart] = 1; f.Set32(m.m_nStart + 1, 0x00FFFFF0); } },
         "the list of pages of table"},
        {"pages-outside", [](JetLayout& f) { for (const auto& m : f.m_maps) f.Set32(m.m_nStart + 1, 0x00FFFFF0); },
         "are missing"},
        {"zeroed-pages", [](JetLayout& f) { for (size_t nPage : f.m_dataPages) std::fill_n(f.m_bytes.begin() + static_cast<long>(nPage * f.m_nPageSize), f.m_nPageSize, '\0'); },
         "is not one of its data pages"},
        {"row-count", [](JetLayout& f) { for (size_t nPage : f.m_dataPages) f.Set32(nPage * f.m_nPageSize + f.m_nRowCount, 0xFFFF); },
         "a page of table"},
    };
    for (const char* pszFixture : {"testV1997.mdb", "testV2000.mdb", "nwind.mdb"}) {
        const JetLayout sound(Bytes(pszFixture));
        ASSERT_FALSE(sound.m_maps.empty()) << pszFixture;
        ASSERT_FALSE(sound.m_dataPages.empty()) << pszFixture;
        for (const Damage& damage : damages) {
            JetLayout damaged = sound;
            damage.m_fnDamage(damaged);
            const std::string strPath = Write(std::string(damage.m_pszName) + "-" + pszFixture, damaged.m_bytes);
            ScriptedInteraction ui;
            CMDaoDatabase db;
            EXPECT_FALSE(db.Open(strPath, ui)) << strPath;
            ASSERT_EQ(ui.m_messages.size(), 1u) << strPath;
            const std::string& strText = ui.m_messages[0].m_strText;
            EXPECT_EQ(strText.rfind("Cannot open the database \"" + strPath + "\": the Access file is damaged", 0), 0u) << strText;
            EXPECT_NE(strText.find(damage.m_pszReason), std::string::npos) << strText;
        }
    }
}

TEST_F(DamagedJetFileTest, AUserTableThatReadsFewerRowsThanItsDefinitionDeclaresIsRefused)
{
    // Facts of the files, read by walking each table's usage map with libmdb: in
    // demo_inventory_v4.mdb page 54 is the usage bitmap of Snapgrp (11 rows) and page 182 that
    // of Emfa_lps (308 rows on pages 181 and 183 to 187, 60 of them on page 181); in
    // Kestrova_III.mdb page 84 is the usage bitmap of SNAP_link (452 rows). A bitmap page lost
    // (zeroed) or one bit of it cleared leaves no other trace than the declared count.
    constexpr size_t kPageSize = 4096;
    constexpr int kWholePage = -1;
    struct Case {
        const char* m_pszFixture;
        size_t m_nBitmapPage;
        int m_nDroppedPage;  // the data page whose bit is cleared, or kWholePage to zero the page
        const char* m_pszTable;
        int m_nDeclared;
        int m_nRead;
    };
    const Case cases[] = {
        {"demo_inventory_v4.mdb", 54, kWholePage, "Snapgrp", 11, 0},
        {"demo_inventory_v4.mdb", 182, kWholePage, "Emfa_lps", 308, 0},
        {"demo_inventory_v4.mdb", 182, 181, "Emfa_lps", 308, 248},
        {"Kestrova_III.mdb", 84, kWholePage, "SNAP_link", 452, 0},
    };
    for (const Case& c : cases) {
        std::string strBytes = Bytes(c.m_pszFixture);
        const size_t nStart = c.m_nBitmapPage * kPageSize;
        ASSERT_EQ(strBytes.at(nStart), '\x05') << c.m_pszFixture << " page " << c.m_nBitmapPage << " is a usage bitmap";
        if (c.m_nDroppedPage == kWholePage) {
            std::fill_n(strBytes.begin() + static_cast<long>(nStart), kPageSize, '\0');
        } else {
            // The bitmap of the first map page starts at byte 4 and counts pages from 0.
            char& cBits = strBytes.at(nStart + 4 + static_cast<size_t>(c.m_nDroppedPage) / 8);
            ASSERT_NE(cBits & 1 << (c.m_nDroppedPage % 8), 0);
            cBits = static_cast<char>(cBits & ~(1 << (c.m_nDroppedPage % 8)));
        }
        const std::string strPath = Write(std::string(c.m_pszTable) + "-" + std::to_string(c.m_nDroppedPage) + "-" + c.m_pszFixture, strBytes);
        std::string strError;
        CMDaoDatabase db;
        EXPECT_FALSE(db.Open(strPath, strError)) << strPath;
        EXPECT_EQ(strError, "Cannot open the database \"" + strPath + "\": table " + c.m_pszTable + " of \"" + strPath + "\": "
                                + std::to_string(c.m_nDeclared) + " rows declared, " + std::to_string(c.m_nRead)
                                + " read; the file is damaged.");
    }

    // The same in the small files whose tables keep their page bitmap inside the usage map;
    // a table that holds more rows than it declares loses nothing and is read.
    for (const char* pszFixture : {"testV1997.mdb", "testV2000.mdb"}) {
        SCOPED_TRACE(pszFixture);
        JetLayout cleared(Bytes(pszFixture));
        ASSERT_FALSE(cleared.m_maps.empty());
        for (const auto& map : cleared.m_maps)
            std::fill(cleared.m_bytes.begin() + static_cast<long>(map.m_nStart + 5), cleared.m_bytes.begin() + static_cast<long>(map.m_nEnd), '\0');
        const std::string strCleared = Write(std::string("cleared-") + pszFixture, cleared.m_bytes);
        std::string strError;
        CMDaoDatabase db;
        EXPECT_FALSE(db.Open(strCleared, strError));
        EXPECT_EQ(strError, "Cannot open the database \"" + strCleared + "\": table Table1 of \"" + strCleared
                                + "\": 2 rows declared, 0 read; the file is damaged.");

        // Table1 (2 rows) has its definition on page 29 of the Jet 3 file, 24 of the Jet 4 one;
        // the row count sits at byte 12 (Jet 3) or 16 (Jet 4) of it.
        JetLayout understated(Bytes(pszFixture));
        const size_t nCount = understated.m_nPageSize == 2048 ? 29 * 2048 + 12 : 24 * 4096 + 16;
        ASSERT_EQ(understated.Le32(nCount), 2u);
        understated.Set32(nCount, 1);
        const std::string strUnderstated = Write(std::string("understated-") + pszFixture, understated.m_bytes);
        ASSERT_TRUE(db.Open(strUnderstated, strError)) << strError;
        EXPECT_EQ(Count(db, "Table1"), 2);
    }
}

TEST_F(DamagedJetFileTest, WhatIsNoFileIsRefusedByNameBeforeAnyRead)
{
    std::filesystem::create_directory(m_dir.File("folder.mdb"));
    ASSERT_EQ(mkfifo(m_dir.File("pipe.mdb").c_str(), 0600), 0);
    struct Case {
        const char* m_pszName;
        const char* m_pszKind;
    };
    for (const Case& c : {Case{"folder.mdb", "a folder"}, Case{"pipe.mdb", "a FIFO (a named pipe)"}}) {
        SCOPED_TRACE(c.m_pszName);
        const std::string strPath = m_dir.File(c.m_pszName);
        const std::string strRefusal = "\"" + strPath + "\" is " + c.m_pszKind + ", not a file.";
        EXPECT_EQ(ReturnsInTime([&] { return DatabaseFileKindOf(strPath); }), DatabaseFileKind::Unreadable);
        const std::string strReaderError = ReturnsInTime([&] {
            JetReader reader;
            std::string strError;
            return reader.Open(strPath, strError) ? std::string("opened") : strError;
        });
        EXPECT_EQ(strReaderError, strRefusal);
        const std::string strLoadError = ReturnsInTime([&] {
            SqliteDb db;
            SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
            std::string strError;
            return LoadJetFile(strPath, db.get(), strError) ? std::string("loaded") : strError;
        });
        EXPECT_EQ(strLoadError, strRefusal);
        const std::string strOpenError = ReturnsInTime([&] {
            CMDaoDatabase db;
            std::string strError;
            return db.Open(strPath, strError) ? std::string("opened") : strError;
        });
        EXPECT_EQ(strOpenError, "Cannot open the database \"" + strPath + "\": " + strRefusal);
    }
}

TEST_F(DamagedJetFileTest, TheReaderProcessHasAMemoryBudgetOfItsOwn)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    EXPECT_EQ(JetReaderMemoryBudget(0), 256 * kMiB);
    EXPECT_EQ(JetReaderMemoryBudget(4 * kMiB), 256 * kMiB);
    EXPECT_EQ(JetReaderMemoryBudget(10 * kMiB), 640 * kMiB);
    EXPECT_EQ(JetReaderMemoryBudget(std::uint64_t{1} << 40), 8192 * kMiB);

    // A budget far too small for the file ends the reading with a failure, not with the memory of
    // the machine; the same file reads within its own budget.
    for (std::uint64_t nBudget : {std::uint64_t{0}, std::uint64_t{64} << 10}) {
        SqliteDb db;
        ASSERT_EQ(SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db), SQLITE_OK);
        sqlite3* pDb = db.get();
        std::string strError;
        JetImportReport report;
        JetImportOptions options;
        options.m_nMemoryBudget = nBudget;
        EXPECT_EQ(LoadJetFile(Fixture("nwind.mdb"), pDb, strError, report, options), nBudget == 0) << strError;
        if (nBudget != 0) {
            // Where the budget runs out decides the words: the reader's own count says "memory",
            // an allocation libmdb could not make leaves a part of the file unreadable ("damaged").
            EXPECT_TRUE(strError.find("memory") != std::string::npos || strError.find("damaged") != std::string::npos)
                << strError;
        }
    }
}

// Jet expressions evaluated by SQLite after translation, with Jet's results.
TEST(JetSqlTest, ExpressionsKeepJetMeaning)
{
    SqliteDb db;
    ASSERT_EQ(SqliteOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db), SQLITE_OK);
    sqlite3* pDb = db.get();
    RegisterJetSqlFunctions(pDb);
    struct Case {
        const char* m_pszJet;
        const char* m_pszResult;  // SQLite's text of the value; "NULL" for a null
    };
    const Case cases[] = {
        // Concatenation: & treats Null as empty and binds weaker than +; + joins texts.
        {R"("a" & Null & 1)", "a1"},
        {R"(1 + 2 & "x")", "3x"},
        {R"("a" + "b")", "ab"},
        {R"("a" + Null)", "NULL"},
        // Arithmetic: / divides in floating point, \ and Mod on whole numbers, ^ before unary -.
        {"7 / 2", "3.5"},
        {"7 \\ 2", "3"},
        {"7 Mod 3", "1"},
        {"2 ^ 3", "8.0"},
        {"-2 ^ 2", "-4.0"},
        // Dates: days since 30 December 1899; before it the day counts down, the time up.
        {"#1/1/95#", "34700.0"},
        {"#12/31/1995 6:00 PM#", "35064.75"},
        {"#1899-12-29 06:00#", "-1.25"},
        {"#31-Dec-2000#", "36891.0"},
        // Like with Jet wildcards, without regard to case.
        {R"("Abc" Like "a*")", "1"},
        {R"("a1" Like "a#")", "1"},
        {R"("ab" Like "a#")", "0"},
        {R"("b" Like "[a-c]")", "1"},
        {R"("d" Like "[!a-c]")", "1"},
        {R"("x" Like "?y")", "0"},
        {R"("Čaj" Like "č*")", "1"},
        {R"("abc" Not Like "*b")", "1"},
        // Comparison of texts without regard to case; booleans; Between, In, Is Null.
        {R"("ABC" = "abc")", "1"},
        {R"(UCase("abc") <> "ABC")", "0"},
        {"True", "1"},
        {"Not False", "1"},
        {"3 Between 1 And 5 And 2 In (1, 2)", "1"},
        {"Null Is Null", "1"},
        // Functions.
        {R"(IIf(1 > 2, "y", "n"))", "n"},
        {"Nz(Null, 5)", "5"},
        {R"(Left("abcdef", 2) & Right("abcdef", 2) & Mid("abcdef", 2, 3))", "abefbcd"},
        {R"(Len("abc"))", "3"},
        {"Round(2.5) + Round(3.5)", "6.0"},
        {"CInt(2.5)", "2"},
        {"CCur(1.23456)", "1.2346"},
        {"Year(#3/5/2004#) & Month(#3/5/2004#) & Day(#3/5/2004#)", "200435"},
        {"DateSerial(2000, 13, 0)", "36891.0"},
        {R"(DateAdd("m", 1, #1/31/2000#))", "36585.0"},
        {R"(DateDiff("d", #1/1/2000#, #3/1/2000#))", "60"},
        {R"(DatePart("q", #8/15/2001#))", "3"},
        {"Weekday(#1/1/2000#)", "7"},
    };
    for (const Case& c : cases) {
        std::string strSql, strError;
        ASSERT_TRUE(TranslateJetSelect(std::string("SELECT ") + c.m_pszJet + " AS r", strSql, strError)) << c.m_pszJet << ": " << strError;
        SqliteStmt statement;
        ASSERT_EQ(SqlitePrepare(pDb, strSql, statement), SQLITE_OK) << strSql << ": " << sqlite3_errmsg(pDb);
        ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW) << strSql << ": " << sqlite3_errmsg(pDb);
        const auto* pszText = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        EXPECT_EQ(std::string(pszText != nullptr ? pszText : "NULL"), c.m_pszResult) << c.m_pszJet << " -> " << strSql;
    }
}

TEST(JetSqlTest, StatementsWithoutAnEquivalentAreRefusedWithTheReason)
{
    struct Case {
        const char* m_pszJet;
        const char* m_pszReason;
    };
    const Case cases[] = {
        {"TRANSFORM Sum(a) SELECT b FROM t GROUP BY b PIVOT c", "it is a crosstab query"},
        {"PARAMETERS [From] DateTime; SELECT * FROM t WHERE d > [From]", "the query asks for parameters"},
        {"SELECT TOP 5 PERCENT a FROM t", "TOP ... PERCENT has no equivalent"},
        {R"(SELECT Format(d, "yyyy") FROM t)", "the function Format has no equivalent"},
        {"SELECT a FROM t IN 'other.mdb'", "it reads tables of another database"},
        {"SELECT a INTO u FROM t", "it is a make-table query"},
        {"SELECT a FROM t WHERE b = 'x", "a text literal is not closed"},
    };
    for (const Case& c : cases) {
        std::string strSql, strError;
        EXPECT_FALSE(TranslateJetSelect(c.m_pszJet, strSql, strError)) << c.m_pszJet;
        EXPECT_EQ(strError, c.m_pszReason) << c.m_pszJet;
    }
}

}  // namespace
