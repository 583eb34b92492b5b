-- Inventory database of version 4: the version-3 tables (inventory_v3.sql) with the
-- changes the upgrade makes to their structure.

ALTER TABLE Lps_parts ADD COLUMN lcp_flag INTEGER;
ALTER TABLE Lps_def ADD COLUMN ippc_code VARCHAR(5) COLLATE NOCASE;
ALTER TABLE Lps_def ADD COLUMN nose_p VARCHAR(6) COLLATE NOCASE;
ALTER TABLE Lps_def ADD COLUMN nace_code VARCHAR(5) COLLATE NOCASE;
ALTER TABLE Convert RENAME TO UConvert;
