#pragma once

#include <QPageLayout>

class QPagedPaintDevice;
class CMRData;

// The report's page as a page layout without margins: its width and height, landscape when wider than high.
QPageLayout ReportPageLayout(const CMRData& data);

// Draws the pages nFrom..nTo (from 1, clipped to the report) of a ready report on a printer
// or a preview printer whose painter starts at the top-left of the printable area; pages
// after the first are started with newPage. False when the device cannot be painted on.
bool PaintReportPages(QPagedPaintDevice& device, int nResolution, CMRData& data, int nFrom, int nTo);
