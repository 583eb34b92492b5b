// An existing CRF XML file: `crf-xml --existing` reads it, replaces the records of the same
// variable and year and inserts the others before its Data end tags.
#include "CrfXml.h"
#include "FuzzDriver.h"
#include "ScriptedInteraction.h"

namespace {

const std::string kRecord = "<Record YearName=\"2003\" DValue=\"12.500\"></Record>";
const std::string kRecords = "<Variable UID=\"DEMO-0001\">" + kRecord + "</Variable>\r\n";

void Run(const std::string& strInput)
{
    const std::string strPath = FuzzScratchDir() + "/existing.xml";
    WriteWholeFileBytes(strPath, strInput);
    ScriptedInteraction ui;
    CrfXmlRecords records;
    records.m_strText = kRecords;
    const bool bWritten = ExportCrfXml(strPath, true, records, ui);
    if (ui.m_messages.empty())
        throw FuzzFault{"the export ended without a message"};
    // A file reported as written holds the record, as a new line or in place of the one of the
    // same variable and year.
    if (bWritten && ReadWholeFileBytes(strPath).find(kRecord) == std::string::npos)
        throw FuzzFault{"the file reported as written lacks the record"};
}

}  // namespace

int main(int argc, char** argv)
{
    FuzzTarget target;
    target.m_strName = "crf_xml";
    target.m_defaultSeeds = {KESTROVA_FUZZ_SEEDS};
    target.m_tokens = {"</Data>", "</DATA>", "<Data>", "<", ">", "&", "&amp;", "]]>", "<!--", "-->", "\"",
                       "<?xml version=\"1.0\"?>", "<Variable UID=\"DEMO-0001\">", "<Record YearName=\"2003\"/>",
                       "</Variable>", std::string(1, '\0'), "\xc3"};
    target.m_fnRun = Run;
    return RunFuzzDriver(argc, argv, target);
}
