/*
 * Builds a read-only window for one code list, sized from the list's column widths, with a
 * CodeListViewer holding the rows and the grid model. OnInitialUpdate creates the grid over the
 * placeholder, attaches the model, sets up the columns and only then loads the rows.
 */
#include "CodeListForm.h"

#include <algorithm>

#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>

#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

constexpr int kGridHeight = 420;
constexpr int kMinGridWidth = 300;
// Room beside the columns for the row markers and the vertical scroll bar.
constexpr int kGridExtraWidth = 40;

}  // namespace

CCodeListForm::CCodeListForm(CodeList list, CMDaoDatabase& auxDb, UserInteraction* pUi)
    : CMForm(CodeListLayoutOf(list).m_nDialogId)
{
    // m_pOwnUi is declared before m_pViewer, so it outlives the viewer that is given a reference
    // to it.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
    m_pViewer = std::make_unique<CodeListViewer>(list, auxDb, *pUi);

    const CodeListLayout& layout = m_pViewer->Layout();
    // For example, columns of 80 and 120 give 40 + 200 = 240, which is widened to the 300 minimum.
    int nGridWidth = kGridExtraWidth;
    for (const CodeListColumn& column : layout.m_columns)
        nGridWidth += column.m_nWidth;
    nGridWidth = std::max(nGridWidth, kMinGridWidth);
    AddStatic(this, IDC_CAPTION, QString::fromUtf8(layout.m_pszCaption), QRect(10, 8, nGridWidth, 22));
    auto* pGroup = new QGroupBox(this);
    // The frame leaves 4 pixels around the grid at the sides and bottom, and 10 at the top.
    pGroup->setGeometry(6, 30, nGridWidth + 8, kGridHeight + 14);
    AddPlaceholder(this, IDC_GRID_PLACEHOLDER, QRect(10, 40, nGridWidth, kGridHeight));
    // The right edge of Close, at nGridWidth + 10, lines up with the grid's right edge.
    AddButton(this, IDC_CLOSE, QStringLiteral("Cl&ose"), QRect(nGridWidth - 90, 54 + kGridHeight, 100, 26));
    m_templateSize = QSize(nGridWidth + 20, 90 + kGridHeight);
    resize(m_templateSize);
}

CCodeListForm::~CCodeListForm()
{
    // The grid shows the viewer's model: let it return to its own before the viewer goes.
    m_Grid.SetModel(nullptr);
}

void CCodeListForm::OnInitialUpdate()
{
    const QFont title = TitleFont();
    SetControlStyle(IDC_CAPTION, &title, 0xFF0000);
    CMForm::OnInitialUpdate();
    if (auto* pFrame = FrameWindowOf(this))
        pFrame->move(10, 10);
    setWindowTitle(QString::fromUtf8(m_pViewer->Layout().m_pszTitle));
    m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));
    m_Grid.SetModel(&m_pViewer->Grid());
    m_Grid.SetGridFont(QFont(QStringLiteral("Arial"), 9));
    m_pViewer->SetupColumns();
    m_Grid.Redraw();
    LoadData();
}

bool CCodeListForm::LoadData()
{
    const bool bOk = m_pViewer->LoadData();
    // An empty list leaves no row selected.
    if (m_pViewer->Grid().RowCount() > 0)
        m_pViewer->Grid().SetCurSel(0);
    m_Grid.update();
    return bOk;
}
