#include "CMPdfOutput.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "CMRData.h"
#include "UserInteraction.h"

bool CMPdfOutput::AskPrintSettings(CMRData&)
{
    return true;
}

std::optional<std::pair<double, double>> CMPdfOutput::PrintablePageSize(const CMRData& data)
{
    double dWidth = data.m_dPageWidth;
    double dHeight = data.m_dPageHeight;
    if (data.m_nOrientation == 1 && dWidth < dHeight)
        std::swap(dWidth, dHeight);
    return std::make_pair(dWidth, dHeight);
}

bool CMPdfOutput::Output(CMRData& data, bool)
{
    std::string strError;
    m_nPagesWritten = 0;
    if (!WriteReportPdf(data, m_strPath, 1, data.PageTotal(), strError)) {
        m_ui.ShowMessage(strError, theApplicationTitle, UserInteraction::Icon::Exclamation);
        return false;
    }
    m_nPagesWritten = data.PageTotal();
    return true;
}

bool WriteReportPdf(CMRData& data, const std::string& strPath, int nFrom, int nTo, std::string& strError)
{
    if (!QGuiApplication::instance()) {
        strError = "The report cannot be drawn without the graphics system.";
        return false;
    }
    nFrom = std::max(nFrom, 1);
    nTo = std::min(nTo, data.PageTotal());
    QPdfWriter writer(QString::fromStdString(strPath));
    writer.setCreator(QStringLiteral("Kestrova"));
    // Page sizes are defined upright; a wide page is an upright one turned to landscape.
    bool bLandscape = data.m_dPageWidth > data.m_dPageHeight;
    QSizeF size(data.m_dPageWidth / 10.0, data.m_dPageHeight / 10.0);
    QPageSize pageSize(bLandscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(pageSize, bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        strError = "Cannot write the PDF file " + strPath + ".";
        return false;
    }
    const double dScale = writer.resolution() / 254.0;  // device pixels per 0.1 mm
    for (int nPage = nFrom; nPage <= nTo; ++nPage) {
        if (nPage > nFrom)
            writer.newPage();
        painter.save();
        painter.scale(dScale, dScale);
        data.DrawPage(painter, nPage - 1);
        painter.restore();
    }
    if (!painter.end()) {
        strError = "Cannot write the PDF file " + strPath + ".";
        return false;
    }
    return true;
}
