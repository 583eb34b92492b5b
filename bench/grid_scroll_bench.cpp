// Grid benchmark: fills a grid of 100,000 rows with every column type, then measures one
// scroll step with its repaint (line down, page down, jumps of the scroll thumb), the same
// with 1,000 rows for comparison, and sorting. Runs without a display (offscreen platform).
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include <QApplication>

#include "CMForm.h"
#include "CMGridFrm.h"
#include "ResourceIds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time on the monotonic steady clock, so a change of the system time during a run does not
// skew a figure.
double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this process in milliseconds: on a busy machine the wall clock also
// counts the time other programs ran.
double CpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Seconds and nanoseconds are joined into milliseconds, e.g. 2 s and 500,000,000 ns give
    // 2500.0.
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Every column is 95 pixels wide; only decimal columns get number display 1, and nExtra goes
// through as the fourth SetFormat argument (2 for Amount, 4 for Share).
MGridColumn Column(const char* pszTitle, int nType, int nExtra = 0)
{
    MGridColumn column;
    column.m_strTitle = pszTitle;
    column.m_nWidth = 95;
    column.m_Format.SetFormat(nType, 0, 20, nExtra, 1);
    column.m_nNumberDisplay = nType == MEditFormat::kDecimal ? 1 : 0;
    return column;
}

// Fills the form's grid; the time in milliseconds.
double Fill(CMForm& form, int nRows)
{
    CMGrid& grid = form.m_Grid;
    // main fills the same form twice (1,000 rows, then 100,000), so the old columns are removed
    // first or the ten would be added again.
    grid.DeleteAllColumns();
    grid.AddColumn(Column("Code", MEditFormat::kText));
    grid.AddColumn(Column("Name", MEditFormat::kText));
    grid.AddColumn(Column("Count", MEditFormat::kInteger));
    grid.AddColumn(Column("Amount", MEditFormat::kDecimal, 2));
    grid.AddColumn(Column("Share", MEditFormat::kDecimal, 4));
    grid.AddColumn(Column("Date", MEditFormat::kDate));
    grid.AddColumn(Column("Logged", MEditFormat::kDateTime));
    grid.AddColumn(Column("Kind", MEditFormat::kText));
    grid.AddColumn(Column("Note", MEditFormat::kText));
    grid.AddColumn(Column("Extra", MEditFormat::kInteger));
    CMGridModel& model = grid.Model();
    model.SetFrozenColumns(1);
    // The clock starts after the columns are set up, so the fill time counts only row capacity,
    // appends and EndAppend.
    const auto start = Clock::now();
    model.SetRowCapacity(nRows);
    // A fixed seed gives the same cell values on every run, so figures from different runs
    // compare.
    std::mt19937 random(7);
    char szText[64];
    for (int i = 0; i < nRows; ++i) {
        const int r = model.AppendRow();
        // Zero padding to six digits makes text order match number order, e.g. 42 becomes
        // "000042".
        std::snprintf(szText, sizeof szText, "%06u", static_cast<unsigned>(random() % 1000000));
        model.SetCellText(r, 1, szText);
        std::snprintf(szText, sizeof szText, "Source number %d", i);
        model.SetCellText(r, 2, szText);
        model.SetCellInt(r, 3, static_cast<int>(random() % 10000000));
        // Whole hundredths from 0 to 999999.99, e.g. 12345678 gives 123456.78.
        model.SetCellDouble(r, 4, (random() % 100000000) / 100.0);
        model.SetCellDouble(r, 5, (random() % 10000) / 10000.0);
        // The day stays within 1 to 28 so every month is valid; years run 1990 to 2019.
        std::snprintf(szText, sizeof szText, "%02u.%02u.%04u", static_cast<unsigned>(random() % 28 + 1),
                      static_cast<unsigned>(random() % 12 + 1), static_cast<unsigned>(1990 + random() % 30));
        model.SetCellText(r, 6, szText);
        model.SetCellText(r, 7, "01.02.2004 07:05:00");
        model.SetCellText(r, 8, i % 2 ? "area" : "point");
        // Every fifth row, starting at row 0, gets the long note; the rest are empty, so both
        // kinds of text are painted.
        model.SetCellText(r, 9, i % 5 ? "" : "Estimated from the activity rate of the previous year");
        model.SetCellInt(r, 10, i);
    }
    model.EndAppend(0);
    return MillisecondsSince(start);
}

struct ScrollFigures {
    double m_dLine;
    double m_dPage;
    double m_dJump;
    double m_dCpu;  // processor time per step over all three kinds
};

// Average time of one scroll step with its repaint, in milliseconds.
ScrollFigures Scroll(CMGrid& grid, int nSteps)
{
    ScrollFigures figures{};
    // Row numbers wrap modulo nRange + 1 so they stay within 0..nRange; with nRange 990, step 991
    // goes back to row 0.
    const int nRange = grid.VerticalRange();
    grid.SetFirstVisibleRow(0);
    // The painted starting position keeps the first paint out of the timed steps.
    grid.repaint();
    const double dCpuStart = CpuMilliseconds();
    auto start = Clock::now();
    for (int i = 1; i <= nSteps; ++i) {
        grid.SetFirstVisibleRow(i % (nRange + 1));
        grid.repaint();
    }
    figures.m_dLine = MillisecondsSince(start) / nSteps;
    start = Clock::now();
    for (int i = 1; i <= nSteps; ++i) {
        // Each step moves one page; with 30 visible rows and range 970, step 33 goes to 990 % 971
        // = 19.
        grid.SetFirstVisibleRow((i * grid.VisibleRows()) % (nRange + 1));
        grid.repaint();
    }
    figures.m_dPage = MillisecondsSince(start) / nSteps;
    // A fixed seed repeats the same jumps on every run.
    std::mt19937 random(11);
    start = Clock::now();
    for (int i = 1; i <= nSteps; ++i) {
        grid.SetFirstVisibleRow(static_cast<int>(random() % (nRange + 1)));
        grid.repaint();
    }
    figures.m_dJump = MillisecondsSince(start) / nSteps;
    // Processor time is averaged over all 3 × nSteps steps of the three kinds.
    figures.m_dCpu = (CpuMilliseconds() - dCpuStart) / (3 * nSteps);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen is used only when no platform is set, so one given in the environment still
    // applies.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CMForm form;
    form.resize(1000, 700);
    form.show();
    form.m_Grid.Create(&form, FindControl(&form, IDC_GRID_PLACEHOLDER));
    form.m_Grid.Frame()->setGeometry(10, 36, 980, 620);
    // Events from showing and placing the grid are handled before anything is measured.
    QApplication::processEvents();

    const int nSteps = 500;
    std::printf("grid %dx%d pixels, %d visible rows, 10 columns (text, integer, decimal, date, date and time)\n",
                form.m_Grid.width(), form.m_Grid.height(), form.m_Grid.VisibleRows());
    // The 100,000-row fill runs last, so the form's grid keeps those rows for the sorts below.
    for (int nRows : {1000, 100000}) {
        const double dFill = Fill(form, nRows);
        // Events queued by the fill are handled here, outside the scroll timing.
        QApplication::processEvents();
        const ScrollFigures figures = Scroll(form.m_Grid, nSteps);
        std::printf("%7d rows: fill %8.1f ms; one scroll step with repaint (wall clock): line %.3f ms, page %.3f ms, "
                    "thumb jump %.3f ms; processor time per step %.3f ms (%.0f steps/s)\n",
                    nRows, dFill, figures.m_dLine, figures.m_dPage, figures.m_dJump, figures.m_dCpu,
                    1000.0 / figures.m_dCpu);
    }
    // The same filling without a window, as the calculation fills its result grid.
    {
        // This form is never shown and its grid never gets Create, so the fill runs with no
        // visible window.
        CMForm detached;
        const double dFill = Fill(detached, 100000);
        std::printf("100000 rows filled with no window shown: %.1f ms\n", dFill);
    }
    CMGridModel& model = form.m_Grid.Model();
    // The sorts run one after another on the 100,000-row grid, each starting from the order the
    // previous one left.
    for (int nColumn : {2, 3, 4, 6}) {
        const auto start = Clock::now();
        model.SortByColumn(nColumn);
        std::printf("sort 100000 rows by %-6s %8.1f ms\n", model.GetColumn(nColumn)->m_strTitle.c_str(),
                    MillisecondsSince(start));
    }
    return 0;
}
