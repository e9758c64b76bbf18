-- A database of the shape Little Navmap 3.x gives its own (schema 14): metadata, airport,
-- waypoint, vor and ndb, which positions are read from, with all their columns and indexes; the
-- rest of its schema at its size (35 tables, 142 indexes, 4 views: SQLite loads every entry when
-- it opens a database), with fewer columns where nothing is read. The rows: points around a
-- flight from KDPA to KSTL. Texts in single quotes only, as a SQLite built with SQLITE_DQS=0
-- reads them.

-- Metadata and the scenery library's files.
create table metadata (
  db_version_major integer not null, db_version_minor integer not null,
  last_load_timestamp varchar(100), has_sid_star integer,
  airac_cycle varchar(10), valid_through varchar(10), data_source varchar(10),
  compiler_version varchar(1000), properties varchar(2000));
insert into metadata values (14, 29, '2024-10-10T12:00:00', 1, '2410', '241107', 'MSFS24',
                             'atools 4.0', null);

create table scenery_area (
  scenery_area_id integer primary key, number integer not null, layer integer not null,
  title varchar(250) not null, remote_path varchar(250), local_path varchar(250),
  active integer not null, required integer not null, exclude varchar(50));
create table bgl_file (
  bgl_file_id integer primary key, scenery_area_id integer not null,
  bgl_create_time integer not null, file_modification_time integer not null,
  filepath varchar(1000) collate nocase, filename varchar(250) collate nocase,
  size integer not null, comment varchar(1000),
  foreign key(scenery_area_id) references scenery_area(scenery_area_id));
create index idx_bgl_file_scenery_area_id on bgl_file(scenery_area_id);
create index idx_bgl_file_filepath on bgl_file(filepath);
create index idx_bgl_file_filename on bgl_file(filename);
create table script (script_id integer primary key, statement varchar(4096));
create table translation (
  translation_id integer primary key, language varchar(50) not null, key varchar(250) not null,
  text varchar(250) not null collate nocase);
create index idx_translation_language on translation(language);
create index idx_translation_key on translation(key);

-- Airports: ident is the ICAO code, or the simulator's own id when icao gives the code.
create table airport (
  airport_id integer primary key, file_id integer not null,
  ident varchar(10) not null, icao varchar(10), iata varchar(10), faa varchar(10),
  local varchar(10),
  name varchar(50) collate nocase, city varchar(50) collate nocase,
  state varchar(50) collate nocase, country varchar(50) collate nocase,
  region varchar(4) collate nocase, flatten integer, type integer,
  fuel_flags integer not null, has_avgas integer not null, has_jetfuel integer not null,
  has_tower_object integer not null,
  tower_frequency integer, atis_frequency integer, awos_frequency integer,
  asos_frequency integer, unicom_frequency integer,
  is_closed integer not null, is_military integer not null, is_addon integer not null,
  num_com integer not null,
  num_parking_gate integer not null, num_parking_ga_ramp integer not null,
  num_parking_cargo integer not null, num_parking_mil_cargo integer not null,
  num_parking_mil_combat integer not null,
  num_approach integer not null, num_runway_hard integer not null,
  num_runway_soft integer not null, num_runway_water integer not null,
  num_runway_light integer not null, num_runway_end_closed integer not null,
  num_runway_end_vasi integer not null, num_runway_end_als integer not null,
  num_runway_end_ils integer,
  num_apron integer not null, num_taxi_path integer not null, num_helipad integer not null,
  num_jetway integer not null, num_starts integer not null,
  longest_runway_length integer not null, longest_runway_width integer not null,
  longest_runway_heading double not null, longest_runway_surface varchar(15),
  num_runways integer not null,
  largest_parking_ramp varchar(20), largest_parking_gate varchar(20),
  rating integer not null, is_3d integer not null,
  scenery_local_path varchar(250) collate nocase, bgl_filename varchar(300) collate nocase,
  left_lonx double not null, top_laty double not null,
  right_lonx double not null, bottom_laty double not null,
  mag_var double not null,
  tower_altitude integer, tower_lonx double, tower_laty double,
  transition_altitude double, transition_level double,
  altitude integer not null, lonx double not null, laty double not null,
  foreign key(file_id) references bgl_file(bgl_file_id));
create index idx_airport_file_id on airport(file_id);
create index idx_airport_ident on airport(ident);
create index idx_airport_icao on airport(icao);
create index idx_airport_iata on airport(iata);
create index idx_airport_faa on airport(faa);
create index idx_airport_local on airport(local);
-- Search indexes of the airport list (stand-ins).
create index idx_airport_name on airport(name);
create index idx_airport_city on airport(city);
create index idx_airport_state on airport(state);
create index idx_airport_country on airport(country);
create index idx_airport_region on airport(region);
create index idx_airport_rating on airport(rating);
create index idx_airport_is_addon on airport(is_addon);
create index idx_airport_is_3d on airport(is_3d);
create index idx_airport_is_military on airport(is_military);
create index idx_airport_longest_runway_length on airport(longest_runway_length);
create index idx_airport_num_runway_hard on airport(num_runway_hard);
create index idx_airport_num_runway_soft on airport(num_runway_soft);
create index idx_airport_num_runway_water on airport(num_runway_water);
create index idx_airport_num_helipad on airport(num_helipad);
create index idx_airport_left_lonx on airport(left_lonx);
create index idx_airport_top_laty on airport(top_laty);
create index idx_airport_right_lonx on airport(right_lonx);
create index idx_airport_bottom_laty on airport(bottom_laty);
create index idx_airport_lonx on airport(lonx);
create index idx_airport_laty on airport(laty);

-- KDPA, KSTL, and an airport whose ident is another name and whose ICAO code is apart.
insert into airport values
  (1, 1, 'KDPA', 'KDPA', 'DPA', 'DPA', null, 'Dupage', 'Chicago/West Chicago', 'Illinois',
   'United States', 'K5', null, null, 3, 1, 1, 1, 120900, 128025, null, null, null, 0, 0, 0, 5,
   0, 40, 0, 0, 0, 12, 4, 0, 0, 3, 0, 4, 2, 1, 6, 40, 0, 0, 6, 7571, 100, 9.5, 'A', 3, 'RGAS',
   null, 3, 1, 'fs-base', 'KDPA.bgl', -88.27, 41.93, -88.23, 41.89, -3.2, 800, -88.25, 41.91,
   18000, 18000, 759, -88.248611, 41.907778),
  (2, 1, 'KSTL', 'KSTL', 'STL', 'STL', null, 'St Louis Lambert Intl', 'St Louis', 'Missouri',
   'United States', 'K3', null, null, 3, 1, 1, 1, 118500, 120450, null, null, null, 0, 0, 0, 8,
   60, 30, 10, 0, 0, 20, 4, 0, 0, 4, 0, 8, 8, 6, 12, 120, 0, 60, 12, 11019, 200, 120.0, 'C', 4,
   'RGAL', 'GH', 5, 1, 'fs-base', 'KSTL.bgl', -90.39, 38.77, -90.34, 38.73, -1.5, 700, -90.37,
   38.75, 18000, 18000, 618, -90.370028, 38.748694),
  (3, 2, 'XP0042', 'KXPQ', null, null, null, 'Lakeside Field', null, null, null, 'K5', 0, 1, 0,
   0, 0, 0, null, null, null, null, 122800, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,
   0, 0, 0, 0, 0, 0, 2500, 60, 90.0, 'G', 1, null, null, 1, 0, 'Custom Scenery', 'apt.dat',
   -87.51, 41.26, -87.49, 41.24, -3.0, null, null, null, null, null, -12, -87.5, 41.25);

create table airport_file (
  airport_file_id integer primary key, file_id integer not null, ident varchar(4) not null,
  foreign key(file_id) references bgl_file(bgl_file_id));
create index idx_airport_file_ident on airport_file(ident);
create index idx_airport_file_file_id on airport_file(file_id);

-- The rest of an airport: frequencies, runways, procedures, parking (stand-ins).
create table com (com_id integer primary key, airport_id integer not null, type varchar(30),
                  frequency integer not null, name varchar(50));
create index idx_com_airport_id on com(airport_id);
create index idx_com_type on com(type);
create table helipad (helipad_id integer primary key, airport_id integer not null,
                      start_id integer, surface varchar(15), lonx double, laty double);
create index idx_helipad_airport_id on helipad(helipad_id);
create index idx_helipad_start_id on helipad(start_id);
create table start (start_id integer primary key, airport_id integer not null,
                    runway_end_id integer, runway_name varchar(10), type varchar(10),
                    lonx double, laty double);
create index idx_start_airport_id on start(airport_id);
create index idx_start_runway_end_id on start(runway_end_id);
create table apron (apron_id integer primary key, airport_id integer not null,
                    surface varchar(15), vertices blob, geometry blob);
create index idx_apron_airport_id on apron(airport_id);
create table taxi_path (taxi_path_id integer primary key, airport_id integer not null,
                        type varchar(15), name varchar(20), start_lonx double,
                        start_laty double, end_lonx double, end_laty double);
create index idx_taxi_path_airport_id on taxi_path(airport_id);
create index idx_taxi_path_type on taxi_path(type);
create table runway (runway_id integer primary key, airport_id integer not null,
                     primary_end_id integer not null, secondary_end_id integer not null,
                     surface varchar(15), length double, width double, heading double,
                     lonx double, laty double);
create index idx_runway_airport_id on runway(airport_id);
create index idx_runway_primary_end_id on runway(primary_end_id);
create index idx_runway_secondary_end_id on runway(secondary_end_id);
create index idx_runway_surface on runway(surface);
create table runway_end (runway_end_id integer primary key, name varchar(10) not null,
                         end_type varchar(1), ils_ident varchar(10), heading double,
                         altitude integer, lonx double, laty double);
create index idx_runway_end_name on runway_end(name);
create index idx_runway_end_ils_ident on runway_end(ils_ident);
create index idx_runway_end_lonx on runway_end(lonx);
create index idx_runway_end_laty on runway_end(laty);
create table approach (approach_id integer primary key, airport_id integer,
                       runway_end_id integer, arinc_name varchar(6), airport_ident varchar(4),
                       runway_name varchar(10), type varchar(25) not null, suffix varchar(1),
                       fix_type varchar(25), fix_ident varchar(5), fix_region varchar(2));
create index idx_approach_airport_id on approach(airport_id);
create index idx_approach_runway_end_id on approach(runway_end_id);
create index idx_approach_airport_ident on approach(airport_ident);
create index idx_approach_runway_name on approach(runway_name);
create index idx_approach_fix_ident on approach(fix_ident);
create index idx_approach_type on approach(type);
create table transition (transition_id integer primary key, approach_id integer not null,
                         type varchar(25) not null, fix_type varchar(25), fix_ident varchar(5),
                         fix_region varchar(2));
create index idx_transition_approach_id on transition(approach_id);
create index idx_transition_fix_ident on transition(fix_ident);
create table approach_leg (approach_leg_id integer primary key, approach_id integer not null,
                           is_missed integer not null, type varchar(10), fix_type varchar(25),
                           fix_ident varchar(5), fix_region varchar(2),
                           fix_airport_ident varchar(4));
create index idx_approach_leg_approach_id on approach_leg(approach_id);
create index idx_approach_leg_fix_ident on approach_leg(fix_ident);
create table transition_leg (transition_leg_id integer primary key,
                             transition_id integer not null, type varchar(10) not null,
                             fix_type varchar(25), fix_ident varchar(5), fix_region varchar(2),
                             fix_airport_ident varchar(4));
create index idx_transition_leg_transition_id on transition_leg(transition_id);
create index idx_transition_leg_fix_ident on transition_leg(fix_ident);
create table parking (parking_id integer primary key, airport_id integer not null,
                      type varchar(20), name varchar(15), number integer,
                      has_jetway integer, lonx double, laty double);
create index idx_parking_airport_id on parking(airport_id);
create index idx_parking_type on parking(type);

-- Intersections, and the copies of VORs and NDBs that airways pass through (type V and N).
create table waypoint (
  waypoint_id integer primary key, file_id integer not null, nav_id integer,
  ident varchar(5) not null, name varchar(50), region varchar(2),
  airport_id integer, airport_ident varchar(4), artificial integer, type varchar(15),
  arinc_type varchar(4), num_victor_airway integer not null, num_jet_airway integer not null,
  mag_var double not null, lonx double not null, laty double not null,
  foreign key(file_id) references bgl_file(bgl_file_id),
  foreign key(airport_id) references airport(airport_id));
create index idx_waypoint_file_id on waypoint(file_id);
create index idx_waypoint_airport_id on waypoint(airport_id);
create index idx_waypoint_nav_id on waypoint(nav_id);
create index idx_waypoint_type on waypoint(type);
create index idx_waypoint_region on waypoint(region);
create index idx_waypoint_ident on waypoint(ident);
create index idx_waypoint_name on waypoint(name);
create index idx_waypoint_num_vairway on waypoint(num_victor_airway);
create index idx_waypoint_num_rairway on waypoint(num_jet_airway);
create index idx_waypoint_lonx on waypoint(lonx);
create index idx_waypoint_laty on waypoint(laty);
insert into waypoint values
  (1, 1, null, 'MEDAN', 'MEDAN', 'K5', null, null, null, 'WN', 'E', 2, 0, -2.5, -89.738333,
   39.821111),
  -- The same ident in two regions.
  (2, 1, null, 'ABBOT', null, 'K5', null, null, null, 'WN', 'E', 1, 0, -2.5, -88.5, 41.1),
  (3, 1, null, 'ABBOT', null, 'EG', null, null, null, 'WN', 'E', 0, 2, -1.0, -1.25, 52.5),
  -- A terminal point, and one without a type.
  (4, 1, null, 'DP101', null, 'K5', 1, 'KDPA', null, 'WU', 'C', 0, 0, -2.5, -88.3, 41.95),
  (5, 1, null, 'NOTYP', null, 'K5', null, null, null, null, null, 0, 0, -2.5, -88.0, 40.5),
  (6, 1, 1, 'JOT', null, 'K5', null, null, 1, 'V', null, 3, 1, -2.5, -88.318333, 41.546667),
  (7, 1, 1, 'GY', null, 'K5', null, null, 1, 'N', null, 1, 0, -2.5, -87.0, 41.0);

create table vor (
  vor_id integer primary key, file_id integer not null,
  ident varchar(5), name varchar(50), region varchar(2),
  airport_id integer, airport_ident varchar(4), type varchar(15),
  frequency integer, channel varchar(5), range integer, mag_var double,
  dme_only integer not null, dme_altitude integer, dme_lonx double, dme_laty double,
  altitude integer, lonx double not null, laty double not null,
  foreign key(file_id) references bgl_file(bgl_file_id),
  foreign key(airport_id) references airport(airport_id));
create index idx_vor_file_id on vor(file_id);
create index idx_vor_airport_id on vor(airport_id);
create index idx_vor_ident on vor(ident);
create index idx_vor_type on vor(type);
create index idx_vor_region on vor(region);
create index idx_vor_lonx on vor(lonx);
create index idx_vor_laty on vor(laty);
insert into vor values
  (1, 1, 'JOT', 'Joliet', 'K5', null, null, 'H', 112300, null, 130, -2.5, 0, 590, -88.318333,
   41.546667, 590, -88.318333, 41.546667),
  (2, 1, 'OBK', 'Northbrook', 'K5', null, null, 'T', 113000, null, 40, -3.0, 0, 700, -87.951389,
   42.222222, 700, -87.951389, 42.222222);

create table ndb (
  ndb_id integer primary key, file_id integer not null,
  ident varchar(5), name varchar(50), region varchar(2),
  airport_id integer, airport_ident varchar(4), type varchar(15),
  frequency integer not null, range integer, mag_var double not null, altitude integer,
  lonx double not null, laty double not null,
  foreign key(file_id) references bgl_file(bgl_file_id),
  foreign key(airport_id) references airport(airport_id));
create index idx_ndb_file_id on ndb(file_id);
create index idx_ndb_airport_id on ndb(airport_id);
create index idx_ndb_ident on ndb(ident);
create index idx_ndb_type on ndb(type);
create index idx_ndb_region on ndb(region);
create index idx_ndb_lonx on ndb(lonx);
create index idx_ndb_laty on ndb(laty);
insert into ndb values
  (1, 1, 'GY', 'Gary', 'K5', null, null, 'MH', 35000, 25, -2.0, 600, -87.0, 41.0);

-- The other navigation tables (stand-ins).
create table marker (marker_id integer primary key, file_id integer not null, ident varchar(5),
                     region varchar(2), type varchar(15), heading double, lonx double,
                     laty double);
create index idx_marker_file_id on marker(file_id);
create table ils (ils_id integer primary key, ident varchar(5), name varchar(50),
                  region varchar(2), type varchar(1), frequency integer,
                  loc_runway_end_id integer, loc_airport_ident varchar(4),
                  loc_runway_name varchar(10), lonx double, laty double);
create index idx_ils_loc_runway_end_id on ils(loc_runway_end_id);
create index idx_ils_loc_airport_ident on ils(loc_airport_ident);
create index idx_ils_loc_runway_name on ils(loc_runway_name);
create index idx_ils_ident on ils(ident);
create index idx_ils_lonx on ils(lonx);
create index idx_ils_laty on ils(laty);
create table airway (airway_id integer primary key, airway_name varchar(5) not null,
                     airway_type varchar(15) not null, route_type varchar(5),
                     airway_fragment_no integer, sequence_no integer,
                     from_waypoint_id integer not null, to_waypoint_id integer not null,
                     direction varchar(1), left_lonx double, top_laty double,
                     right_lonx double, bottom_laty double, from_lonx double,
                     from_laty double, to_lonx double, to_laty double);
create index idx_airway_from_waypoint_id on airway(from_waypoint_id);
create index idx_airway_to_waypoint_id on airway(to_waypoint_id);
create index idx_airway_left_lonx on airway(left_lonx);
create index idx_airway_top_laty on airway(top_laty);
create index idx_airway_right_lonx on airway(right_lonx);
create index idx_airway_bottom_laty on airway(bottom_laty);
create index idx_airway_from_lonx on airway(from_lonx);
create index idx_airway_from_laty on airway(from_laty);
create index idx_airway_to_lonx on airway(to_lonx);
create index idx_airway_to_laty on airway(to_laty);
create index idx_airway_name on airway(airway_name);
create table nav_search (nav_search_id integer primary key, waypoint_id integer,
                         vor_id integer, ndb_id integer, file_id integer not null,
                         airport_id integer, airport_ident varchar(4), ident varchar(5),
                         name varchar(50) collate nocase, region varchar(2), type varchar(15),
                         nav_type varchar(15), frequency integer, lonx double, laty double);
create index idx_nav_search_ident on nav_search(ident);
create index idx_nav_search_name on nav_search(name);
create index idx_nav_search_region on nav_search(region);
create index idx_nav_search_type on nav_search(type);
create index idx_nav_search_nav_type on nav_search(nav_type);
create index idx_nav_search_frequency on nav_search(frequency);
create index idx_nav_search_airport_ident on nav_search(airport_ident);
create index idx_nav_search_lonx on nav_search(lonx);
create index idx_nav_search_laty on nav_search(laty);
create table magdecl (magdecl_id integer primary key, reference_time integer not null,
                      mag_var blob);
create table mora_grid (mora_grid_id integer primary key, file_id integer not null,
                        version integer not null, lonx_columns integer not null,
                        laty_rows integer not null, geometry blob not null);
create table airport_msa (airport_msa_id integer primary key, file_id integer not null,
                          airport_id integer, airport_ident varchar(5) not null,
                          nav_ident varchar(5) not null, region varchar(2), type varchar(15),
                          radius double, lonx double, laty double, geometry blob);
create index idx_airport_msa_airport_id on airport_msa(airport_id);
create index idx_airport_msa_airport_ident on airport_msa(airport_ident);
create index idx_airport_msa_nav_ident on airport_msa(nav_ident);
create index idx_airport_msa_lonx on airport_msa(lonx);
create index idx_airport_msa_laty on airport_msa(laty);
create table holding (holding_id integer primary key, file_id integer not null,
                      airport_id integer, airport_ident varchar(5), nav_ident varchar(5),
                      name varchar(50), region varchar(2), type varchar(15), course double,
                      turn_direction varchar(1), lonx double, laty double);
create index idx_holding_airport_id on holding(airport_id);
create index idx_holding_airport_ident on holding(airport_ident);
create index idx_holding_nav_ident on holding(nav_ident);
create index idx_holding_lonx on holding(lonx);
create index idx_holding_laty on holding(laty);

-- Airspaces (stand-in).
create table boundary (boundary_id integer primary key, file_id integer not null,
                       type varchar(15), name varchar(250), multiple_code varchar(5),
                       min_altitude integer, max_altitude integer, max_lonx double,
                       max_laty double, min_lonx double, min_laty double, geometry blob);
create index idx_boundary_file_id on boundary(file_id);
create index idx_boundary_type on boundary(type);
create index idx_boundary_name on boundary(name);
create index idx_boundary_max_lonx on boundary(max_lonx);
create index idx_boundary_max_laty on boundary(max_laty);
create index idx_boundary_min_lonx on boundary(min_lonx);
create index idx_boundary_min_laty on boundary(min_laty);

-- The route finder's network (stand-ins).
create table route_node_radio (node_id integer primary key, nav_id integer not null,
                               type integer not null, range integer, lonx double,
                               laty double);
create index idx_route_node_radio_nav_id on route_node_radio(nav_id);
create index idx_route_node_radio_lonx on route_node_radio(lonx);
create index idx_route_node_radio_laty on route_node_radio(laty);
create table route_edge_radio (edge_id integer primary key, from_node_id integer not null,
                               from_node_type integer, to_node_id integer not null,
                               to_node_type integer, distance integer);
create index idx_route_edge_radio_from_node_id on route_edge_radio(from_node_id);
create index idx_route_edge_radio_to_node_id on route_edge_radio(to_node_id);
create table route_node_airway (node_id integer primary key, nav_id integer not null,
                                type integer not null, lonx double, laty double);
create index idx_route_node_airway_nav_id on route_node_airway(nav_id);
create table route_edge_airway (edge_id integer primary key, airway_id integer not null,
                                from_node_id integer not null, from_node_type integer,
                                to_node_id integer not null, to_node_type integer,
                                type integer, minimum_altitude integer,
                                airway_name varchar(5) not null);
create index idx_route_edge_airway_id on route_edge_airway(airway_id);
create index idx_route_edge_airway_from_node_id on route_edge_airway(from_node_id);
create index idx_route_edge_airway_to_node_id on route_edge_airway(to_node_id);

-- The views Little Navmap keeps for looking into a database by hand.
create view v_airport_scenery as
  select a.airport_id, a.ident, a.name, f.filename, s.title as scenery_title
  from airport a join bgl_file f on a.file_id = f.bgl_file_id
  join scenery_area s on s.scenery_area_id = f.scenery_area_id;
create view v_airport_runway as
  select a.airport_id, a.ident, r.runway_id, e.name as runway_name, i.ident as ils_ident
  from airport a join runway r on a.airport_id = r.airport_id
  join runway_end e on e.runway_end_id in (r.primary_end_id, r.secondary_end_id)
  left join ils i on i.loc_runway_end_id = e.runway_end_id;
create view v_airport_com as
  select a.ident, a.name, c.name as com_name, c.type as com_type, c.frequency
  from airport a join com c on a.airport_id = c.airport_id;
create view v_airport_approach as
  select a.airport_id, a.ident, p.approach_id, p.type as approach_type,
         t.fix_type as transition_type
  from airport a join approach p on p.airport_id = a.airport_id
  left join transition t on t.approach_id = p.approach_id;
