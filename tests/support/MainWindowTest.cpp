/*
 * Prepares the windowed program for each test. SetUp copies the built auxiliary database, the
 * report folder and both demo inventories into the temporary home. Start writes an optional
 * settings file, then builds the application and its frame. TearDown destroys the frame before the
 * application.
 */
#include "MainWindowTest.h"

#include <filesystem>

#include <QApplication>

namespace fs = std::filesystem;

void MainWindowTest::SetUp()
{
    const fs::path built(KESTROVA_HOME_DIR);
    fs::copy_file(built / "Kestrova_III.db", m_home.File("Kestrova_III.db"));
    fs::copy(built / "reportdir", m_home.File("reportdir"));
    fs::copy_file(built / "demo" / "demo_inventory_v4.db", m_home.File("inventory_v4.db"));
    fs::copy_file(built / "demo" / "demo_inventory_v3.db", m_home.File("inventory_v3.db"));
}

void MainWindowTest::TearDown()
{
    m_pFrame.reset();
    m_pApp.reset();
}

void MainWindowTest::Start(const std::string& strRemembered)
{
    if (!strRemembered.empty())
        WriteFile(m_home.File("kestrova.ini"), "[LOKAL]\nDBNAME=" + strRemembered + "\n");
    m_pApp = std::make_unique<KestrovaApp>(m_ui);
    ASSERT_TRUE(m_pApp->InitInstance(m_home.Path()));
    m_pFrame = std::make_unique<CMainFrame>(*m_pApp, m_ui);
    m_pFrame->m_pFormUi = &m_ui;
    m_pFrame->show();
}

void MainWindowTest::Settle()
{
    // processEvents does not run deferred deletions, so they are sent explicitly. Repeating lets
    // work posted in one round run in the next.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
