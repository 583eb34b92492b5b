/*
 * Supplies SQL that fills an existing version-3 inventory schema with a few rows for the upgrade
 * tests; each VALUES list must match its table's column count, since no column names are given.
 */
#pragma once

#include <string>

#include "TestSupport.h"

// A small inventory of version 3 with 4-digit activity codes, as the upgrade meets them.
inline std::string Version3Rows()
{
    // The raw string keeps the quotes intact. The rows exercise the upgrade: 'VR' holds the
    // version that CheckSourceVersion accepts; '0102' is four characters long, so DataChanges
    // turns it into '010200', while '010101' stays as it is; pollutant '009' gets the abbreviation
    // 'TSP'; and Convert is renamed to UConvert.
    return R"sql(
        INSERT INTO Strings VALUES ('VR', 'DATABASE-V-3'), ('CY', '2001');
        INSERT INTO pollutants VALUES ('009', '07', '01', 'total suspended particles', 'TSPM', 20, 8, 0, 0);
        INSERT INTO pollutants VALUES ('001', '01', '01', 'sulphur dioxide', 'SO2', 20, 8, 0, 0);
        INSERT INTO Convert VALUES (8, 9, 0.001);
        INSERT INTO Snapgrp VALUES ('01', 'Combustion');
        INSERT INTO Snapsbgr VALUES ('0101', '01', 'Public power'), ('0102', '01', 'District heating');
        INSERT INTO Snap VALUES ('010101', '0101', 'Plants >= 300 MW', 4);
        INSERT INTO Snap_spl VALUES ('0102', 'A', 'split A');
        INSERT INTO Actdef VALUES ('0102', 1, '', '', 'district heating'), ('010101', 2, '', 'COA', 'large plants');
        INSERT INTO Act_area VALUES ('0102', 1, '', '', 4);
        INSERT INTO As_rates VALUES ('0102', 1, '', '', 'XA', 0, 120.5);
        INSERT INTO Emfa_asz VALUES ('0102', 1, '', '', '001', 0.5, 20);
        INSERT INTO Lps_def VALUES ('P1', 'Plant one', 'XA011', '17', 'E', '48', 'N');
        INSERT INTO Lps_parts VALUES ('P1', 'K1', '0102', 1, 'boiler'), ('P1', 'K2', '010101', 2, 'turbine');
        INSERT INTO Lps_rates VALUES ('0102', 1, '', '', 'P1', 'K1', 1000, 4);
    )sql";
}
