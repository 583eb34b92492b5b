#pragma once

#include <string>
#include <vector>

struct sqlite3;
class CMDaoDatabase;
class CalculationLog;
class UserInteraction;

// A table of root data (the auxiliary database) as the program reads it: the columns that name
// a row in messages, the columns it reads as numbers, and whether it may hold no rows at all
// (a list of exceptions, or data the user fills in himself).
struct RootDataTable {
    std::string m_strName;
    std::vector<std::string> m_keys;
    std::vector<std::string> m_numbers;
    bool m_bMayBeEmpty = false;
    // The table may be missing altogether (data the user adds when he needs it); when present
    // it is checked like the others.
    bool m_bOptional = false;
};

// Every root table the program reads, with its key and number columns.
const std::vector<RootDataTable>& RootDataTables();

// The jobs that read root data. Each needs the tables RootTablesOf lists.
enum class RootDataUse {
    CrfCalculation,   // CFMPCALCN: Coll_pol, Koefs, NoSNAP_CO2, NoFuel_CO2
    FuelCalculation,  // CFMPCALCF: Coll_pol, NoSNAP_CO2, NoFuel_CO2
    NfrCalculation,   // CFMPCALC1, CFMPCALCX: Coll_pol
    CrfTable,         // CFMPTABLE: the CRF categories, gases and their links
    CrfFuelTable,     // CFMPTABLEF: as CrfTable, and the fuel rows
    NfrTable,         // CFMPTABLE1: the NFR categories, gases and their links
    NfrFuelTable,     // CFMPTABLE2: the NFR fuel table rows, columns and links
    CrfXml,           // the records of the CRF XML file
    NfrWorkbook,      // the blocks of the NFR workbook
    PlantReports,     // the IPPC and NACE reports
    AuxImport,        // a new auxiliary database: every table
};
std::vector<std::string> RootTablesOf(RootDataUse use);

// Checks the named tables of RootDataTables() in pDb: each must exist with the columns the program
// reads, hold rows unless it may be empty, and hold in each column of numbers a finite number
// or nothing (NULL, read as 0) in every row. Returns one sentence per problem (for each table
// its first bad value), empty when the tables are fit to compute with. strDatabase names the
// database in them ("the auxiliary database /home/u/Kestrova_III.db"). Never throws: an engine
// error is a problem too. A name that is not in RootDataTables() is checked for rows only.
std::vector<std::string> CheckRootTables(sqlite3* pDb, const std::string& strDatabase,
                                         const std::vector<std::string>& tables);

// The check of a job on the open auxiliary database, run once before it computes: true when
// the root data is fit; otherwise the problems are written to pLog (when given) and shown
// (caption "Error", stop icon), and the job must not go on.
bool CheckRootData(CMDaoDatabase& auxDb, RootDataUse use, UserInteraction& ui, CalculationLog* pLog = nullptr);
