// The inventory XML file of CFMPCALCX: byte-exact layout, entities, well-formedness checked
// by an XML parser, and the cases that write nothing or little.

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "CalcFixture.h"
#include "InventoryXml.h"

namespace {

class InventoryXmlTest : public CalcFixture {
protected:
    // The area rows give SNAP 0101 a rate of 12.5 and EFs of 1.0 and -0.5, so pollutant 001 gets
    // 12.5 x 1.0 = 12.5 and 002 gets 12.5 x -0.5 = -6.25. These are the values
    // FileLayoutByteForByte expects under both 01 and its child 0101. Tests append further rows to
    // these strings before they call CalculateXml.
    void SetUp() override
    {
        // SNAP codes 01 and 0101 only; the NFR report shows SO2 and NOx.
        m_strInventoryRows += R"SQL(
DELETE FROM Snap; DELETE FROM Snapsbgr WHERE snapsg_id <> '0101'; DELETE FROM Snapgrp WHERE snapgr_id <> '01';
INSERT INTO Act_area VALUES ('0101', 1, '', '', 4);
INSERT INTO As_rates (snap_id, lev_snap, spl_id, fuel_id, nuts_id, lev_nuts, asrat_val) VALUES ('0101', 1, '', '', 'XA', 0, 12.5);
INSERT INTO Emfa_asz VALUES ('0101', 1, '', '', '001', 1.0, 1), ('0101', 1, '', '', '002', -0.5, 1);
)SQL";
        // Removing the param-3 selections 003 and 006 leaves 001 and 002 as the only pollutants in
        // the XML, in that order.
        m_strAuxRows += "DELETE FROM Coll_pol WHERE param = 3 AND pol_id IN ('003', '006');";
    }

    // Runs the XML form's calculation into out.xml and returns the file's bytes.
    std::string CalculateXml()
    {
        // The path must be set before Calculate, because the file is written during the
        // calculation itself.
        auto engine = MakeEngine(CalcVariant::Xml);
        engine->m_strXmlPath = m_dir.File("out.xml");
        // EXPECT rather than ASSERT, so that a failed run still has its file read and compared,
        // and the diff shows what was written.
        EXPECT_TRUE(engine->Calculate()) << Log();
        return ReadFile(m_dir.File("out.xml"));
    }

    // True when xmllint reads the file as well-formed XML.
    bool WellFormed()
    {
        // With --noout, xmllint prints nothing for a well-formed file. Any text on stderr is
        // therefore a parse error, and the exit status gives the verdict.
        const CommandResult result = RunCommand("xmllint --noout " + ShellQuote(m_dir.File("out.xml")));
        EXPECT_EQ(result.m_strErr, "");
        return result.m_nStatus == 0;
    }
};

TEST_F(InventoryXmlTest, FileLayoutByteForByte)
{
    // Lines end in CRLF and values are six-decimal %f text padded by one space on each side. A
    // unit is followed by two spaces. No line break follows a closing snap tag, so the next snap
    // element or </emis> begins on the same line.
    const std::string strExpected =
        "<?xml version=\"1.0\"?><?xml-stylesheet href=\"style.xsl\" type=\"text/xsl\"?><inv>\r\n"
        "<polluthead>\r\n"
        "\t<pol id='001'>\r\n"
        "\t\t<text> SO2 </text>\r\n"
        "\t\t<unit> t  </unit>\r\n"
        "\t</pol>\r\n"
        "\t<pol id='002'>\r\n"
        "\t\t<text> NOx </text>\r\n"
        "\t\t<unit> t  </unit>\r\n"
        "\t</pol>\r\n"
        "</polluthead>\r\n"
        "<emis>\r\n"
        "\t<snap id='01'>\r\n"
        "\t<pol id='001'>\r\n"
        "\t\t<val> 12.500000 </val>\r\n"
        "\t</pol>\r\n"
        "\t<pol id='002'>\r\n"
        "\t\t<val> -6.250000 </val>\r\n"
        "\t</pol>\r\n"
        "\t</snap>\t<snap id='0101'>\r\n"
        "\t<pol id='001'>\r\n"
        "\t\t<val> 12.500000 </val>\r\n"
        "\t</pol>\r\n"
        "\t<pol id='002'>\r\n"
        "\t\t<val> -6.250000 </val>\r\n"
        "\t</pol>\r\n"
        "\t</snap></emis>\r\n"
        "</inv>\r\n";
    EXPECT_EQ(CalculateXml(), strExpected);
    EXPECT_TRUE(WellFormed());
}

TEST_F(InventoryXmlTest, RowsWithoutEmissionAreWrittenAsZeros)
{
    // SNAP 010101 has no rate or EF, yet it still gets an element holding 0.000000 for each
    // selected pollutant.
    m_strInventoryRows += "INSERT INTO Snap (snap_id, snapsg_id, snap_name) VALUES ('010101', '0101', 'Boilers');";
    const std::string strXml = CalculateXml();
    EXPECT_NE(strXml.find("\t<snap id='010101'>\r\n\t<pol id='001'>\r\n\t\t<val> 0.000000 </val>\r\n"), std::string::npos)
        << strXml;
    EXPECT_TRUE(WellFormed());
}

TEST_F(InventoryXmlTest, ReservedCharactersBecomeEntities)
{
    // The doubled quote in SQL stores pol_id A'B. Inside the single-quoted attribute this becomes
    // &apos;. In text, & and < become &amp; and &lt;, while > is left as it is.
    m_strInventoryRows += "INSERT INTO Unidef (uni_id, uni_abbr) VALUES (6, 'm&<m');"
                          "INSERT INTO pollutants (pol_id, pol_abbr, pol_uni_re) VALUES ('A''B', 'S&O<2>', 6);";
    // Param 3 selects A'B for the XML form, which puts it into the pollutant header.
    m_strAuxRows += "INSERT INTO Coll_pol VALUES ('A''B', 3);";
    const std::string strXml = CalculateXml();
    EXPECT_NE(strXml.find("\t<pol id='A&apos;B'>\r\n\t\t<text> S&amp;O&lt;2> </text>\r\n\t\t<unit> m&amp;&lt;m  </unit>\r\n"),
              std::string::npos)
        << strXml;
    EXPECT_TRUE(WellFormed());
}

TEST_F(InventoryXmlTest, InvalidUtf8AndControlCharactersBecomeReplacementCharacters)
{
    // "S", a Latin-1 byte, a control character, "2"; a unit with a NUL inside.
    m_strInventoryRows += "INSERT INTO Unidef (uni_id, uni_abbr) VALUES (6, CAST(X'6B00670C' AS TEXT));"
                          "INSERT INTO pollutants (pol_id, pol_abbr, pol_uni_re) VALUES ('0X', CAST(X'53E90132' AS TEXT), 6);";
    m_strAuxRows += "INSERT INTO Coll_pol VALUES ('0X', 3);";
    const std::string strXml = CalculateXml();
    // Each bad byte becomes U+FFFD, written as EF BF BD. The literal is split because a \x escape
    // would otherwise swallow the following hex digit 2.
    EXPECT_NE(strXml.find("\t\t<text> S\xEF\xBF\xBD\xEF\xBF\xBD" "2 </text>\r\n"), std::string::npos) << strXml;
    EXPECT_NE(strXml.find("\t\t<unit> k"), std::string::npos) << strXml;
    // Neither the NUL nor the form feed of the unit may reach the file in any form.
    EXPECT_EQ(strXml.find('\0'), std::string::npos);
    EXPECT_EQ(strXml.find('\x0C'), std::string::npos);
    EXPECT_TRUE(WellFormed());
}

TEST_F(InventoryXmlTest, NoSelectedPollutantGivesEmptyElements)
{
    // With no param-3 rows, nothing is selected. The header is empty, and each snap element is
    // opened and closed with nothing inside.
    m_strAuxRows += "DELETE FROM Coll_pol WHERE param = 3;";
    EXPECT_EQ(CalculateXml(),
              "<?xml version=\"1.0\"?><?xml-stylesheet href=\"style.xsl\" type=\"text/xsl\"?><inv>\r\n"
              "<polluthead>\r\n</polluthead>\r\n<emis>\r\n"
              "\t<snap id='01'>\r\n\t</snap>\t<snap id='0101'>\r\n\t</snap></emis>\r\n</inv>\r\n");
    EXPECT_TRUE(WellFormed());
}

TEST_F(InventoryXmlTest, RunningAgainOverwritesTheFile)
{
    // A 100000-byte leftover must be truncated, not written over in place. A result under 1000
    // bytes shows the old tail is gone.
    WriteFile(m_dir.File("out.xml"), std::string(100000, 'x'));
    const std::string strFirst = CalculateXml();
    EXPECT_EQ(strFirst.substr(0, 21), "<?xml version=\"1.0\"?>");
    EXPECT_LT(strFirst.size(), 1000u);
    EXPECT_TRUE(WellFormed());
}

TEST_F(InventoryXmlTest, EmptySnapListWritesNoFileAndSaysSoAndAFileThatCannotBeCreatedIsReported)
{
    // The writer is called directly with empty lists and results, so there are no SNAP codes to
    // write.
    OpenDatabases();
    ReferenceLists lists;
    CalculationResults results;
    // Nothing to write is no success: the user is told, and last year's file stays untouched.
    EXPECT_FALSE(WriteInventoryXml(m_dir.File("none.xml"), m_inventoryDb, lists, results, m_ui));
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("none.xml")));
    WriteFile(m_dir.File("last-year.xml"), "<inv>last year</inv>");
    // A refused write must neither create a file nor truncate or replace one that already exists.
    EXPECT_FALSE(WriteInventoryXml(m_dir.File("last-year.xml"), m_inventoryDb, lists, results, m_ui));
    EXPECT_EQ(ReadFile(m_dir.File("last-year.xml")), "<inv>last year</inv>");
    // Each refused call adds one message, and the second names its path.
    ASSERT_EQ(m_ui.m_messages.size(), 2u);
    EXPECT_NE(m_ui.m_messages[1].m_strText.find("no SNAP codes, so there is nothing to write into " +
                                                m_dir.File("last-year.xml")),
              std::string::npos)
        << m_ui.m_messages[1].m_strText;
    m_ui.m_messages.clear();

    auto engine = MakeEngine(CalcVariant::Xml);
    engine->m_strXmlPath = m_dir.File("no/such/dir/out.xml");
    // Calculating and writing are reported separately. A failed write shows only in XmlWritten and
    // in a message, while the results stay available.
    EXPECT_TRUE(engine->Calculate());  // the calculation itself succeeded
    EXPECT_FALSE(engine->XmlWritten());
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    // rfind with position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(m_ui.m_messages[0].m_strText.rfind("Can't write " + m_dir.File("no/such/dir/out.xml") + ". ", 0), 0u)
        << m_ui.m_messages[0].m_strText;
    EXPECT_TRUE(engine->HasResults());
}

TEST(FormatFixed6Test, WritesWhatPrintfWritesInTheCLocale)
{
    // -0.0000004 rounds to zero yet keeps its minus sign, as printf does.
    EXPECT_EQ(FormatFixed6(12.5), "12.500000");
    EXPECT_EQ(FormatFixed6(-0.0000004), "-0.000000");
    // The cases sit on halves at the sixth decimal and at extreme magnitudes. The %f text of
    // -1e300 runs past 300 digits, which is why the buffer holds 400 characters.
    for (double d : {0.1234565, 2.0000005, -3.25, 1e15, 1e-7, 123456.7890125, 0.05, 4.4, -1e300}) {
        char szExpected[400];
        std::snprintf(szExpected, sizeof szExpected, "%f", d);
        EXPECT_EQ(FormatFixed6(d), szExpected);
    }
}

}  // namespace
