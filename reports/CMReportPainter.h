#pragma once

#include <utility>

#include <QPageLayout>

class QPagedPaintDevice;
class CMRData;

// The template's page size (width, height in 0.1 mm) turned to the template's orientation: a
// landscape template gets its wider side across. The page of a report when no printer gives one.
std::pair<double, double> TemplatePageSize(const CMRData& data);

// The report's page as a page layout without margins: its width and height, landscape when wider than high.
QPageLayout ReportPageLayout(const CMRData& data);

// Draws the pages nFrom..nTo (from 1, clipped to the report) of a ready report on a printer
// or a preview printer whose painter starts at the top-left of the printable area; pages
// after the first are started with newPage. False when the device cannot be painted on.
bool PaintReportPages(QPagedPaintDevice& device, int nResolution, CMRData& data, int nFrom, int nTo);
