-- Inventory database of version 3: the tables whose structure the upgrade to version 4
-- changes (Convert is renamed UConvert; Lps_def and Lps_parts gain columns).

CREATE TABLE Convert (
  uni_id1 INTEGER NOT NULL,
  uni_id2 INTEGER NOT NULL,
  ratio   DOUBLE,
  PRIMARY KEY (uni_id1, uni_id2)
);

CREATE TABLE Lps_def (
  lps_id   VARCHAR(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
  lps_name VARCHAR(120) COLLATE NOCASE,
  nuts3_id VARCHAR(5)   COLLATE NOCASE,
  lps_lg   VARCHAR(20)  COLLATE NOCASE,
  lps_lg_c VARCHAR(20)  COLLATE NOCASE,
  lps_lt   VARCHAR(20)  COLLATE NOCASE,
  lps_lt_c VARCHAR(20)  COLLATE NOCASE
);

CREATE TABLE Lps_parts (
  lps_id    VARCHAR(10) COLLATE NOCASE NOT NULL,
  part_id   VARCHAR(10) COLLATE NOCASE NOT NULL,
  snap_id   VARCHAR(6)  COLLATE NOCASE NOT NULL,
  lev_snap  INTEGER NOT NULL,
  part_name VARCHAR(80) COLLATE NOCASE,
  PRIMARY KEY (lps_id, part_id)
);
