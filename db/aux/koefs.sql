-- Named coefficients. NMVOC: mass share of carbon in NMVOC, used to count the carbon of
-- solvent-use NMVOC as CO2.
INSERT INTO Koefs (name, kvalue) VALUES ('NMVOC', 0.6);
