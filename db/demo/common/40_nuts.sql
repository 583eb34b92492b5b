-- Territorial units of the demo country, the Republic of Valdoria, a fictional country of 2.5 million inhabitants: NUTS codes of levels 0 to 3.

INSERT INTO Nuts0 (nuts0_id, nuts0_name) VALUES
  ('XA', 'Valdoria');

INSERT INTO Nuts1 (nuts1_id, nuts0_id, nuts1_name) VALUES
  ('XA1', 'XA', 'Nordvald'),
  ('XA2', 'XA', 'Sudvald');

INSERT INTO Nuts2 (nuts2_id, nuts1_id, nuts2_name) VALUES
  ('XA11', 'XA1', 'Ardenmark'),
  ('XA12', 'XA1', 'Dunholt'),
  ('XA21', 'XA2', 'Garrow'),
  ('XA22', 'XA2', 'Kastel');

INSERT INTO Nuts3 (nuts3_id, nuts2_id, nuts3_name) VALUES
  ('XA111', 'XA11', 'Brelling'),
  ('XA112', 'XA11', 'Cosmaro'),
  ('XA121', 'XA12', 'Elvara'),
  ('XA122', 'XA12', 'Fennick'),
  ('XA211', 'XA21', 'Hallin'),
  ('XA212', 'XA21', 'Istrel'),
  ('XA221', 'XA22', 'Lumen'),
  ('XA222', 'XA22', 'Merrow');
