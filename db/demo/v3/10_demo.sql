-- A small demo inventory of version 3.
INSERT INTO Strings (name, texts) VALUES ('VR', 'DATABASE-V-3'), ('CY', '2024');

INSERT INTO Unidef (uni_id, uni_abbr, uni_name) VALUES
  (4, 'GJ', 'gigajoule'), (8, 't', 'tonne'), (9, 'kt', 'kilotonne'), (20, 'g/GJ', 'gram per gigajoule');
INSERT INTO Convert (uni_id1, uni_id2, ratio) VALUES (8, 9, 0.001), (9, 8, 1000);

INSERT INTO pollutants (pol_id, pol_grp_id, med_id, pol_name, pol_abbr, pol_uni_ca, pol_uni_re, pol_Aeq, pol_Ceq) VALUES
  ('001', '01', '01', 'sulphur dioxide', 'SO2', 20, 8, 0, 0),
  ('006', '02', '01', 'carbon dioxide', 'CO2', 20, 9, 0, 1);

INSERT INTO Snapgrp (snapgr_id, snapgr_name) VALUES ('01', 'Combustion in energy and transformation industries');
INSERT INTO Snapsbgr (snapsg_id, snapgr_id, snapsg_name) VALUES ('0101', '01', 'Public power');
INSERT INTO Snap (snap_id, snapsg_id, snap_name, uni_id) VALUES ('010101', '0101', 'Combustion plants >= 300 MW (boilers)', 4);

INSERT INTO Nuts0 (nuts0_id, nuts0_name) VALUES ('XA', 'Demo country');
INSERT INTO Nuts1 (nuts1_id, nuts0_id, nuts1_name) VALUES ('XA0', 'XA', 'Demo country');
