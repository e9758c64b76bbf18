-- A small database in the shape of Little Navmap's (schema 14.29), only the tables and a few of
-- the columns that positions are read from, around a flight from KDPA to KSTL.
create table metadata (
  db_version_major integer not null, db_version_minor integer not null,
  last_load_timestamp varchar(100), has_sid_star integer,
  airac_cycle varchar(10), valid_through varchar(10), data_source varchar(10),
  compiler_version varchar(1000), properties varchar(2000));
insert into metadata values (14, 29, '2024-10-10T12:00:00', 1, '2410', '241107', 'MSFS24',
                             'atools 4.0', null);

create table airport (
  airport_id integer primary key, file_id integer not null,
  ident varchar(10) not null, icao varchar(10), iata varchar(10), faa varchar(10),
  local varchar(10), name varchar(50) collate nocase, region varchar(4) collate nocase,
  altitude integer not null, lonx double not null, laty double not null);
create index idx_airport_ident on airport(ident);
create index idx_airport_icao on airport(icao);
insert into airport values (1, 1, 'KDPA', 'KDPA', 'DPA', 'DPA', null, 'Dupage', 'K5', 759,
                            -88.248611, 41.907778);
insert into airport values (2, 1, 'KSTL', 'KSTL', 'STL', 'STL', null, 'St Louis Lambert Intl',
                            'K3', 618, -90.370028, 38.748694);
-- An airport whose ident is another name and whose ICAO code is apart.
insert into airport values (3, 2, 'XP0042', 'KXPQ', null, null, null, 'Lakeside Field', 'K5',
                            -12, -87.5, 41.25);

create table waypoint (
  waypoint_id integer primary key, file_id integer not null, nav_id integer,
  ident varchar(5) not null, name varchar(50), region varchar(2),
  airport_id integer, airport_ident varchar(4), artificial integer, type varchar(15),
  arinc_type varchar(4), mag_var double not null, lonx double not null, laty double not null);
create index idx_waypoint_ident on waypoint(ident);
create index idx_waypoint_type on waypoint(type);
insert into waypoint values (1, 1, null, 'MEDAN', 'MEDAN', 'K5', null, null, null, 'WN', 'E',
                             -2.5, -89.738333, 39.821111);
-- The same ident in two regions.
insert into waypoint values (2, 1, null, 'ABBOT', null, 'K5', null, null, null, 'WN', 'E',
                             -2.5, -88.5, 41.1);
insert into waypoint values (3, 1, null, 'ABBOT', null, 'EG', null, null, null, 'WN', 'E',
                             -1.0, -1.25, 52.5);
-- A terminal point, and one without a type.
insert into waypoint values (4, 1, null, 'DP101', null, 'K5', 1, 'KDPA', null, 'WU', 'C',
                             -2.5, -88.3, 41.95);
insert into waypoint values (5, 1, null, 'NOTYP', null, 'K5', null, null, null, null, null,
                             -2.5, -88.0, 40.5);
-- The copies of navaids kept for airways: no intersections.
insert into waypoint values (6, 1, 1, 'JOT', null, 'K5', null, null, 1, 'V', null,
                             -2.5, -88.318333, 41.546667);
insert into waypoint values (7, 1, 1, 'GY', null, 'K5', null, null, 1, 'N', null,
                             -2.5, -87.0, 41.0);

create table vor (
  vor_id integer primary key, file_id integer not null,
  ident varchar(5), name varchar(50), region varchar(2),
  airport_id integer, airport_ident varchar(4), type varchar(15), frequency integer,
  dme_only integer not null, lonx double not null, laty double not null);
create index idx_vor_ident on vor(ident);
insert into vor values (1, 1, 'JOT', 'Joliet', 'K5', null, null, 'H', 112300, 0,
                        -88.318333, 41.546667);
insert into vor values (2, 1, 'OBK', 'Northbrook', 'K5', null, null, 'T', 113000, 0,
                        -87.951389, 42.222222);

create table ndb (
  ndb_id integer primary key, file_id integer not null,
  ident varchar(5), name varchar(50), region varchar(2),
  airport_id integer, airport_ident varchar(4), type varchar(15),
  frequency integer not null, lonx double not null, laty double not null);
create index idx_ndb_ident on ndb(ident);
insert into ndb values (1, 1, 'GY', 'Gary', 'K5', null, null, 'MH', 35000, -87.0, 41.0);
