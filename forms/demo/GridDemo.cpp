// vesk-grid-demo: a form with a grid of several thousand rows of every column type, to try
// the grid by hand. --rows N sets the number of rows (default 5000); --screenshot FILE
// writes a PNG of the window and ends.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

#include "CMComboBox.h"
#include "CMForm.h"
#include "CMGridFrm.h"
#include "ResourceIds.h"

namespace {

MGridColumn Column(const char* pszTitle, const char* pszName, int nWidth, int nType, int nLength, int nExtra = 0,
                   int nNegative = 0)
{
    MGridColumn column;
    column.m_strTitle = pszTitle;
    column.m_strName = pszName;
    column.m_nWidth = nWidth;
    column.m_Format.SetFormat(nType, 0, nLength, nExtra, nNegative);
    // Text columns keep the default left alignment. Date and date-and-time columns are centred,
    // and numbers are right-aligned.
    if (nType != MEditFormat::kText)
        column.m_nAlign = nType == MEditFormat::kDate || nType == MEditFormat::kDateTime ? MGridColumn::kCentre
                                                                                           : MGridColumn::kRight;
    return column;
}

class GridDemoForm : public CMForm {
public:
    explicit GridDemoForm(int nRows) : m_nRows(nRows)
    {
        // The combo box is created with the form as parent and is hidden. The grid places it over
        // cells of the Kind column, whose m_nEditorKind is 1.
        m_pKinds = new CMComboBox(this);
        m_pKinds->addItems({QStringLiteral("area"), QStringLiteral("point"), QStringLiteral("mobile"),
                            QStringLiteral("natural")});
        m_pKinds->hide();
    }

    // The owner stores what its combo box chose (end of editing, paste and drop).
    int OnGridEditor(CMGridModel& grid, GridEditorCode code, int nRow, int nColumn, const std::string& strText) override
    {
        // Other editor codes are ignored. A returned 0 leaves any further handling to the grid.
        if (code == GridEditorCode::kEnd || code == GridEditorCode::kCommit)
            grid.SetCellText(nRow, nColumn, strText);
        return 0;
    }

protected:
    void OnInitialUpdate() override
    {
        CMForm::OnInitialUpdate();
        setWindowTitle(QStringLiteral("Grid demo"));
        if (auto* pTitle = qobject_cast<QLabel*>(FindControl(this, IDC_STATIC_TITLE)))
            pTitle->setText(QStringLiteral("Emission sources: %1 rows").arg(m_nRows));
        CMGridModel& model = m_Grid.Model();
        // The editing and sorting flags and the row capacity are set before Create and before rows
        // are appended.
        model.m_bEditable = true;
        model.m_bSorting = true;
        model.SetRowCapacity(m_nRows);
        // The amount title "Emission\r(t/year)" holds "\r", so it is drawn word-wrapped and needs
        // the taller header.
        m_Grid.m_nHeaderHeight = 32;  // room for the two-line title
        m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));

        MGridColumn code = Column("Code", "code", 70, MEditFormat::kText, 8, 1);
        // Columns are added in order and are addressed below from 1: 1 Code, 2 Name, 3 Count, 4
        // Emission, 5 Share, 6 Date, 7 Logged, 8 Kind, 9 Note and 10 Key.
        m_Grid.AddColumn(code);
        m_Grid.AddColumn(Column("Name", "name", 170, MEditFormat::kText, 60));
        MGridColumn count = Column("Count", "count", 80, MEditFormat::kInteger, 10, 0, 1);
        // Any non-zero value groups the digits. Only the value 1 also makes SetCellDouble use the
        // column's decimals, as the Emission column does with 2.
        count.m_nNumberDisplay = 2;
        m_Grid.AddColumn(count);
        MGridColumn amount = Column("Emission\r(t/year)", "amount", 110, MEditFormat::kDecimal, 14, 2, 1);
        amount.m_nNumberDisplay = 1;
        // In 0x00BBGGRR form this is blue.
        amount.m_crHeaderText = 0xFF0000;
        m_Grid.AddColumn(amount);
        m_Grid.AddColumn(Column("Share", "share", 70, MEditFormat::kDecimal, 8, 4));
        m_Grid.AddColumn(Column("Date", "day", 86, MEditFormat::kDate, 10));
        m_Grid.AddColumn(Column("Logged", "logged", 140, MEditFormat::kDateTime, 19));
        MGridColumn kind = Column("Kind", "kind", 80, MEditFormat::kText, 20);
        kind.m_nEditorKind = 1;
        kind.m_pEditor = m_pKinds;
        m_Grid.AddColumn(kind);
        MGridColumn note = Column("Note (read-only)", "note", 220, MEditFormat::kText, 100);
        note.m_Format.m_nReadOnly = 1;
        note.m_crText = 0x808080;
        m_Grid.AddColumn(note);
        // A width of 0 hides the column, yet column 10 still receives the row number below.
        m_Grid.AddColumn(Column("Key", "key", 0, MEditFormat::kText, 10));  // hidden

        static const char* const kNames[] = {"Power plant", "Heating plant", "Cement kiln", "Refinery",
                                             "Road transport", "Arable land", "Waste incineration", "Steel works"};
        static const char* const kKinds[] = {"area", "point", "mobile", "natural"};
        // A fixed seed makes every run, and every screenshot, show the same data. Each call
        // returns bits 8–23 of the state, so values range from 0 to 65535.
        unsigned int nSeed = 12345;
        auto next = [&nSeed] {
            nSeed = nSeed * 1103515245u + 12345u;
            return (nSeed >> 8) & 0xFFFF;
        };
        char szText[64];
        for (int i = 0; i < m_nRows; ++i) {
            const int r = model.AppendRow();
            // A negative result means no row was added, and filling stops with the rows added so
            // far.
            if (r < 0)
                break;
            std::snprintf(szText, sizeof szText, "%02u%02u%02u", next() % 11, next() % 30, next() % 20);
            model.SetCellText(r, 1, szText);
            std::snprintf(szText, sizeof szText, "%s %d", kNames[next() % 8], i + 1);
            model.SetCellText(r, 2, szText);
            // At most 65535 × 49 = 3,211,215, which fits an int. Every 17th row, row 0 included,
            // is reduced by 5000 so that negative counts appear.
            model.SetCellInt(r, 3, static_cast<int>(next() * (next() % 50)) - (i % 17 == 0 ? 5000 : 0));
            model.SetCellDouble(r, 4, next() * 1.37 + next() / 100.0);
            model.SetCellDouble(r, 5, (next() % 10000) / 10000.0);
            // Days from 1 to 28 are valid in every month, whatever month is drawn.
            std::snprintf(szText, sizeof szText, "%02u.%02u.%04u", next() % 28 + 1, next() % 12 + 1, 1990 + next() % 30);
            model.SetCellText(r, 6, szText);
            std::snprintf(szText, sizeof szText, "%02u.%02u.2004 %02u:%02u:%02u", next() % 28 + 1, next() % 12 + 1,
                          next() % 24, next() % 60, next() % 60);
            model.SetCellText(r, 7, szText);
            model.SetCellText(r, 8, kKinds[next() % 4]);
            model.SetCellText(r, 9, i % 5 == 0 ? "Estimated from the activity rate of the previous year" : "");
            model.SetCellInt(r, 10, i);
            model.SetCellInt(r, -1, i * 7);  // a hidden value under a column number with no column
            // Every 13th row, row 0 included, is read, given red text (255 in BBGGRR form) and
            // written back whole, so its other words are kept.
            if (i % 13 == 0) {
                MGridRow record;
                model.GetRowRecord(r, record);
                record.m_crText = 255;  // rows in error are red
                model.SetRowRecord(r, record);
            }
            if (i % 9 == 0)
                model.SetCellBackColour(r, 4, 0xCCFFCC);
        }
        model.SetFrozenColumns(1);
        model.EndAppend(0);
        // The grid is redrawn once after all rows are in, and then the controls are placed for the
        // current size.
        m_Grid.Redraw();
        LayoutControls();
    }

    void resizeEvent(QResizeEvent* pEvent) override
    {
        CMForm::resizeEvent(pEvent);
        LayoutControls();
    }

private:
    void LayoutControls()
    {
        // With the initial height of 640, the buttons sit at 608 and the grid frame spans y 36 to
        // 592.
        const int nButtonTop = height() - 38;
        if (m_Grid.Frame() != nullptr)
            m_Grid.Frame()->setGeometry(10, 36, width() - 20, nButtonTop - 46);
        int x = 10;
        for (int nId : {IDC_CLOSE, IDC_DETAIL, IDC_PRINT, IDC_SELECT, IDC_CODE_LIST, IDC_NEW}) {
            if (QWidget* pButton = FindControl(this, nId))
                pButton->move(x, nButtonTop + 6);
            // The x position advances even for an id that has no control, so each button keeps its
            // slot 100 pixels apart.
            x += 100;
        }
    }

    int m_nRows;
    CMComboBox* m_pKinds;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int nRows = 5000;
    QString strScreenshot;
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--rows") && i + 1 < arguments.size())
            nRows = std::max(arguments[++i].toInt(), 1);
        else if (arguments[i] == QLatin1String("--screenshot") && i + 1 < arguments.size())
            strScreenshot = arguments[++i];
        else {
            // Unknown options, or an option given without its value, end the program with exit
            // code 2.
            std::fprintf(stderr, "usage: vesk-grid-demo [--rows N] [--screenshot FILE]\n");
            return 2;
        }
    }
    GridDemoForm form(nRows);
    form.resize(1040, 640);
    form.show();
    // Closing the form ends the event loop. The queued connection runs quit after the closing
    // handler has returned.
    QObject::connect(&form, &CMForm::FormClosing, &app, &QApplication::quit, Qt::QueuedConnection);
    if (strScreenshot.isEmpty())
        return app.exec();

    // A typical moment: scrolled a little, a block selected, the grid focused.
    QApplication::processEvents();
    form.m_Grid.setFocus();
    form.m_Grid.Model().SetCurSel(14);
    form.m_Grid.Model().SetCurrentCell(14, 4);
    // This marks the block of rows 14–16 in columns 3–4, around the current cell at row 14, column
    // 4.
    form.m_Grid.Model().SetBlock(14, 3, 16, 4);
    form.m_Grid.SetFirstVisibleRow(10);
    // Processing events again lets the new selection and scroll position be painted before grab
    // captures the window.
    QApplication::processEvents();
    if (!form.grab().save(strScreenshot, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(strScreenshot));
        return 1;
    }
    return 0;
}
