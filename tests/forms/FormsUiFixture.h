/*
 * Provides a shared fixture for UI tests that drive a real form through Qt test events.
 * TestInteraction records each Yes/No/Cancel question and answers from a queue. TestForm builds a
 * six-column, ten-row editable grid and two standalone edit fields, and logs every grid callback
 * in counters and vectors that tests inspect. FormsUiTest connects one interaction to the form and
 * to both edits, then shows the form and waits until it is exposed, so events reach live widgets.
 * Keys go to the current focus widget, so a test must put focus where it wants to type first.
 */
#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "CMComboBox.h"
#include "CMEdit.h"
#include "CMForm.h"
#include "QtInteraction.h"
#include "ResourceIds.h"
#include "ScriptedInteraction.h"
#include "ValueChecks.h"

// Recorded interaction that also answers the Yes/No/Cancel question from a queue.
class TestInteraction : public ScriptedInteraction, public YesNoCancelQuestion {
public:
    // Each question is recorded before it is answered. Once the queue is empty every further
    // question gets Cancel, so a test that queues nothing still gets an answer.
    YesNoCancel AskYesNoCancel(const std::string& strText, const std::string& strCaption, Icon icon) override
    {
        m_questions.push_back({strText, strCaption, icon});
        if (m_yesNoCancel.empty())
            return YesNoCancel::Cancel;
        // Answers are used front first, in the order the questions arrive.
        const YesNoCancel answer = m_yesNoCancel.front();
        m_yesNoCancel.erase(m_yesNoCancel.begin());
        return answer;
    }
    std::vector<YesNoCancel> m_yesNoCancel;
};

// A form on the base template with an editable grid (1 text "name", 2 integer "count",
// 3 decimal "amount" with 2 decimals, 4 date "day", 5 read-only text "code", 6 combo
// "kind" supplied by the form), ten rows, a date field and a decimal field. It records
// what the grid tells it.
class TestForm : public CMForm {
public:
    TestForm()
    {
        // The edits and the combo are created with the form as parent, so Qt deletes them with it.
        m_pDateEdit = new CMEdit(this);
        m_pDateEdit->setObjectName("date_field");
        m_pDateEdit->SetFormat(MEditFormat::kDate, 0, 0, 0, 0);
        m_pDateEdit->setGeometry(420, 8, 100, 22);
        m_pDecimalEdit = new CMEdit(this);
        m_pDecimalEdit->setObjectName("decimal_field");
        m_pDecimalEdit->SetFormat(MEditFormat::kDecimal, 0, 10, 2, 0);
        m_pDecimalEdit->setGeometry(530, 8, 100, 22);
        m_pKinds = new CMComboBox(this);
        m_pKinds->addItems({"area", "point", "mobile"});
        // The combo stays hidden. It is used only as the editor of the Kind column, with three
        // items.
        m_pKinds->hide();
    }

    void OnGridRowChanged(CMGridModel&, int nRow) override { m_rowChanges.push_back(nRow); }
    void OnGridChanged(CMGridModel&) override { ++m_nChanged; }
    // Returns true exactly when the text equals m_strVeto, so a test can pick the one value the
    // grid refuses.
    bool OnGridVetoCell(CMGridModel&, int, int, const std::string& strText) override { return strText == m_strVeto; }
    int OnGridEditor(CMGridModel& grid, GridEditorCode code, int nRow, int nColumn, const std::string& strText) override
    {
        // Each call is logged as "code:text". Only kEnd and kCommit write the text into the cell;
        // other codes leave it unchanged.
        m_editorCalls.push_back(std::to_string(static_cast<int>(code)) + ":" + strText);
        if (code == GridEditorCode::kEnd || code == GridEditorCode::kCommit)
            grid.SetCellText(nRow, nColumn, strText);
        return 0;
    }
    bool OnGridDblClk(CMGrid&, int nColumn) override
    {
        m_dblClks.push_back(nColumn);
        return false;
    }
    bool LoadData() override
    {
        ++m_nLoads;
        return true;
    }
    bool SaveData() override
    {
        ++m_nSaves;
        // A test sets m_bSaveResult to false to make SaveData report failure.
        return m_bSaveResult;
    }
    bool OpenDetail() override
    {
        ++m_nDetails;
        // The call is counted, then the base implementation does the real work.
        return CMForm::OpenDetail();
    }

    void OnInitialUpdate() override
    {
        CMForm::OnInitialUpdate();
        m_Grid.Model().m_bEditable = true;
        m_Grid.Model().m_bSorting = true;
        // The model flags are set before Create. Create gets the control found under
        // IDC_GRID_PLACEHOLDER.
        m_Grid.Create(this, FindControl(this, IDC_GRID_PLACEHOLDER));
        auto column = [](const char* pszTitle, int nType, int nExtra = 0) {
            MGridColumn c;
            c.m_strTitle = pszTitle;
            c.m_nWidth = 90;
            // Every column gets width 90, length 12 and no negatives; nExtra is the decimal count
            // for Amount.
            c.m_Format.SetFormat(nType, 0, 12, nExtra, 0);
            return c;
        };
        m_Grid.AddColumn(column("Name", MEditFormat::kText));
        m_Grid.AddColumn(column("Count", MEditFormat::kInteger));
        m_Grid.AddColumn(column("Amount", MEditFormat::kDecimal, 2));
        m_Grid.AddColumn(column("Day", MEditFormat::kDate));
        MGridColumn code = column("Code", MEditFormat::kText);
        code.m_Format.m_nReadOnly = 1;
        m_Grid.AddColumn(code);
        MGridColumn kind = column("Kind", MEditFormat::kText);
        // Editor kind 1 together with m_pEditor hands this column's editing to the form's combo.
        kind.m_nEditorKind = 1;
        kind.m_pEditor = m_pKinds;
        m_Grid.AddColumn(kind);
        for (int i = 0; i < 10; ++i) {
            const int r = m_Grid.Model().AppendRow();
            // Columns count from 1: column 1 gets n0..n9 and column 5, the read-only Code column,
            // gets c0..c9.
            m_Grid.Model().SetCellText(r, 1, "n" + std::to_string(i));
            m_Grid.Model().SetCellText(r, 5, "c" + std::to_string(i));
        }
        m_Grid.Model().EndAppend(0);
        // Cleared after the rows are built, so m_rowChanges holds only the changes a test causes.
        m_rowChanges.clear();
    }

    CMEdit* m_pDateEdit;
    CMEdit* m_pDecimalEdit;
    CMComboBox* m_pKinds;
    std::vector<int> m_rowChanges;
    std::vector<std::string> m_editorCalls;
    std::vector<int> m_dblClks;
    std::string m_strVeto = "veto";
    int m_nChanged = 0;
    int m_nLoads = 0;
    int m_nSaves = 0;
    int m_nDetails = 0;
    bool m_bSaveResult = true;
};

class FormsUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theLastYearEntered = 0;
        m_form.SetInteraction(&m_ui);
        // The interaction is set on each edit too, so questions from the form and from both fields
        // end up in m_ui.
        m_form.m_pDateEdit->SetInteraction(&m_ui);
        m_form.m_pDecimalEdit->SetInteraction(&m_ui);
        m_form.show();
        m_form.activateWindow();
        // Fails at once if the window never shows, instead of sending events to a hidden form.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    }
    void TearDown() override { theLastYearEntered = 0; }

    CMGrid& Grid() { return m_form.m_Grid; }
    CMEdit& Editor() { return m_form.m_Grid.Editor(); }
    QPoint CellCentre(int nRow, int nColumn) { return Grid().CellRect(nRow, nColumn).center(); }
    void DoubleClickCell(int nRow, int nColumn)
    {
        QTest::mouseDClick(&Grid(), Qt::LeftButton, {}, CellCentre(nRow, nColumn));
    }
    // Key clicks go to whatever has the focus, as a keyboard would send them.
    void Key(int nKey, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        // The focus widget is looked up at each call, so after focus moves, for example into the
        // grid's editor, keys follow it.
        QTest::keyClick(pFocus, static_cast<Qt::Key>(nKey), modifiers);
    }
    void Type(const char* pszText)
    {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        // keyClicks sends one key press and release per character of the UTF-8 text.
        QTest::keyClicks(pFocus, QString::fromUtf8(pszText));
    }
    // A click through the window, as the platform delivers it (the focus protocol sees it).
    void ClickThroughWindow(QWidget* pTarget, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint pos = pTarget->mapTo(&m_form, pTarget->rect().center());
        // The target's centre is mapped into form coordinates and clicked on the form's QWindow,
        // not on the widget itself.
        QTest::mouseClick(m_form.windowHandle(), button, {}, pos);
    }

    // m_ui is declared before m_form, so it is built first and destroyed last, outliving the form
    // that holds its address.
    TestInteraction m_ui;
    TestForm m_form;
};
