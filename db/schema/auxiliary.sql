-- The program's auxiliary database: root data of the conversions, exports and reports.
-- Text columns compare without regard to case. Empty codes are stored as '' (not NULL).

-- Pollutants reported by each scheme: param 1 CRF sector tables, 2 CRF fuel tables, 3 NFR.
CREATE TABLE Coll_pol (
  pol_id VARCHAR(3) COLLATE NOCASE NOT NULL,
  param  INTEGER NOT NULL,
  PRIMARY KEY (pol_id, param)
);

CREATE TABLE Koefs (
  name   VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
  kvalue DOUBLE
);

CREATE TABLE NoSNAP_CO2 (
  snap_id VARCHAR(6) COLLATE NOCASE NOT NULL PRIMARY KEY,
  contrib DOUBLE
);

CREATE TABLE NoFuel_CO2 (
  fuel_id VARCHAR(6) COLLATE NOCASE NOT NULL PRIMARY KEY,
  contrib DOUBLE
);

CREATE TABLE UNECE_NEM (
  snap_id VARCHAR(6) COLLATE NOCASE NOT NULL,
  pol_id  VARCHAR(3) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (snap_id, pol_id)
);

-- CRF source categories.
CREATE TABLE VESK (
  vesk_id   VARCHAR(5)   COLLATE NOCASE NOT NULL PRIMARY KEY,
  vesk_name VARCHAR(160) COLLATE NOCASE,
  lev_vesk  INTEGER,
  uni_id    INTEGER,
  vesk_ord  INTEGER,
  comb      VARCHAR(1)   COLLATE NOCASE
);

CREATE TABLE Unfccc_table (
  vesk_id  VARCHAR(5)  COLLATE NOCASE NOT NULL,
  table_id VARCHAR(10) COLLATE NOCASE NOT NULL,
  sheet    INTEGER,
  PRIMARY KEY (vesk_id, table_id)
);

CREATE TABLE VESK_pol (
  vesk_pol_id   VARCHAR(5)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  vesk_pol_name VARCHAR(60) COLLATE NOCASE,
  uni_id        INTEGER,
  uni_abbr      VARCHAR(20) COLLATE NOCASE,
  order_pol     INTEGER
);

CREATE TABLE Pol_table (
  vesk_pol_id VARCHAR(5)  COLLATE NOCASE NOT NULL,
  table_id    VARCHAR(10) COLLATE NOCASE NOT NULL,
  fl_ceq      VARCHAR(1)  COLLATE NOCASE,
  uni_id      INTEGER,
  PRIMARY KEY (vesk_pol_id, table_id)
);

CREATE TABLE Pol_link (
  pol_id      VARCHAR(3) COLLATE NOCASE NOT NULL,
  vesk_pol_id VARCHAR(5) COLLATE NOCASE NOT NULL,
  koef        INTEGER NOT NULL,
  PRIMARY KEY (pol_id, vesk_pol_id, koef)
);

CREATE TABLE SNAP_link (
  snap_id VARCHAR(6) COLLATE NOCASE NOT NULL,
  pol_id  VARCHAR(3) COLLATE NOCASE NOT NULL DEFAULT '',
  vesk_id VARCHAR(5) COLLATE NOCASE NOT NULL DEFAULT '',
  contrib DOUBLE,
  PRIMARY KEY (snap_id, pol_id)
);

CREATE TABLE Table_text (
  table_id VARCHAR(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  text     VARCHAR(200) COLLATE NOCASE
);

CREATE TABLE XML_variable_and_unit (
  gr_id          VARCHAR(10)  COLLATE NOCASE NOT NULL,
  gr_row         INTEGER NOT NULL,
  gr_col         INTEGER NOT NULL,
  variable_uid   VARCHAR(60)  COLLATE NOCASE,
  measure        VARCHAR(120) COLLATE NOCASE,
  unit_uid       VARCHAR(60)  COLLATE NOCASE,
  category       VARCHAR(200) COLLATE NOCASE,
  gas            VARCHAR(60)  COLLATE NOCASE,
  classification VARCHAR(120) COLLATE NOCASE,
  PRIMARY KEY (gr_id, gr_row, gr_col)
);

-- CRF fuel background tables: fuels (fuel-group codes) of each fuel-type row, and the rows.
CREATE TABLE CRF_fuel_1a (
  category  VARCHAR(5)  COLLATE NOCASE NOT NULL,
  fuel_type VARCHAR(30) COLLATE NOCASE NOT NULL,
  fuel_id   VARCHAR(3)  COLLATE NOCASE NOT NULL,
  contrib   DOUBLE,
  PRIMARY KEY (category, fuel_type, fuel_id)
);

CREATE TABLE Table_1a (
  category  VARCHAR(5)  COLLATE NOCASE NOT NULL,
  fuel_type VARCHAR(30) COLLATE NOCASE NOT NULL,
  table_id  VARCHAR(10) COLLATE NOCASE NOT NULL,
  sheet     VARCHAR(30) COLLATE NOCASE,
  ordf      INTEGER,
  PRIMARY KEY (category, fuel_type, table_id)
);

-- NFR categories and their rows in the NFR energy, transport and fuel tables.
CREATE TABLE NFR (
  nfr_id    VARCHAR(5)   COLLATE NOCASE NOT NULL PRIMARY KEY,
  nfr_id_ea VARCHAR(10)  COLLATE NOCASE,
  nfr_name  VARCHAR(160) COLLATE NOCASE,
  lev_nfr   INTEGER,
  uni_id    INTEGER,
  nfr_ord   INTEGER,
  enfr_id   VARCHAR(10)  COLLATE NOCASE,
  tnfr_id   VARCHAR(10)  COLLATE NOCASE,
  fnfr_id   VARCHAR(10)  COLLATE NOCASE
);

CREATE TABLE NFR_pol (
  nfr_pol_id   VARCHAR(5)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  nfr_pol_name VARCHAR(60) COLLATE NOCASE,
  uni_id       INTEGER,
  order_pol    INTEGER
);

CREATE TABLE NFR_pol_table (
  nfr_pol_id VARCHAR(5)  COLLATE NOCASE NOT NULL,
  table_id   VARCHAR(10) COLLATE NOCASE NOT NULL,
  fl_ceq     VARCHAR(1)  COLLATE NOCASE,
  uni_id     INTEGER,
  PRIMARY KEY (nfr_pol_id, table_id)
);

CREATE TABLE NFR_Pol_link (
  pol_id     VARCHAR(3) COLLATE NOCASE NOT NULL,
  nfr_pol_id VARCHAR(5) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (pol_id, nfr_pol_id)
);

CREATE TABLE SNAP_to_NFR (
  snap_id   VARCHAR(6)  COLLATE NOCASE NOT NULL,
  pol_id    VARCHAR(3)  COLLATE NOCASE NOT NULL DEFAULT '',
  nfr_id    VARCHAR(5)  COLLATE NOCASE NOT NULL DEFAULT '',
  nfr_id_ea VARCHAR(10) COLLATE NOCASE,
  nfr_gr_id INTEGER,
  PRIMARY KEY (snap_id, pol_id)
);

CREATE TABLE NFR_EC_T (
  tnfr_id    VARCHAR(10)  COLLATE NOCASE NOT NULL,
  tnfr_name  VARCHAR(160) COLLATE NOCASE,
  table_id   VARCHAR(10)  COLLATE NOCASE NOT NULL,
  tnfr_order INTEGER,
  fnfr_id    VARCHAR(10)  COLLATE NOCASE,
  PRIMARY KEY (tnfr_id, table_id)
);

CREATE TABLE NFR_fuels (
  nfr_fu_id   VARCHAR(10) COLLATE NOCASE NOT NULL,
  nfr_fu_name VARCHAR(80) COLLATE NOCASE,
  table_id    VARCHAR(10) COLLATE NOCASE NOT NULL,
  fu_order    INTEGER,
  PRIMARY KEY (nfr_fu_id, table_id)
);

CREATE TABLE NFRtoNapfueLink (
  fuel_id   VARCHAR(6)  COLLATE NOCASE NOT NULL,
  nfr_fu_id VARCHAR(10) COLLATE NOCASE NOT NULL,
  table_id  VARCHAR(10) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (fuel_id, table_id)
);

CREATE TABLE NFR_Excel (
  table_id VARCHAR(10) COLLATE NOCASE NOT NULL,
  row      INTEGER NOT NULL,
  col      INTEGER NOT NULL,
  sheet    VARCHAR(31) COLLATE NOCASE,
  exrow    INTEGER,
  excol    INTEGER,
  exnrow   INTEGER,
  exncol   INTEGER,
  koef     DOUBLE,
  PRIMARY KEY (table_id, row, col)
);

-- Plant reports.
CREATE TABLE IPPC (
  ippc_code VARCHAR(5)   COLLATE NOCASE NOT NULL,
  nose_p    VARCHAR(6)   COLLATE NOCASE NOT NULL,
  ippc_name VARCHAR(200) COLLATE NOCASE,
  nose_name VARCHAR(200) COLLATE NOCASE,
  threshold VARCHAR(200) COLLATE NOCASE,
  PRIMARY KEY (ippc_code, nose_p)
);

CREATE TABLE IPPC_Pol (
  pol_id VARCHAR(3) COLLATE NOCASE NOT NULL PRIMARY KEY
);

CREATE TABLE NACE (
  nace_code VARCHAR(5)   COLLATE NOCASE NOT NULL PRIMARY KEY,
  nace_name VARCHAR(200) COLLATE NOCASE
);

-- Energy balance.
CREATE TABLE EB_fuel (
  ebfuel_id   VARCHAR(3)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  ebfuel_name VARCHAR(45) COLLATE NOCASE,
  ebfuel_abbr VARCHAR(15) COLLATE NOCASE
);

CREATE TABLE EB_f_statistic (
  ebfuel_id VARCHAR(3)  COLLATE NOCASE NOT NULL,
  year      VARCHAR(4)  COLLATE NOCASE NOT NULL,
  statistic VARCHAR(20) COLLATE NOCASE,
  PRIMARY KEY (ebfuel_id, year)
);

-- The imported country profile of the CRF reporting software.
CREATE TABLE country_profile (
  Variable_UID    VARCHAR(60)  COLLATE NOCASE,
  Category        VARCHAR(200) COLLATE NOCASE,
  Measure         VARCHAR(120) COLLATE NOCASE,
  Parameter       VARCHAR(120) COLLATE NOCASE,
  Gas             VARCHAR(60)  COLLATE NOCASE,
  AWMS            VARCHAR(60)  COLLATE NOCASE,
  Classification  VARCHAR(120) COLLATE NOCASE,
  Climate         VARCHAR(60)  COLLATE NOCASE,
  Unit_UID        VARCHAR(60)  COLLATE NOCASE,
  FormulaDisabled VARCHAR(10)  COLLATE NOCASE,
  Value_type      VARCHAR(30)  COLLATE NOCASE
);

-- Notation keys the user gives to cells of the CRF and NFR tables: per table kind ('CRF' or
-- 'NFR'), category and the table's pollutant column (vesk_pol_id or nfr_pol_id), for the
-- inventory years year_from..year_to (0: open). notation_key is NO, NE, NA, IE or C, or two of
-- them joined by a comma; included_in says where an IE amount is reported. Optional: a
-- database without the table has no user keys.
CREATE TABLE Notation_key (
  table_kind   VARCHAR(3)   COLLATE NOCASE NOT NULL,
  category_id  VARCHAR(12)  COLLATE NOCASE NOT NULL,
  pol_id       VARCHAR(5)   COLLATE NOCASE NOT NULL,
  year_from    INTEGER NOT NULL DEFAULT 0,
  year_to      INTEGER NOT NULL DEFAULT 0,
  notation_key VARCHAR(5)   COLLATE NOCASE NOT NULL,
  explanation  VARCHAR(255) COLLATE NOCASE,
  included_in  VARCHAR(255) COLLATE NOCASE,
  PRIMARY KEY (table_kind, category_id, pol_id, year_from)
);
