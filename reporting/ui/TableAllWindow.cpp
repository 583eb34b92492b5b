/*
 * Lays out the All Sectors window: the engine's grid, one check box per CRF table box, an XML
 * button and Close. Tick states move by box index between the caller's Ticks array, the check
 * boxes and the engine's m_nTicks. InitForm reads them in, ReadTicks copies the boxes into the
 * engine before an export and at close, and CanCloseForm writes the engine's ticks back so that
 * reopening shows them again.
 */
#include "TableAllWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "FormTemplates.h"
#include "FormUi.h"
#include "QtInteraction.h"
#include "ResourceIds.h"

namespace {

constexpr int kGridWidth = 560;
constexpr int kGridHeight = 380;
constexpr int kBoxColumn = 590;

}  // namespace

CTableAllWindow::CTableAllWindow(std::unique_ptr<CFMPTableAll> pEngine, Ticks* pTicks, UserInteraction* pUi)
    : CMForm(kTemplateId), m_pEngine(std::move(pEngine)), m_pTicks(pTicks)
{
    AddStatic(this, IDC_CAPTION, QStringLiteral("UNFCCC CRF tables"), QRect(10, 8, 400, 22));
    AddPlaceholder(this, IDC_GRID_PLACEHOLDER, QRect(10, 36, kGridWidth, kGridHeight));
    auto* pGroup = new QGroupBox(this);
    // The frame is sized for ten rows of 26 pixels plus a margin (10 * 26 + 16 = 276) and lowered
    // so it stays behind the check boxes.
    pGroup->setGeometry(kBoxColumn - 6, 30, 142, 10 * 26 + 16);
    pGroup->lower();
    int y = 40;
    for (const CFMPTableAll::TableBox& box : CFMPTableAll::Boxes()) {
        auto* pBox = new QCheckBox(QString::fromUtf8(box.m_pszText), this);
        pBox->setObjectName(ControlName(box.m_nId));
        // A box without a table still gets a check box, hidden and without taking a row, so box
        // index i keeps matching entry i of the tick arrays.
        if (box.m_pszTableId == nullptr) {
            pBox->hide();  // carried with the others, selects nothing
            continue;
        }
        pBox->setGeometry(kBoxColumn, y, 130, 22);
        y += 26;
    }
    // XML sits 20 pixels below the last visible box; Close lines up with the grid's bottom edge
    // (36 + 380 - 26 = 390).
    AddButton(this, kXmlButton, QStringLiteral("XML"), QRect(kBoxColumn, y + 20, 130, 26));
    AddButton(this, IDC_CLOSE, QStringLiteral("&Close"), QRect(kBoxColumn, 36 + kGridHeight - 26, 130, 26));
    m_templateSize = QSize(kBoxColumn + 140, 46 + kGridHeight);
    resize(m_templateSize);
    // Without a caller's interaction the window makes its own, held by m_pOwnUi, so SetInteraction
    // is given one on every path.
    if (pUi == nullptr) {
        m_pOwnUi = std::make_unique<QtInteraction>(this);
        pUi = m_pOwnUi.get();
    }
    SetInteraction(pUi);
}

CTableAllWindow::~CTableAllWindow()
{
    // Detaches the grid from the engine's model before the engine is released with the window.
    m_Grid.SetModel(nullptr);
}

void CTableAllWindow::OnInitialUpdate()
{
    const QFont title = TitleFont();
    SetControlStyle(IDC_CAPTION, &title, 0xFF0000);
    CMForm::OnInitialUpdate();
    setWindowTitle(QStringLiteral("UNFCCC CRF tables"));
    m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));
    m_Grid.SetModel(&m_pEngine->Grid());
    // Auto-run is switched off here, whereas the single-table window switches it on.
    m_pEngine->m_bAutoRun = false;
    ConnectCommands({kXmlButton});
}

bool CTableAllWindow::InitForm()
{
    CMForm::InitForm();
    const auto& boxes = CFMPTableAll::Boxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (auto* pBox = qobject_cast<QCheckBox*>(FindControl(this, boxes[i].m_nId)))
            pBox->setChecked(m_pTicks != nullptr && (*m_pTicks)[i] != 0);
    return true;
}

void CTableAllWindow::ReadTicks()
{
    const auto& boxes = CFMPTableAll::Boxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (auto* pBox = qobject_cast<QCheckBox*>(FindControl(this, boxes[i].m_nId)))
            m_pEngine->m_nTicks[i] = pBox->isChecked() ? 1 : 0;
}

bool CTableAllWindow::CanCloseForm()
{
    // The box states go to the engine first and then, when the caller gave a tick array, into it,
    // so the next window opened on that array starts with these ticks.
    ReadTicks();
    if (m_pTicks != nullptr)
        *m_pTicks = m_pEngine->m_nTicks;
    return CMForm::CanCloseForm();
}

void CTableAllWindow::OnCommand(int nId)
{
    if (nId != kXmlButton) {
        CMForm::OnCommand(nId);
        return;
    }
    // The export uses the ticks as they are now, not as they were when the window opened.
    ReadTicks();
    const auto path = Interaction().ChooseSaveFile("Save As", kXmlFilter, "*.xml");
    // A cancelled file choice ends the command with nothing written and no redraw.
    if (!path)
        return;
    bool bWritten = false;
    {
        CMWaitCursor wait(Interaction());
        bWritten = m_pEngine->ExportXml(*path);
    }
    // The grid is redrawn whether or not the file was written; the status note appears only when
    // it was.
    m_Grid.update();
    if (bWritten)
        ShowStatusNote(this, QStringLiteral("The ticked CRF tables written to the XML file %1").arg(QString::fromStdString(*path)));
}
