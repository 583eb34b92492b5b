/*
 * XML export form: relabels Calculate as Calculate and Save and adds a Target XML File button with
 * a read-only field showing the chosen path, and after a calculation that wrote the file it tells
 * the user where it went.
 */
#include "CFMPCALCX.h"

#include <QLineEdit>
#include <QPushButton>

#include "FormTemplates.h"
#include "FormUi.h"
#include "ResourceIds.h"
#include "UserInteraction.h"

CFMPCALCX::CFMPCALCX(CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb, std::string strProgramDir, UserInteraction* pUi,
                     CalcFormHost* pHost)
    : CFMPCALCFORM(CalcVariant::Xml, kTemplateId, inventoryDb, auxDb, std::move(strProgramDir), pUi, pHost)
{
    // The base constructor has already created Calculate, so it can be relabelled here.
    if (auto* pCalculate = qobject_cast<QPushButton*>(FindControl(this, IDC_CALCULATE)))
        pCalculate->setText(QStringLiteral("&Calculate and Save"));
    AddButton(this, kTargetButton, QStringLiteral("Target XML File"), QRect(kRightColumn, 80, 130, 26));
    auto* pTarget = new QLineEdit(this);
    pTarget->setObjectName(ControlName(kTargetEdit));
    pTarget->setReadOnly(true);
    pTarget->setGeometry(kRightColumn, 112, 130, 22);
}

void CFMPCALCX::OnInitialUpdate()
{
    CFMPCALCFORM::OnInitialUpdate();
    // The base wires only the table buttons (none here) and Calculate, so the target button is
    // hooked up after it.
    ConnectCommands({kTargetButton});
}

void CFMPCALCX::OnCommand(int nId)
{
    if (nId == IDC_CALCULATE) {
        // Calculate and Save: the user is told where the file went.
        CFMPCALCFORM::OnCommand(nId);
        // The check follows the base handler, which has run the whole calculation by then.
        if (Engine().XmlWritten()) {
            const std::string strNote = "The inventory XML file " + Engine().m_strXmlPath + " was written.";
            ShowStatusNote(this, QString::fromStdString(strNote));
            Interaction().ShowMessage(strNote, theApplicationTitle, UserInteraction::Icon::Information);
        }
        return;
    }
    if (nId != kTargetButton) {
        CFMPCALCFORM::OnCommand(nId);
        return;
    }
    // The field changes only when a file was chosen; the tooltip carries the full path the
    // 130-pixel field may cut off.
    if (Engine().ChooseTargetXmlFile())
        if (auto* pTarget = qobject_cast<QLineEdit*>(FindControl(this, kTargetEdit)))
        {
            pTarget->setText(QString::fromStdString(Engine().m_strXmlPath));
            pTarget->setToolTip(pTarget->text());
        }
}
