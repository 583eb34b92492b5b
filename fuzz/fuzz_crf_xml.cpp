// An existing CRF XML file: `crf-xml --existing` reads it and inserts the records before its
// Data end tags.
#include "CrfXml.h"
#include "FuzzDriver.h"
#include "ScriptedInteraction.h"

namespace {

const std::string kRecords =
    "<Record><Year>2003</Year><VariableUID>DEMO-0001</VariableUID><DValue>12.500</DValue></Record>\r\n";

void Run(const std::string& strInput)
{
    const std::string strPath = FuzzScratchDir() + "/existing.xml";
    WriteWholeFileBytes(strPath, strInput);
    ScriptedInteraction ui;
    const bool bWritten = ExportCrfXml(strPath, true, kRecords, true, ui);
    if (ui.m_messages.empty())
        throw FuzzFault{"the export ended without a message"};
    // A file reported as written holds the records and everything it held before.
    if (bWritten) {
        const std::string strResult = ReadWholeFileBytes(strPath);
        if (strResult.find(kRecords) == std::string::npos || strResult.size() < strInput.size() + kRecords.size())
            throw FuzzFault{"the file reported as written lacks the records or lost content"};
    }
}

}  // namespace

int main(int argc, char** argv)
{
    FuzzTarget target;
    target.m_strName = "crf_xml";
    target.m_defaultSeeds = {KESTROVA_FUZZ_SEEDS};
    target.m_tokens = {"</Data>", "</DATA>", "<Data>", "<", ">", "&", "&amp;", "]]>", "<!--", "-->", "\"",
                       "<?xml version=\"1.0\"?>", std::string(1, '\0'), "\xc3"};
    target.m_fnRun = Run;
    return RunFuzzDriver(argc, argv, target);
}
