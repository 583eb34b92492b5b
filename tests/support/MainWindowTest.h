#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "KestrovaApp.h"
#include "MainFrame.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

// The windowed program over a test home that holds copies of the built auxiliary database, the
// report templates and the demo inventories ("inventory_v4.db", "inventory_v3.db"); every
// message and question goes to m_ui. Window tests derive their fixtures from it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program and shows the main window; strRemembered is the inventory the settings
    // file names (none when empty).
    void Start(const std::string& strRemembered = "");
    // Lets posted closes and deletions run.
    static void Settle();

    TempDir m_home;
    ScriptedInteraction m_ui;
    std::unique_ptr<KestrovaApp> m_pApp;
    std::unique_ptr<CMainFrame> m_pFrame;
};
