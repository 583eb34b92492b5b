-- Root data of the auxiliary database: report selections and calculation coefficients

-- Pollutants of each report: param 1 the CRF sector tables (the greenhouse gases with their precursors and
-- SO2), 2 the CRF fuel background tables (CO2, CH4, N2O), 3 the NFR tables and the inventory XML file (main
-- pollutants, particulate matter, heavy metals, POPs).
INSERT INTO Coll_pol (pol_id, param) VALUES
  ('001', 1),
  ('002', 1),
  ('003', 1),
  ('004', 1),
  ('005', 1),
  ('006', 1),
  ('007', 1),
  ('030', 1),
  ('031', 1),
  ('032', 1),
  ('033', 1),
  ('034', 1),
  ('035', 1),
  ('036', 1),
  ('040', 1),
  ('041', 1),
  ('045', 1),
  ('004', 2),
  ('006', 2),
  ('007', 2),
  ('001', 3),
  ('002', 3),
  ('003', 3),
  ('005', 3),
  ('008', 3),
  ('009', 3),
  ('013', 3),
  ('014', 3),
  ('020', 3),
  ('021', 3),
  ('022', 3),
  ('023', 3),
  ('024', 3),
  ('025', 3),
  ('026', 3),
  ('027', 3),
  ('028', 3),
  ('P01', 3),
  ('P02', 3),
  ('P03', 3),
  ('P04', 3),
  ('P05', 3),
  ('P06', 3),
  ('P07', 3),
  ('P08', 3),
  ('P17', 3),
  ('P18', 3),
  ('P19', 3),
  ('P20', 3),
  ('P21', 3),
  ('P22', 3),
  ('P23', 3),
  ('P24', 3),
  ('P25', 3),
  ('P26', 3),
  ('P27', 3),
  ('P28', 3),
  ('P29', 3);

-- NMVOC: mass share of carbon in NMVOC (IPCC default 0.6), by which the NMVOC of solvent use (SNAP
-- sector 06) is counted as CO2 (x 44/12).
INSERT INTO Koefs (name, kvalue) VALUES
  ('NMVOC', 0.6);

-- Share of the CO2 of a waste activity (SNAP sector 09) that is counted: the fossil carbon. Municipal
-- waste 40 %, industrial waste 90 %, hospital waste 60 %, waste oil all of it; sludge, landfill gas, compost,
-- biogas, agricultural waste and cremation are biogenic. Codes of other sectors are not read.
INSERT INTO NoSNAP_CO2 (snap_id, contrib) VALUES
  ('090201', 0.4),
  ('090202', 0.9),
  ('090205', 0.0),
  ('090207', 0.6),
  ('090208', 1.0),
  ('090401', 0.0),
  ('090402', 0.0),
  ('090700', 0.0),
  ('090901', 0.0),
  ('090902', 0.0),
  ('091005', 0.0),
  ('091006', 0.0);

-- Share of the CO2 of a fuel group counted for the UNECE report: biomass fuels none, municipal waste its fossil part.
INSERT INTO NoFuel_CO2 (fuel_id, contrib) VALUES
  ('111', 0.0),
  ('112', 0.0),
  ('114', 0.4),
  ('116', 0.0),
  ('117', 0.0),
  ('118', 0.0),
  ('210', 0.0),
  ('309', 0.0),
  ('310', 0.0);

-- Emissions left out of the national totals reported to the UNECE: international sea traffic and the cruise
-- phase of civil aviation.
INSERT INTO UNECE_NEM (snap_id, pol_id) VALUES
  ('080404', '001'),
  ('080404', '002'),
  ('080404', '003'),
  ('080404', '005'),
  ('080404', '008'),
  ('080404', '009'),
  ('080503', '001'),
  ('080503', '002'),
  ('080503', '003'),
  ('080503', '005'),
  ('080503', '008'),
  ('080503', '009'),
  ('080504', '001'),
  ('080504', '002'),
  ('080504', '003'),
  ('080504', '005'),
  ('080504', '008'),
  ('080504', '009');
