/*
 * Runs one calculation form. LoadReferenceLists reads the lists and the column titles and sizes
 * empty results. Calculate first checks the inventory version and, for Xml, the target file. It
 * then takes a read snapshot of both databases, opens the log, checks the root data and loads the
 * conversion tables. Next it runs the area-source and point-source passes into a local
 * CalculationResults and applies the variant's post-processing. It rejects any non-finite value
 * before moving the results into m_results, filling the attached grid and, for Xml, writing the
 * file. Every failure path closes the log and keeps the previous results.
 */
#include "CalculationEngine.h"

#include <cmath>
#include <optional>

#include "CMDaoDatabase.h"
#include "CMDaoErrors.h"
#include "CMDaoException.h"
#include "CMGridModel.h"
#include "CalculationRun.h"
#include "InventoryStrings.h"
#include "InventoryXml.h"
#include "PostProcessing.h"
#include "Provenance.h"
#include "RootDataChecks.h"
#include "UserInteraction.h"

namespace {

// The first result that is not a finite number, as the message that stops the calculation;
// empty when every result is finite. The passes stop at the first product or sum that is not;
// this catches what the post-processing adds, so nothing non-finite reaches a grid or a file.
std::string NonFiniteResult(const CalculationResults& results, const ReferenceLists& lists)
{
    // Selected column c is mapped through IndexOfColumn to its position in the full pollutant
    // list, because column numbers and list positions differ.
    const auto Cell = [&](int s, int c, const char* pszTable) {
        const size_t p = static_cast<size_t>(lists.m_pollutants.IndexOfColumn(c));
        return std::string("Emission of pollutant ") + lists.m_pollutants.m_items[p].m_strPolId + " for SNAP "
               + lists.m_snaps.m_items[static_cast<size_t>(s)].m_strSnapId + " (" + pszTable
               + ") is not a finite number. Terminate calculation.";
    };
    for (int s = 0; s < results.SnapCount(); ++s) {
        for (int c = 0; c < results.SelectedCount(); ++c) {
            // A table is tested only when it holds cells. The three fuel tables are assigned only
            // for the Fuel variant, so the other forms skip them.
            if (!results.m_snapEmission.Empty() && !std::isfinite(results.Emission(s, c)))
                return Cell(s, c, "emissions by SNAP");
            if (!results.m_dNoFuelEmission.Empty() && !std::isfinite(results.NoFuelEmission(s, c)))
                return Cell(s, c, "emissions without fuel");
            for (int g = 0; g < results.FuelGroupCount(); ++g)
                if (!results.m_fuelGroupEmission.Empty() && !std::isfinite(results.FuelGroupEmission(s, c, g)))
                    return Cell(s, c, "emissions by fuel group");
        }
        // Fuel-group activities have no pollutant column, so they are checked once per SNAP row,
        // outside the column loop.
        for (int g = 0; g < results.FuelGroupCount(); ++g)
            if (!results.m_dFuelGroupActivity.Empty() && !std::isfinite(results.FuelGroupActivity(s, g)))
                return "Activity of a fuel group for SNAP " + lists.m_snaps.m_items[static_cast<size_t>(s)].m_strSnapId
                       + " is not a finite number. Terminate calculation.";
    }
    for (size_t c = 0; c < results.m_dTotal.size(); ++c)
        if (!std::isfinite(results.m_dTotal[c]))
            return "Total of pollutant "
                   + lists.m_pollutants.m_items[static_cast<size_t>(lists.m_pollutants.IndexOfColumn(static_cast<int>(c)))].m_strPolId
                   + " is not a finite number. Terminate calculation.";
    for (const ActivityEntry& activity : results.m_activities)
        if (!std::isfinite(activity.m_dAmount))
            return "Activity amount for SNAP " + activity.m_strSnapId + " " + activity.m_strFuelId
                   + " is not a finite number. Terminate calculation.";
    // An empty string means every value is finite; Calculate tests it with empty().
    return {};
}

}  // namespace

// m_converter binds references to m_lists.m_conversions and m_log. This works because both members
// are declared before it and so are already constructed; reordering the declarations would break
// that.
CalculationEngine::CalculationEngine(CalcVariant variant, CMDaoDatabase& inventoryDb, CMDaoDatabase& auxDb,
                                     std::string strProgramDir, UserInteraction& ui)
    : m_variant(variant),
      m_inventoryDb(inventoryDb),
      m_auxDb(auxDb),
      m_strProgramDir(std::move(strProgramDir)),
      m_ui(ui),
      m_converter(variant, inventoryDb, ui, m_lists.m_conversions, m_log)
{
}

bool CalculationEngine::LoadReferenceLists()
{
    // The titles are cleared first, so a failed load leaves no stale titles. ColumnTitles then
    // falls back to bare pollutant ids.
    m_titles.clear();
    if (!::LoadReferenceLists(m_variant, m_inventoryDb, m_auxDb, m_ui, m_lists, m_gwpSet))
        return false;
    // The results are resized to the new list counts before the titles are read, so a later title
    // failure still leaves m_results matching the lists.
    m_results = CalculationResults(m_variant, m_lists.m_snaps.Count(), m_lists.m_pollutants.SelectedCount(),
                                   static_cast<int>(m_lists.m_fuelGroups.size()));
    try {
        m_titles = ReadPollutantTitles(m_variant, m_inventoryDb, m_lists.m_pollutants);
    } catch (const CMDaoException& e) {
        HandleDaoException(e, m_ui);
        return false;
    }
    return true;
}

std::vector<std::string> CalculationEngine::ColumnTitles() const
{
    std::vector<std::string> titles{"SNAP"};
    const PollutantList& pollutants = m_lists.m_pollutants;
    for (int c = 0; c < pollutants.SelectedCount(); ++c) {
        const size_t p = static_cast<size_t>(pollutants.IndexOfColumn(c));
        // A title is used only when the title read reached this pollutant; otherwise the column
        // shows just its id.
        titles.push_back(p < m_titles.size() ? ColumnTitle(m_titles[p], pollutants.m_items[p].m_strPolId)
                                             : pollutants.m_items[p].m_strPolId);
    }
    return titles;
}

void CalculationEngine::BuildGridColumns(CMGridModel& grid) const
{
    const std::vector<std::string> titles = ColumnTitles();
    for (size_t i = 0; i < titles.size(); ++i) {
        MGridColumn column;
        column.m_strTitle = titles[i];
        // The first column is 180 wide for the NFR forms, which show "id - name", and 60
        // otherwise. Every pollutant column is 80.
        column.m_nWidth = i > 0 ? 80 : (IsNfrVariant(m_variant) ? 180 : 60);
        grid.AddColumn(column);
    }
    grid.Redraw();
}

void CalculationEngine::FillResultGrid(CMGridModel& grid) const
{
    const SnapList& snaps = m_lists.m_snaps;
    const int nColumns = m_results.SelectedCount();
    // The fuel form has no total row; each of its cells is a sum over fuel groups instead.
    const bool bTotal = m_variant != CalcVariant::Fuel;
    const int nRows = snaps.Count() + (bTotal ? 1 : 0);
    // The grid is emptied before it is refilled, so repeated calculations do not stack rows.
    grid.DeleteRow(-2, false);
    // Room for every SNAP code, however long the list.
    if (grid.RowCapacity() < nRows)
        grid.SetRowCapacity(nRows);

    if (bTotal) {
        // The total row comes first, so with bTotal, SNAP row s lands at grid row s + 1. Text goes
        // in column 1 and selected column c goes in 2 + c; for example, c = 0 goes in column 2.
        const int nRow = grid.AppendRow();
        grid.SetCellText(nRow, 1, "Total:");
        for (int c = 0; c < nColumns; ++c)
            grid.SetCellDouble(nRow, 2 + c, m_results.m_dTotal[static_cast<size_t>(c)]);
    }
    for (int s = 0; s < snaps.Count(); ++s) {
        const SnapCode& snap = snaps.m_items[static_cast<size_t>(s)];
        const int nRow = grid.AppendRow();
        grid.SetCellText(nRow, 1, IsNfrVariant(m_variant) ? snap.m_strSnapId + " - " + snap.m_strName : snap.m_strSnapId);
        for (int c = 0; c < nColumns; ++c) {
            switch (m_variant) {
            case CalcVariant::Crf:
                // CFMPCALCN leaves a cell blank unless it received a contribution, so a true zero
                // and no data look different.
                if (m_results.Defined(s, c))
                    grid.SetCellDouble(nRow, 2 + c, m_results.Emission(s, c));
                break;
            case CalcVariant::Fuel: {
                // The cell shows the sum of the fuel-group emissions; for example, groups holding
                // 1.5 and 2.0 show 3.5.
                double dSum = 0.0;
                for (int g = 0; g < m_results.FuelGroupCount(); ++g)
                    dSum += m_results.FuelGroupEmission(s, c, g);
                grid.SetCellDouble(nRow, 2 + c, dSum);
                break;
            }
            // These forms write every cell, so cells without a contribution show 0.
            case CalcVariant::Nfr:
            case CalcVariant::Xml:
            case CalcVariant::Plant:
                grid.SetCellDouble(nRow, 2 + c, m_results.Emission(s, c));
                break;
            }
        }
    }
    if (grid.RowCount() > 0)
        grid.SetCurSel(0);
    grid.Redraw();
}

bool CalculationEngine::ChooseTargetXmlFile()
{
    // No value means the dialog was cancelled; m_strXmlPath then keeps its previous choice.
    const auto path = m_ui.ChooseSaveFile("Open file", "Data Files (*.xml)|*.xml||", "xml");
    if (!path)
        return false;
    m_strXmlPath = *path;
    return true;
}

bool CalculationEngine::RequireVersion4()
{
    // A version-3 inventory lacks what the calculation reads (its conversion table is named
    // otherwise): say so and what to do, rather than the database's own words.
    std::optional<std::string> strVersion;
    try {
        strVersion = ReadInventoryString(m_inventoryDb, "VR");
    } catch (const CMDaoException&) {
        return true;  // not readable here: the calculation reports what it finds
    }
    // A version string that is missing compares unequal here, so the calculation goes on and
    // reports the problem itself.
    if (strVersion != theInventoryVersion3)
        return true;
    m_ui.ShowMessage(kVersion3Message, theApplicationTitle, UserInteraction::Icon::Stop);
    return false;
}

bool CalculationEngine::Calculate()
{
    // This is reset first, so a run that fails or is stopped never reports an earlier file as
    // written.
    m_bXmlWritten = false;
    if (!RequireVersion4())
        return false;
    // The target file is checked before anything is opened or logged.
    if (m_variant == CalcVariant::Xml && m_strXmlPath.empty()) {
        m_ui.ShowMessage("Select XML file!", UserInteraction::Icon::Exclamation);
        return false;
    }
    // The calculation reads one state of the inventory and of the root data, whatever another
    // program commits meanwhile.
    std::optional<ReadSnapshot> snapshot;
    // The snapshot stays in scope until Calculate returns, so every step below, including the XML
    // write, runs while it is held.
    if (!BeginReadSnapshot(snapshot, {&m_inventoryDb, &m_auxDb}, m_ui))
        return false;
    // From here on, every return path closes the log.
    if (!m_log.Open(LogPath(), m_ui))
        return false;
    // Nfr, Xml and Plant all check the root data for NfrCalculation.
    const RootDataUse use = m_variant == CalcVariant::Crf    ? RootDataUse::CrfCalculation
                            : m_variant == CalcVariant::Fuel ? RootDataUse::FuelCalculation
                                                             : RootDataUse::NfrCalculation;
    if (!CheckRootData(m_auxDb, use, m_ui, &m_log)) {
        m_log.Close();
        return false;
    }
    if (!LoadConversionTables(m_variant, m_inventoryDb, m_auxDb, m_ui, m_lists, &m_log)) {
        m_log.Close();
        return false;
    }

    // The results are computed into a local object, so a failure or stop leaves m_results and the
    // grid showing the previous run.
    CalculationResults results(m_variant, m_lists.m_snaps.Count(), m_lists.m_pollutants.SelectedCount(),
                               static_cast<int>(m_lists.m_fuelGroups.size()));
    // The collector is cleared so it holds only this run's sources.
    if (m_pProvenance != nullptr)
        m_pProvenance->Clear();
    CalculationRun run{m_variant, m_inventoryDb, m_ui, m_lists, m_converter, m_log, results, m_pProvenance};
    // The point-source pass runs only if the area-source pass succeeded. Either failure resets the
    // progress bar.
    if (!RunAreaSourcePass(run) || !RunPointSourcePass(run)) {
        m_ui.SetProgressPos(0);
        m_log.Close();
        return false;
    }
    // The NMVOC-to-CO2 conversion applies to CFMPCALCN alone and reads the auxiliary database.
    if (m_variant == CalcVariant::Crf)
        ConvertNmvocToCo2(run, m_auxDb);
    if (m_variant != CalcVariant::Fuel)
        RollUpSnapRows(m_variant, m_lists.m_snaps, results);
    // The check runs after the roll-up and conversion, so values those steps add are checked too.
    if (const std::string strStop = NonFiniteResult(results, m_lists); !strStop.empty()) {
        m_log.Write(strStop + "\n");
        m_log.Close();
        m_ui.SetProgressPos(0);
        m_ui.ShowMessage(strStop, "Error", UserInteraction::Icon::Stop);
        return false;
    }
    // The result of Close is not checked, so a log that cannot replace the old one does not fail
    // the calculation.
    m_log.Close();

    // The results are adopted only after every check has passed; HasResults stays true from then
    // on.
    m_results = std::move(results);
    m_bHasResults = true;
    if (m_pGrid != nullptr)
        FillResultGrid(*m_pGrid);
    // The form itself does not look at the outcome; the batch command does.
    if (m_variant == CalcVariant::Xml)
        m_bXmlWritten = WriteInventoryXml(m_strXmlPath, m_inventoryDb, m_lists, m_results, m_ui);
    // The progress bar is reset after the grid fill and XML write, the last steps that run.
    m_ui.SetProgressPos(0);
    return true;
}
