-- Root data of the auxiliary database: energy-balance fuels

-- Products of the energy balance (Eurostat / IEA joint energy questionnaires). The statistics per year
-- (EB_f_statistic) are entered by the user.
INSERT INTO EB_fuel (ebfuel_id, ebfuel_name, ebfuel_abbr) VALUES
  ('001', 'Hard coal',                            'Hard coal'),
  ('002', 'Brown coal (lignite)',                 'Lignite'),
  ('003', 'Coke oven coke',                       'Coke'),
  ('004', 'Brown coal briquettes',                'BKB'),
  ('005', 'Coke oven gas',                        'COG'),
  ('006', 'Blast furnace gas',                    'BFG'),
  ('007', 'Crude oil',                            'Crude oil'),
  ('008', 'Refinery gas',                         'Refinery gas'),
  ('009', 'Liquefied petroleum gases',            'LPG'),
  ('010', 'Motor gasoline',                       'Gasoline'),
  ('011', 'Aviation gasoline',                    'Avgas'),
  ('012', 'Jet kerosene',                         'Jet kerosene'),
  ('013', 'Other kerosene',                       'Kerosene'),
  ('014', 'Gas / diesel oil',                     'Gas/diesel oil'),
  ('015', 'Residual fuel oil',                    'RFO'),
  ('016', 'Petroleum coke',                       'Petcoke'),
  ('017', 'Other petroleum products',             'Other oil'),
  ('018', 'Natural gas',                          'Natural gas'),
  ('019', 'Wood and wood waste',                  'Wood'),
  ('020', 'Biogas',                               'Biogas'),
  ('021', 'Municipal waste (renewable part)',     'MSW renew.'),
  ('022', 'Municipal waste (non-renewable part)', 'MSW non-renew.'),
  ('023', 'Industrial waste',                     'Ind. waste'),
  ('024', 'Electricity',                          'Electricity'),
  ('025', 'Derived heat',                         'Heat');
