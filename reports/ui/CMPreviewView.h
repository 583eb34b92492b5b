#pragma once

#include <memory>

#include <QDialog>

class QPrinter;
class QPrintPreviewWidget;
class QLabel;
class CMRData;

// The print preview of a filled report: one page at a time, with page and zoom buttons,
// Print and Close. Print sets the print-requested flag and closes the preview; the caller
// then prints. The report is drawn as it will be on paper of the report's page size.
class CMPreviewView : public QDialog {
    Q_OBJECT
public:
    CMPreviewView(CMRData& data, QWidget* pParent = nullptr);
    ~CMPreviewView() override;

    bool PrintRequested() const { return m_bPrintRequested; }
    QPrintPreviewWidget* PreviewWidget() const { return m_pPreview; }

public slots:
    // The preview's Print button.
    void OnPrint();

private:
    void ShowPageNumber();

    CMRData& m_data;
    std::unique_ptr<QPrinter> m_pPrinter;
    QPrintPreviewWidget* m_pPreview = nullptr;
    QLabel* m_pPageLabel = nullptr;
    bool m_bPrintRequested = false;
};
