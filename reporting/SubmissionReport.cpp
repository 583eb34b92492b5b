/*
 * Renders a SubmissionCheckReport either as plain text or as a self-contained HTML page with
 * inline CSS, a column-sorting script and SVG bar charts. Both writers walk the sections in the
 * same order: a header naming the inventory and any previous inventory, an early end when the
 * checks failed, then each section's findings, expected items, tables and (in HTML only) charts.
 * The text form leaves charts and tables longer than kTextTableRows to the HTML report and ends
 * with overall counts. In the HTML form every report text passes through Escaped before it goes
 * into element content or a double-quoted attribute.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "SubmissionChecks.h"

namespace {

// Tables of more rows than this are left to the HTML report in the text output.
constexpr size_t kTextTableRows = 30;

// Replaces the five HTML-special characters with entities, so the result fits both element content
// and quoted attributes; the reserve covers the usual case of text with few replacements.
std::string Escaped(const std::string& strText)
{
    std::string strOut;
    strOut.reserve(strText.size());
    for (const char c : strText) {
        switch (c) {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '>': strOut += "&gt;"; break;
        case '"': strOut += "&quot;"; break;
        case '\'': strOut += "&#39;"; break;
        default: strOut += c;
        }
    }
    return strOut;
}

// Formats through snprintf into a fixed buffer, by default with one decimal, so 12.345 gives
// "12.3"; used for SVG coordinates and widths.
std::string Number(double dValue, const char* pszFormat = "%.1f")
{
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, dValue);
    return sz;
}

void WriteTextTable(std::ostringstream& out, const CheckTable& table)
{
    // The heading with its row count is written even for a table that is empty or too long to
    // print.
    out << "\n  " << table.m_strTitle << " (" << table.m_rows.size() << " rows)\n";
    if (table.m_rows.empty())
        return;
    if (table.m_rows.size() > kTextTableRows) {
        out << "  (too long for the text output: see the HTML report, --html FILE)\n";
        return;
    }
    // Each column is as wide as the longer of its header and its widest cell; a short row adds
    // nothing for its missing columns, and cells past the header's columns are never printed.
    std::vector<size_t> widths(table.m_columns.size());
    for (size_t j = 0; j < widths.size(); ++j) {
        widths[j] = table.m_columns[j].size();
        for (const auto& row : table.m_rows)
            if (j < row.size())
                widths[j] = std::max(widths[j], row[j].size());
    }
    // Flagged rows start with "  ! " instead of four spaces; each cell but the last is padded to
    // its column width plus two spaces, so widths {4, 6} and cells {"ab", "x"} give "    ab    x".
    auto line = [&](const std::vector<std::string>& cells, bool bFlag) {
        std::string strLine = bFlag ? "  ! " : "    ";
        for (size_t j = 0; j < widths.size(); ++j) {
            const std::string strCell = j < cells.size() ? cells[j] : "";
            strLine += strCell;
            if (j + 1 < widths.size())
                strLine += std::string(widths[j] - strCell.size() + 2, ' ');
        }
        // Trailing padding is cut off; a line of only spaces becomes empty, because npos + 1 wraps
        // to 0.
        strLine.erase(strLine.find_last_not_of(' ') + 1);
        out << strLine << '\n';
    };
    line(table.m_columns, false);
    for (size_t i = 0; i < table.m_rows.size(); ++i)
        line(table.m_rows[i], table.m_flagged[i]);
}

// A horizontal bar chart as inline SVG; negative values grow to the left of the zero line.
void WriteChart(std::ostringstream& out, const CheckChart& chart)
{
    // Layout in pixels: a 300-wide label column, a 420-wide plot area, 18-high bars with 6 between
    // them and an 8-pixel top margin.
    const int nLabel = 300, nPlot = 420, nBar = 18, nGap = 6, nTop = 8;
    // With three bars the height is 8 + 3 * 24 + 8 = 88.
    const int nHeight = nTop + static_cast<int>(chart.m_bars.size()) * (nBar + nGap) + 8;
    // Both bounds start at 0, so the zero line always lies in the plot; with only positive values
    // it sits at the left edge of the plot.
    double dMax = 0.0, dMin = 0.0;
    for (const auto& [strLabel, dValue] : chart.m_bars) {
        dMax = std::max(dMax, dValue);
        dMin = std::min(dMin, dValue);
    }
    // A span of 1 stands in when every value is 0 or there are no bars, so the division below
    // never divides by zero.
    const double dSpan = dMax - dMin > 0.0 ? dMax - dMin : 1.0;
    // With a minimum of -10 and a maximum of 30 the span is 40 and the zero line sits at 300 + 10
    // / 40 * 420 = 405.
    const double dZero = nLabel + (-dMin) / dSpan * nPlot;
    out << "<figure><figcaption>" << Escaped(chart.m_strTitle) << "</figcaption>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        << nLabel + nPlot + 90 << "\" height=\"" << nHeight << "\" role=\"img\">\n";
    int nY = nTop;
    for (const auto& [strLabel, dValue] : chart.m_bars) {
        // In that example 30 gives a width of 315, ending at 720 (the plot's right edge), and -10
        // gives 105, starting at x = 300.
        const double dWidth = std::fabs(dValue) / dSpan * nPlot;
        const double dX = dValue < 0.0 ? dZero - dWidth : dZero;
        // Each bar is at least 1 pixel wide, so a zero value still shows. The value text goes
        // right of a positive bar's end, or just right of the zero line for a negative one, in the
        // 90 pixels added to the SVG width.
        out << "<text x=\"" << nLabel - 6 << "\" y=\"" << nY + 13 << "\" text-anchor=\"end\">" << Escaped(strLabel)
            << "</text><rect x=\"" << Number(dX) << "\" y=\"" << nY << "\" width=\"" << Number(std::max(dWidth, 1.0))
            << "\" height=\"" << nBar << "\" class=\"" << (dValue < 0.0 ? "neg" : "pos") << "\"/><text x=\""
            << Number(dValue < 0.0 ? dZero + 4 : dX + dWidth + 4) << "\" y=\"" << nY + 13 << "\">"
            << Escaped(FormatCheckNumber(dValue)) << "</text>\n";
        nY += nBar + nGap;
    }
    // The axis is drawn after the bars so it lies on top of them.
    out << "<line x1=\"" << Number(dZero) << "\" y1=\"0\" x2=\"" << Number(dZero) << "\" y2=\"" << nHeight
        << "\" class=\"axis\"/>\n</svg></figure>\n";
}

// The classes styled here are the ones the writers emit: flag rows, num cells, ok and bad counts,
// pos and neg bars, plus the asc and desc arrows the script sets on headers.
constexpr const char* kStyle = R"CSS(
body{font-family:sans-serif;margin:1.5em;color:#222}
h1{font-size:1.5em}h2{font-size:1.25em;border-bottom:1px solid #999;margin-top:2em}
table{border-collapse:collapse;margin:1em 0;font-size:.9em}
caption{text-align:left;font-weight:bold;padding:.3em 0}
th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left}
th{background:#e8eef6;cursor:pointer;user-select:none}
th.asc::after{content:" \25B2"}th.desc::after{content:" \25BC"}
td.num{text-align:right;font-variant-numeric:tabular-nums}
tr.flag td{background:#fde2e1}
ul.findings li,ul.expected li{margin:.15em 0}
ul.expected{color:#2a5a7a}
.ok{color:#2a7a2a}.bad{color:#b02020}
figure{margin:1em 0}figcaption{font-weight:bold;margin-bottom:.3em}
svg text{font-size:12px;font-family:sans-serif}
rect.pos{fill:#4a78b5}rect.neg{fill:#c0504d}line.axis{stroke:#444}
)CSS";

// Sorts a table by the clicked column: numbers by value, other texts alphabetically.
constexpr const char* kScript = R"JS(
document.querySelectorAll('table.sortable th').forEach(function (th) {
  th.addEventListener('click', function () {
    var table = th.closest('table'), body = table.tBodies[0];
    var index = Array.prototype.indexOf.call(th.parentNode.children, th);
    var asc = !th.classList.contains('asc');
    th.parentNode.querySelectorAll('th').forEach(function (h) { h.classList.remove('asc', 'desc'); });
    th.classList.add(asc ? 'asc' : 'desc');
    var rows = Array.prototype.slice.call(body.rows);
    function key(row) {
      var text = row.cells[index] ? row.cells[index].textContent.trim() : '';
      var n = parseFloat(text);
      return isNaN(n) || !/^[-+]?[0-9.]/.test(text) ? text.toLowerCase() : n;
    }
    rows.sort(function (a, b) {
      var x = key(a), y = key(b);
      if (typeof x !== typeof y) { x = String(x); y = String(y); }
      return (x < y ? -1 : x > y ? 1 : 0) * (asc ? 1 : -1);
    });
    rows.forEach(function (row) { body.appendChild(row); });
  });
});
)JS";

// A cell counts as numeric when strtod reads a number from its start and that number is followed
// by the end or a space. So "12.5" and "12.5 %" are right-aligned, but "12a" and "NO" are not.
bool LooksNumeric(const std::string& strCell)
{
    if (strCell.empty())
        return false;
    char* pEnd = nullptr;
    std::strtod(strCell.c_str(), &pEnd);
    return pEnd != strCell.c_str() && (*pEnd == '\0' || *pEnd == ' ');
}

}  // namespace

std::string SubmissionReportText(const SubmissionCheckReport& report)
{
    std::ostringstream out;
    out << "Checks before submission\n"
        << "Inventory: " << report.m_strInventory << " (year " << report.m_strYear << ")\n";
    // The previous inventory and the threshold are printed only when a previous inventory is
    // named.
    if (!report.m_strPrevious.empty())
        out << "Previous inventory: " << report.m_strPrevious << " (year " << report.m_strPreviousYear
            << "), threshold " << FormatCheckNumber(report.m_dThreshold) << " %\n";
    // After a failure only the header and the reason are written; no section is printed.
    if (report.m_bFailed) {
        out << "\nThe checks could not run: " << report.m_strFailure << '\n';
        return out.str();
    }
    for (const auto& section : report.m_sections) {
        out << "\n== " << section.m_strTitle << " ==\n" << section.m_strExplanation << '\n';
        // "No findings." is printed only when a section has neither findings nor charts. A section
        // with charts but no findings gets neither line.
        if (section.m_findings.empty() && section.m_charts.empty())
            out << "No findings.\n";
        else if (!section.m_findings.empty())
            out << "Findings: " << section.m_findings.size() << '\n';
        for (const auto& strFinding : section.m_findings)
            out << "  - " << strFinding << '\n';
        if (!section.m_expected.empty())
            out << "Expected (not findings): " << section.m_expected.size() << '\n';
        for (const auto& strExpected : section.m_expected)
            out << "  = " << strExpected << '\n';
        for (const auto& table : section.m_tables)
            WriteTextTable(out, table);
        if (!section.m_charts.empty())
            out << "\n  (" << section.m_charts.size() << " bar charts: see the HTML report, --html FILE)\n";
    }
    // The totals come from the report's own counts, not from summing the sections here.
    out << "\nFindings in all: " << report.FindingCount() << '\n';
    if (report.ExpectedCount() > 0)
        out << "Expected in all (not findings): " << report.ExpectedCount() << '\n';
    return out.str();
}

std::string SubmissionReportHtml(const SubmissionCheckReport& report)
{
    std::ostringstream out;
    // The page title and every inventory text are escaped, while the constant CSS is inserted as
    // it stands.
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Checks before submission - "
        << Escaped(report.m_strInventory) << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n"
        << "<h1>Checks before submission</h1>\n<p>Inventory: <b>" << Escaped(report.m_strInventory) << "</b> (year "
        << Escaped(report.m_strYear) << ")";
    if (!report.m_strPrevious.empty())
        out << "<br>Previous inventory: <b>" << Escaped(report.m_strPrevious) << "</b> (year "
            << Escaped(report.m_strPreviousYear) << "), threshold " << Escaped(FormatCheckNumber(report.m_dThreshold))
            << " %";
    out << "</p>\n";
    // A failed report closes the document at once, without the summary table or the sorting
    // script.
    if (report.m_bFailed) {
        out << "<p class=\"bad\">The checks could not run: " << Escaped(report.m_strFailure) << "</p>\n</body>\n</html>\n";
        return out.str();
    }
    // The summary table lacks the sortable class, so the script leaves it alone. Each row links to
    // its section's id anchor, and the findings count is coloured ok when zero, bad otherwise.
    out << "<table>\n<caption>Summary</caption>\n<thead><tr><th>Check</th><th>Findings</th><th>Expected</th></tr>"
           "</thead>\n<tbody>\n";
    for (const auto& section : report.m_sections)
        out << "<tr><td><a href=\"#" << Escaped(section.m_strId) << "\">" << Escaped(section.m_strTitle)
            << "</a></td><td class=\"num " << (section.m_findings.empty() ? "ok" : "bad") << "\">"
            << section.m_findings.size() << "</td><td class=\"num\">" << section.m_expected.size() << "</td></tr>\n";
    out << "</tbody>\n</table>\n";
    for (const auto& section : report.m_sections) {
        out << "<section id=\"" << Escaped(section.m_strId) << "\">\n<h2>" << Escaped(section.m_strTitle) << "</h2>\n<p>"
            << Escaped(section.m_strExplanation) << "</p>\n";
        if (!section.m_findings.empty()) {
            out << "<ul class=\"findings\">\n";
            for (const auto& strFinding : section.m_findings)
                out << "<li>" << Escaped(strFinding) << "</li>\n";
            out << "</ul>\n";
        } else if (section.m_charts.empty()) {
            out << "<p class=\"ok\">No findings.</p>\n";
        }
        if (!section.m_expected.empty()) {
            out << "<p><b>Expected (not findings)</b></p>\n<ul class=\"expected\">\n";
            for (const auto& strExpected : section.m_expected)
                out << "<li>" << Escaped(strExpected) << "</li>\n";
            out << "</ul>\n";
        }
        for (const auto& chart : section.m_charts)
            WriteChart(out, chart);
        for (const auto& table : section.m_tables) {
            // An empty table becomes a one-line paragraph instead of a header with no body.
            if (table.m_rows.empty()) {
                out << "<p><b>" << Escaped(table.m_strTitle) << "</b>: none.</p>\n";
                continue;
            }
            // Unlike the text output, tables of any length are written here.
            out << "<table class=\"sortable\">\n<caption>" << Escaped(table.m_strTitle) << "</caption>\n<thead><tr>";
            for (const auto& strColumn : table.m_columns)
                out << "<th>" << Escaped(strColumn) << "</th>";
            out << "</tr></thead>\n<tbody>\n";
            for (size_t i = 0; i < table.m_rows.size(); ++i) {
                // Flagged rows get the flag class, which the CSS colours red.
                out << (table.m_flagged[i] ? "<tr class=\"flag\">" : "<tr>");
                for (const auto& strCell : table.m_rows[i])
                    out << (LooksNumeric(strCell) ? "<td class=\"num\">" : "<td>") << Escaped(strCell) << "</td>";
                out << "</tr>\n";
            }
            out << "</tbody>\n</table>\n";
        }
        out << "</section>\n";
    }
    // The script comes last in the body, so every sortable table already exists when its
    // querySelectorAll runs.
    out << "<script>" << kScript << "</script>\n</body>\n</html>\n";
    return out.str();
}
