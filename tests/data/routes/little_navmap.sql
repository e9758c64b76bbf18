-- Route-string test data for a Little Navmap database: run after ../navdata/little_navmap.sql.
-- The same points and airways as the X-Plane files beside it.
update metadata set airac_cycle = '2413';
delete from waypoint;
delete from vor;
delete from ndb;
create temp table copy as select * from airport where airport_id = 1;
delete from airport;
update copy set airport_id = 1, ident = 'EDDF', icao = 'EDDF', region = 'ED', altitude = 364,
                lonx = 8.5706, laty = 50.0333;
insert into airport select * from copy;
update copy set airport_id = 2, ident = 'LOWW', icao = 'LOWW', region = 'LO', altitude = 600,
                lonx = 16.5697, laty = 48.1103;
insert into airport select * from copy;
insert into waypoint values
  (1, 1, null, 'TOBAK', null, 'ED', null, null, null, 'WN', 'E', 0, 1, 2.0, 8.9, 49.9),
  (2, 1, null, 'MIKOS', null, 'ED', null, null, null, 'WN', 'E', 0, 1, 2.0, 9.7, 49.7),
  (3, 1, null, 'MIKOS', null, 'LK', null, null, null, 'WN', 'E', 0, 0, 2.0, 9.687, 49.7),
  (4, 1, null, 'SPESA', null, 'ED', null, null, null, 'WN', 'E', 0, 2, 2.0, 10.5, 49.5),
  (5, 1, null, 'SPESA', null, 'LE', null, null, null, 'WN', 'E', 0, 1, 0.0, -2.0, 40.5),
  (6, 1, null, 'KONAN', null, 'LE', null, null, null, 'WN', 'E', 0, 1, 0.0, -3.0, 40.0),
  (7, 1, null, 'AMEDI', null, 'LO', null, null, null, 'WN', 'E', 0, 1, 4.0, 15.5, 48.3),
  -- The copies of the VOR and the NDB that airways pass through.
  (8, 1, 1, 'ERNAS', null, 'ED', null, null, 1, 'V', null, 0, 1, 3.0, 11.5, 49.2),
  (9, 1, 1, 'RODAX', null, 'LO', null, null, 1, 'N', null, 0, 2, 3.0, 13.0, 48.9);
insert into vor values
  (1, 1, 'ERNAS', 'Ernas', 'ED', null, null, 'H', 114400, null, 130, 3.0, 0, 1500, 11.5, 49.2,
   1500, 11.5, 49.2);
insert into ndb values (1, 1, 'RODAX', 'Rodax', 'LO', null, null, 'H', 400, 50, 3.0, 1200, 13.0, 48.9);
-- UL607 in two fragments: TOBAK - MIKOS - SPESA - ERNAS, and far away KONAN - SPESA; UZ650 one
-- way from SPESA to RODAX, then on to AMEDI.
insert into airway (airway_id, airway_name, airway_type, airway_fragment_no, sequence_no,
                    from_waypoint_id, to_waypoint_id, direction) values
  (1, 'UL607', 'J', 1, 1, 1, 2, 'N'), (2, 'UL607', 'J', 1, 2, 2, 4, 'N'),
  (3, 'UL607', 'J', 1, 3, 4, 8, 'N'), (4, 'UL607', 'J', 2, 1, 6, 5, 'N'),
  (5, 'UZ650', 'J', 1, 1, 4, 9, 'F'), (6, 'UZ650', 'J', 1, 2, 9, 7, 'N');
