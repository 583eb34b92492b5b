#pragma once

#include <array>
#include <memory>

#include "CMForm.h"
#include "CrfXml.h"

class QtInteraction;

// The window of CFMPTableAll (All Sectors): the ticked CRF tables of one UNFCCC calculation
// exported into one new CRF XML file. The ticks live in the calculation form, so they survive
// closing and reopening this window.
class CTableAllWindow : public CMForm {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 146;
    static constexpr int kXmlButton = 1093;
    using Ticks = std::array<int, CFMPTableAll::kBoxCount>;

    // pTicks: the calculation form's tick states, read at InitForm and written back at Close.
    CTableAllWindow(std::unique_ptr<CFMPTableAll> pEngine, Ticks* pTicks, UserInteraction* pUi);
    ~CTableAllWindow() override;

    CFMPTableAll& Engine() { return *m_pEngine; }
    QSize sizeHint() const override { return m_templateSize; }
    bool InitForm() override;
    bool CanCloseForm() override;

protected:
    void OnInitialUpdate() override;
    void OnCommand(int nId) override;

private:
    void ReadTicks();

    std::unique_ptr<QtInteraction> m_pOwnUi;
    std::unique_ptr<CFMPTableAll> m_pEngine;
    Ticks* m_pTicks;
    QSize m_templateSize;
};
