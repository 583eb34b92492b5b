-- Inventory database: the tables shared by database versions 3 and 4.
-- Text columns compare without regard to case, as the inventory's own engine does.

CREATE TABLE Strings (
  name  VARCHAR(50)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  texts VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE pollutants (
  pol_id     VARCHAR(3)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  pol_grp_id VARCHAR(2)  COLLATE NOCASE,
  med_id     VARCHAR(2)  COLLATE NOCASE,
  pol_name   VARCHAR(50) COLLATE NOCASE,
  pol_abbr   VARCHAR(10) COLLATE NOCASE,
  pol_uni_ca INTEGER,
  pol_uni_re INTEGER,
  pol_Aeq    DOUBLE,
  pol_Ceq    DOUBLE
);

CREATE TABLE Unidef (
  uni_id   INTEGER NOT NULL PRIMARY KEY,
  uni_abbr VARCHAR(20) COLLATE NOCASE,
  uni_name VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE Fuel_grp (
  fuel_gr_id   VARCHAR(3)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  fuel_gr_name VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE Fuels (
  fuel_id    VARCHAR(6)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  fuel_gr_id VARCHAR(3)  COLLATE NOCASE,
  fuel_name  VARCHAR(50) COLLATE NOCASE
);

-- SNAP nomenclature: sectors (2 digits), sub-sectors (4 digits), activities (6 digits).
CREATE TABLE Snapgrp (
  snapgr_id   VARCHAR(2)   COLLATE NOCASE NOT NULL PRIMARY KEY,
  snapgr_name VARCHAR(120) COLLATE NOCASE
);

CREATE TABLE Snapsbgr (
  snapsg_id   VARCHAR(4)   COLLATE NOCASE NOT NULL PRIMARY KEY,
  snapgr_id   VARCHAR(2)   COLLATE NOCASE,
  snapsg_name VARCHAR(120) COLLATE NOCASE
);

CREATE TABLE Snap (
  snap_id   VARCHAR(6)   COLLATE NOCASE NOT NULL PRIMARY KEY,
  snapsg_id VARCHAR(4)   COLLATE NOCASE,
  snap_name VARCHAR(120) COLLATE NOCASE,
  uni_id    INTEGER
);

CREATE TABLE Snap_spl (
  snap_id  VARCHAR(6)  COLLATE NOCASE NOT NULL,
  spl_id   VARCHAR(6)  COLLATE NOCASE NOT NULL,
  spl_name VARCHAR(80) COLLATE NOCASE,
  PRIMARY KEY (snap_id, spl_id)
);

CREATE VIEW Q_snap_union AS
  SELECT snapgr_id AS snap_id, 0 AS lev_snap, snapgr_name AS snap_name FROM Snapgrp
  UNION ALL
  SELECT snapsg_id, 1, snapsg_name FROM Snapsbgr
  UNION ALL
  SELECT snap_id, 2, snap_name FROM Snap;

-- Territorial units: the country (level 0) and its NUTS regions of levels 1 to 3.
CREATE TABLE Nuts0 (
  nuts0_id   VARCHAR(5)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  nuts0_name VARCHAR(80) COLLATE NOCASE
);

CREATE TABLE Nuts1 (
  nuts1_id   VARCHAR(5)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  nuts0_id   VARCHAR(5)  COLLATE NOCASE,
  nuts1_name VARCHAR(80) COLLATE NOCASE
);

CREATE TABLE Nuts2 (
  nuts2_id   VARCHAR(5)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  nuts1_id   VARCHAR(5)  COLLATE NOCASE,
  nuts2_name VARCHAR(80) COLLATE NOCASE
);

CREATE TABLE Nuts3 (
  nuts3_id   VARCHAR(5)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  nuts2_id   VARCHAR(5)  COLLATE NOCASE,
  nuts3_name VARCHAR(80) COLLATE NOCASE
);

CREATE VIEW Q_nuts_union AS
  SELECT nuts0_id AS nuts_id, 0 AS lev_nuts FROM Nuts0
  UNION ALL
  SELECT nuts1_id, 1 FROM Nuts1
  UNION ALL
  SELECT nuts2_id, 2 FROM Nuts2
  UNION ALL
  SELECT nuts3_id, 3 FROM Nuts3;

-- Activities: an activity is (snap_id, lev_snap, spl_id, fuel_id); empty codes are ''.
CREATE TABLE Actdef (
  snap_id  VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap INTEGER NOT NULL,
  spl_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id  VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  act_name VARCHAR(120) COLLATE NOCASE,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id)
);

CREATE TABLE Act_area (
  snap_id  VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap INTEGER NOT NULL,
  spl_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id  VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  uni_id   INTEGER,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id)
);

CREATE TABLE As_rates (
  snap_id   VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap  INTEGER NOT NULL,
  spl_id    VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  nuts_id   VARCHAR(5) COLLATE NOCASE NOT NULL,
  lev_nuts  INTEGER NOT NULL,
  asrat_val DOUBLE,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id, nuts_id)
);

-- Activity rates of earlier years.
CREATE TABLE As_ratold (
  snap_id   VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap  INTEGER NOT NULL,
  spl_id    VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  nuts_id   VARCHAR(5) COLLATE NOCASE NOT NULL,
  lev_nuts  INTEGER NOT NULL,
  year      VARCHAR(4) COLLATE NOCASE NOT NULL,
  asrat_val DOUBLE,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id, nuts_id, year)
);

CREATE TABLE Emfa_asz (
  snap_id  VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap INTEGER NOT NULL,
  spl_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id  VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  pol_id   VARCHAR(3) COLLATE NOCASE NOT NULL,
  emfa_val DOUBLE,
  uni_id   INTEGER,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id, pol_id)
);

CREATE TABLE Emfa_as (
  snap_id  VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap INTEGER NOT NULL,
  spl_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id  VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  nuts_id  VARCHAR(5) COLLATE NOCASE NOT NULL,
  lev_nuts INTEGER NOT NULL,
  pol_id   VARCHAR(3) COLLATE NOCASE NOT NULL,
  emfa_val DOUBLE,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id, nuts_id, pol_id)
);

-- Default emission factors from the guidebook, the source of the national defaults.
CREATE TABLE Emfa_defa (
  snap_id  VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap INTEGER NOT NULL,
  spl_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id  VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  pol_id   VARCHAR(3) COLLATE NOCASE NOT NULL,
  emfa_val DOUBLE,
  uni_id   INTEGER,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id, pol_id)
);

-- Surrogate data that distribute national activity rates over territorial units.
CREATE TABLE Surrform (
  snap_id   VARCHAR(6) COLLATE NOCASE NOT NULL,
  lev_snap  INTEGER NOT NULL,
  spl_id    VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id   VARCHAR(6) COLLATE NOCASE NOT NULL DEFAULT '',
  surr_name VARCHAR(80) COLLATE NOCASE,
  PRIMARY KEY (snap_id, lev_snap, spl_id, fuel_id)
);

CREATE TABLE Lps_rates (
  snap_id    VARCHAR(6)  COLLATE NOCASE NOT NULL,
  lev_snap   INTEGER NOT NULL,
  spl_id     VARCHAR(6)  COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id    VARCHAR(6)  COLLATE NOCASE NOT NULL DEFAULT '',
  lps_id     VARCHAR(10) COLLATE NOCASE NOT NULL,
  part_id    VARCHAR(10) COLLATE NOCASE NOT NULL,
  lpsrat_val DOUBLE,
  uni_id     INTEGER,
  PRIMARY KEY (lps_id, part_id, snap_id, lev_snap, spl_id, fuel_id)
);

CREATE TABLE Emfa_lps (
  snap_id  VARCHAR(6)  COLLATE NOCASE NOT NULL,
  lev_snap INTEGER NOT NULL,
  spl_id   VARCHAR(6)  COLLATE NOCASE NOT NULL DEFAULT '',
  fuel_id  VARCHAR(6)  COLLATE NOCASE NOT NULL DEFAULT '',
  lps_id   VARCHAR(10) COLLATE NOCASE NOT NULL,
  part_id  VARCHAR(10) COLLATE NOCASE NOT NULL,
  pol_id   VARCHAR(3)  COLLATE NOCASE NOT NULL,
  emfa_val DOUBLE,
  uni_id   INTEGER,
  PRIMARY KEY (lps_id, part_id, snap_id, lev_snap, spl_id, fuel_id, pol_id)
);

CREATE TABLE Lps_act_emis (
  lps_id  VARCHAR(10) COLLATE NOCASE NOT NULL,
  part_id VARCHAR(10) COLLATE NOCASE NOT NULL,
  pol_id  VARCHAR(3)  COLLATE NOCASE NOT NULL,
  em_val  DOUBLE,
  uni_id  INTEGER,
  PRIMARY KEY (lps_id, part_id, pol_id)
);

CREATE TABLE Lps_stack (
  lps_id    VARCHAR(10) COLLATE NOCASE NOT NULL,
  lpsst_id  VARCHAR(10) COLLATE NOCASE NOT NULL,
  lpsst_he  DOUBLE,
  lpsst_out DOUBLE,
  lpsst_tmp DOUBLE,
  lpsst_flr DOUBLE,
  PRIMARY KEY (lps_id, lpsst_id)
);

CREATE TABLE Act_stack (
  lps_id   VARCHAR(10) COLLATE NOCASE NOT NULL,
  part_id  VARCHAR(10) COLLATE NOCASE NOT NULL,
  lpsst_id VARCHAR(10) COLLATE NOCASE NOT NULL,
  perc     DOUBLE,
  PRIMARY KEY (lps_id, part_id, lpsst_id)
);
