#!/usr/bin/env python3
"""Navigation data of full size and MSFS 2024 plans that need it, for bench/navdata_bench.sh.

usage: make_navdata.py FOLDER [PLANS] [APT_MB]

Writes into FOLDER:
  xplane/earth_fix.dat  250,000 intersections (X-Plane 1200 format, with names)
  xplane/earth_nav.dat  25,000 VORs and NDBs
  xplane/apt.dat        about APT_MB (300) MB: 38,000 airports with their datum, runways and the
                        taxiway and pavement lines that make X-Plane's file that large
  little_navmap.sqlite  the same points in Little Navmap's tables (schema 14), indexed by ident
  plans/NNN.pln         PLANS (100) MSFS 2024 plans of 20 points each, without any position
  given/NNN.pln         the same routes as FSX plans carrying the positions: the plans' own
                        conversion, without navigation data
  xplane/earth_awy.dat  about 150,000 airway segments (X-Plane 1100 format): chains of 10 to 60
                        segments walked from point to nearby point, as in little_navmap.sqlite's
                        airway table
  companyroutes.xml     1,000 route strings (ProSim's company routes) of 20 to 150 points each
                        once expanded through those airways
Idents repeat as in real data (three-letter navaids above all), so the nearest-point rule works.
Deterministic: the same files every time.
"""
import collections
import math
import os
import random
import sqlite3
import string
import sys

FIXES, NAVAIDS, AIRPORTS, POINTS = 250_000, 25_000, 38_000, 20
SEGMENTS, ROUTES = 150_000, 1_000
rng = random.Random(19)
REGIONS = [a + b for a in "KEFLPSUYZ" for b in "123456789ABCDGHKLMNPRST"][:160]
LOW, HIGH = ("V", "A", "B", "G", "R", "W"), ("J", "Q", "UL", "UM", "UN", "UZ", "UT", "L", "M", "Y")
CELL = 1.2  # degrees: a segment is 0.4 to 1.2 degrees long, so it ends in a neighbouring cell


def ident(length):
    return "".join(rng.choice(string.ascii_uppercase) for _ in range(length))


def position():
    return rng.uniform(-60, 70), rng.uniform(-180, 180)


def cell(lat, lon):
    return math.floor(lat / CELL), math.floor(lon / CELL)


def around(grid, lat, lon, reach=1):
    y, x = cell(lat, lon)
    return [v for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)
            for v in grid.get((y + dy, x + dx), ())]


class Airways:
    """Airways walked from point to nearby point, and route strings along them.

    Every point of one airway name has an ident of its own, so that a route string's points are
    found on it without doubt; names repeat far apart (fragments), airways cross at shared points,
    some run together for a few segments (rows named "J13-J14"), some are one-way.
    """

    def __init__(self, fixes, navaids, airports):
        self.rng = random.Random(26)  # apart from the other files', which stay as they were
        # A segment names its ends by ident, region and type: only points that this names once.
        count = collections.Counter(i for i, _, _, _ in fixes)
        self.points = [(i, r, 11, lat, lon, 100 + n) for n, (i, r, lat, lon) in enumerate(fixes)
                       if count[i] == 1]
        count = collections.Counter((i, r, vor) for i, r, vor, _, _ in navaids)
        self.points += [(i, r, 3 if vor else 2, lat, lon, None) for i, r, vor, lat, lon in navaids
                        if count[(i, r, vor)] == 1]
        self.grid = collections.defaultdict(list)
        for n, p in enumerate(self.points):
            self.grid[cell(p[3], p[4])].append(n)
        self.airports = collections.defaultdict(list)
        for a in airports:
            self.airports[cell(a[3], a[4])].append(a)
        self.rows = []    # [from, to, direction, level, names]
        self.chains = []  # (name, points, one-way flag and rows of each segment)
        self.named = {}   # name: its points
        self.idents = collections.defaultdict(set)  # name: its points' idents
        self.first = {}   # name: its first chain's start
        self.on = collections.defaultdict(list)  # point: (chain, index) of each chain through it

    def walk(self, path, heading, steps, taken):
        """Extends path by up to steps points ahead of heading, of idents not taken."""
        while len(path) <= steps:
            lat, lon = self.points[path[-1]][3:5]
            scale = math.cos(math.radians(lat))
            near, crossing = [], []
            for q in around(self.grid, lat, lon):
                p = self.points[q]
                north, east = p[3] - lat, (p[4] - lon) * scale
                if p[0] in taken or not 0.4 <= math.hypot(north, east) <= 1.2:
                    continue
                turn = (math.degrees(math.atan2(east, north)) - heading + 180) % 360 - 180
                if abs(turn) < 45:
                    near.append((q, turn))
                    if q in self.on:
                        crossing.append((q, turn))
            if not near:
                break
            q, turn = self.rng.choice(crossing if crossing and self.rng.random() < 0.5 else near)
            heading += turn / 2 + self.rng.uniform(-5, 5)
            path.append(q)
            taken.add(self.points[q][0])
        return path

    def make_chains(self):
        rng = self.rng
        while len(self.rows) < SEGMENTS:
            high = rng.random() < 0.6
            name = rng.choice(HIGH if high else LOW) + str(rng.randint(1, 999))
            shared, heading = [], rng.uniform(0, 360)
            if self.chains and rng.random() < 0.4:  # from a point of another airway
                other = rng.choice(self.chains)
                at = rng.randrange(len(other[1]))
                path = [other[1][at]]
                if rng.random() < 0.1 and at + 5 < len(other[1]):  # along it for a while
                    shared = other[2][at:at + rng.randint(2, 4)]
                    path = other[1][at:at + len(shared) + 1]
                    a, b = self.points[path[-2]], self.points[path[-1]]
                    heading = math.degrees(math.atan2((b[4] - a[4]) * math.cos(math.radians(a[3])),
                                                      b[3] - a[3]))
            else:
                path = [rng.randrange(len(self.points))]
            start = self.points[path[0]]
            if not shared and self.first and rng.random() < 0.3:  # a name used far away
                name = rng.choice(sorted(self.first))
                lat, lon = self.first[name]
                if math.hypot(lat - start[3], lon - start[4]) < 40:
                    continue
            elif name in self.named:
                continue
            taken = set(self.idents[name])
            if any(self.points[q][0] in taken for q in path):
                continue
            taken.update(self.points[q][0] for q in path)
            path = self.walk(path, heading, rng.randint(10, 60), taken)
            if len(path) < 11:
                continue
            for _, rows in shared:
                rows[0][4].append(name)  # the rows of a segment share their names
            segments = list(shared)
            one_way = rng.random() < 0.12
            for a, b in zip(path[len(shared):], path[len(shared) + 1:]):
                names = [name]
                # One-way: only from the first point to the second (F) or the second to the first.
                if not one_way:
                    rows = [[a, b, "N", 2 if high else 1, names]]
                elif rng.random() < 0.5:
                    rows = [[a, b, "F", 2 if high else 1, names]]
                else:
                    rows = [[b, a, "B", 2 if high else 1, names]]
                if rng.random() < 0.08:  # listed at both levels
                    rows.append(rows[0][:3] + [3 - rows[0][3], names])
                self.rows += rows
                segments.append((one_way, rows))
            c = len(self.chains)
            self.chains.append((name, path, segments))
            for k, q in enumerate(path):
                self.on[q].append((c, k))
            self.named.setdefault(name, set()).update(path)
            self.idents[name].update(self.points[q][0] for q in path)
            self.first.setdefault(name, (start[3], start[4]))

    def legs(self, c, i):
        """(direction, most steps) of each way of at least 2 steps from point i of chain c."""
        segments = self.chains[c][2]
        back = 0
        while back < i and not segments[i - back - 1][0]:
            back += 1
        return [(d, n) for d, n in ((1, len(segments) - i), (-1, back)) if n >= 2]

    def meets_first(self, c, i, j, name):
        """Whether chain c followed from point i meets airway name at point j before any other."""
        path, k = self.chains[c][1], abs(j - i)
        return all(path[x] not in self.named[name]
                   for x in range(max(0, i - k), min(len(path), i + k + 1)) if x not in (i, j))

    def airport(self, p, other=None):
        scale = math.cos(math.radians(p[3]))
        near = [a for a in around(self.airports, p[3], p[4], 2) if a is not other]
        return min(near, key=lambda a: (a[3] - p[3]) ** 2 + ((a[4] - p[4]) * scale) ** 2,
                   default=None)

    def route(self):
        """A route string of 20 to 150 points once expanded, the airports included."""
        rng = self.rng
        while True:
            target = rng.randint(20, 150)
            c = rng.randrange(len(self.chains))
            i = rng.randrange(len(self.chains[c][1]))
            p = self.points[self.chains[c][1][i]]
            departure = self.airport(p)
            if not self.legs(c, i) or not departure:
                continue
            tokens = [departure[0]]
            if rng.random() < 0.3:
                tokens[0] += "/%02d%s" % (rng.randint(1, 36), rng.choice(("", "L", "C", "R")))
            if rng.random() < 0.3:
                tokens.append("N%04dF%03d" % (rng.randint(380, 490), rng.randint(28, 41) * 10))
            if rng.random() < 0.3:
                tokens.append("%s%d%s" % (p[0], rng.randint(1, 9),
                                          rng.choice(string.ascii_uppercase)))  # its SID
            tokens.append(p[0])
            count = 2
            while count + 3 <= target:  # room for a leg of 2 points and the destination
                name, path, _ = self.chains[c]
                d, most = rng.choice(self.legs(c, i))
                j = i + d * rng.randint(2, min(most, 25, target - count - 1))
                count += abs(j - i)
                tokens.append(name)
                p = self.points[path[j]]
                # Another airway from there, named or where the two meet; or one near it, direct.
                joins = [(e, x) for e, x in self.on[path[j]]
                         if self.chains[e][0] != name and self.legs(e, x)]
                if joins and count + 3 <= target and rng.random() < 0.6:
                    e, x = rng.choice(joins)
                    if rng.random() < 0.5 or not self.meets_first(c, i, j, self.chains[e][0]):
                        tokens.append(p[0])
                    c, i = e, x
                    continue
                tokens.append(p[0])
                if rng.random() < 0.05:
                    tokens[-1] += "/N0450F360"
                joins = [(e, x) for q in around(self.grid, p[3], p[4]) if q != path[j]
                         for e, x in self.on.get(q, ())
                         if self.chains[e][0] != name and self.legs(e, x)]
                if not joins or count + 4 > target:
                    break
                c, i = rng.choice(joins)
                p = self.points[self.chains[c][1][i]]
                tokens += ["DCT"] * (rng.random() < 0.5) + [p[0]]
                count += 1
            destination = self.airport(p, departure)
            if count + 1 < 20 or not destination:
                continue
            if rng.random() < 0.3:
                tokens.append("%s%d%s" % (p[0][:4], rng.randint(1, 9),
                                          rng.choice(string.ascii_uppercase)))  # a STAR
            tokens.append(destination[0])
            if rng.random() < 0.3:
                tokens[-1] += "/%02d%s" % (rng.randint(1, 36), rng.choice(("", "L", "C", "R")))
            return departure[0] + destination[0], " ".join(tokens), count + 1

    def write(self, folder):
        with open(os.path.join(folder, "xplane", "earth_awy.dat"), "w") as f:
            f.write("I\n1100 Version - data cycle 2410, build 20241003, metadata AwyXP1100.\n\n")
            rows = []
            for a, b, direction, level, names in self.rows:
                a, b = self.points[a], self.points[b]
                rows.append("%s %s %d %s %s %d %s %d %d %d %s\n"
                            % (a[0], a[1], a[2], b[0], b[1], b[2], direction, level,
                               180 if level == 2 else 50, 460 if level == 2 else 180,
                               "-".join(names)))
            f.writelines(sorted(rows))  # by the first point's ident, as X-Plane's file is
            f.write("99\n")
        names, points = collections.Counter(), []
        with open(os.path.join(folder, "companyroutes.xml"), "w") as f:
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<companyroutes>\n")
            for _ in range(ROUTES):
                name, text, count = self.route()
                names[name] += 1
                if names[name] > 1:
                    name += str(names[name])
                f.write("  <route name=\"%s\">%s</route>\n" % (name, text))
                points.append(count)
            f.write("</companyroutes>\n")
        return points

    def database(self, db, insert):
        """The airways in Little Navmap's table, their VORs and NDBs as artificial waypoints."""
        ids = {}
        for n, q in enumerate(sorted(q for q in self.on if self.points[q][5] is None)):
            ids[q] = 100 + FIXES + n
        insert("waypoint", ({"waypoint_id": ids[q], "ident": p[0], "name": p[0], "region": p[1],
                             "artificial": 1, "type": "V" if p[2] == 3 else "N", "lonx": p[4],
                             "laty": p[3]}
                            for q, p in ((q, self.points[q]) for q in sorted(ids))))
        fragments, rows = collections.Counter(), []
        for name, path, segments in self.chains:
            fragments[name] += 1
            for k, (a, b) in enumerate(zip(path, path[1:])):
                a, b = self.points[a], self.points[b]
                rows.append((len(rows) + 1, name, "V" if name.startswith(LOW) else "J",
                             fragments[name], k + 1, a[5] or ids[path[k]],
                             b[5] or ids[path[k + 1]], "F" if segments[k][0] else "N",
                             min(a[4], b[4]), max(a[3], b[3]), max(a[4], b[4]), min(a[3], b[3]),
                             a[4], a[3], b[4], b[3]))
        db.executemany("insert into airway (airway_id, airway_name, airway_type, "
                       "airway_fragment_no, sequence_no, from_waypoint_id, to_waypoint_id, "
                       "direction, left_lonx, top_laty, right_lonx, bottom_laty, from_lonx, "
                       "from_laty, to_lonx, to_laty) values (%s)" % ", ".join("?" * 16), rows)


def main():
    folder = sys.argv[1]
    plans = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    apt_mb = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    for sub in ("xplane", "plans", "given"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)

    fixes = [(ident(5), rng.choice(REGIONS)) + position() for _ in range(FIXES)]
    navaids = [(ident(3), rng.choice(REGIONS), rng.random() < 0.7) + position()
               for _ in range(NAVAIDS)]
    airports = []
    seen = set()
    while len(airports) < AIRPORTS:
        name = ident(4)
        if name not in seen:
            seen.add(name)
            airports.append((name, rng.choice(REGIONS), rng.randint(-50, 9000)) + position())

    airways = Airways(fixes, navaids, airports)
    airways.make_chains()
    points = sorted(airways.write(folder))
    print("%d airway segments of %d chains, %d names; %d routes of %d to %d points (median %d)"
          % (len(airways.rows), len(airways.chains), len(airways.named), len(points), points[0],
             points[-1], points[len(points) // 2]))

    xp = os.path.join(folder, "xplane")
    with open(os.path.join(xp, "earth_fix.dat"), "w") as f:
        f.write("I\n1200 Version - data cycle 2410, build 20241003, metadata FixXP1200.\n\n")
        f.writelines("%13.9f %14.9f %s ENRT %s 4530263 %s FIX\n" % (lat, lon, i, r, i)
                     for i, r, lat, lon in fixes)
        f.write("99\n")
    with open(os.path.join(xp, "earth_nav.dat"), "w") as f:
        f.write("I\n1200 Version - data cycle 2410, build 20241003, metadata NavXP1200.\n\n")
        for i, r, vor, lat, lon in navaids:
            if vor:
                f.write("3 %13.9f %14.9f 500 11230 130 1.000 %s ENRT %s %s VOR/DME\n"
                        % (lat, lon, i, r, i))
            else:
                f.write("2 %13.9f %14.9f 0 353 25 0.000 %s ENRT %s %s NDB\n" % (lat, lon, i, r, i))
        f.write("99\n")

    # Each airport's lines beyond its header, datum and runways fill the file to its size.
    per_airport = apt_mb * 1_000_000 // AIRPORTS
    with open(os.path.join(xp, "apt.dat"), "w") as f:
        f.write("I\n1200 Generated by WorldEditor 2.5.0\n\n")
        for name, region, elevation, lat, lon in airports:
            lines = ["1 %d 0 0 %s %s Field" % (elevation, name, name),
                     "1302 city Somewhere", "1302 country Nowhere",
                     "1302 datum_lat %.9f" % lat, "1302 datum_lon %.9f" % lon,
                     "1302 icao_code %s" % name, "1302 region_code %s" % region,
                     "100 45.00 1 0 0.25 1 3 1 09 %.8f %.8f 0 0 3 0 0 0 27 %.8f %.8f 0 0 3 0 0 0"
                     % (lat, lon - 0.02, lat, lon + 0.02),
                     "110 1 0.25 90.00 Taxiway"]
            size = sum(len(line) + 1 for line in lines)
            k = 0
            while size < per_airport:
                kind = ("111", "112", "1201", "120")[k % 4]
                if kind == "1201":
                    line = "1201 %.8f %.8f both %d" % (lat + k * 1e-5, lon, k)
                elif kind == "120":
                    line = "120 Taxiway line %d" % k
                else:
                    line = "%s %.8f %.8f %.8f %.8f" % (kind, lat + k * 1e-5, lon - k * 1e-5,
                                                       lat, lon)
                lines.append(line)
                size += len(line) + 1
                k += 1
            f.write("\n".join(lines) + "\n")
        f.write("99\n")

    db_path = os.path.join(folder, "little_navmap.sqlite")
    if os.path.exists(db_path):
        os.remove(db_path)
    db = sqlite3.connect(db_path)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "tests", "data", "navdata", "little_navmap.sql")) as f:
        db.executescript(f.read())
    # Each table's rows are copies of its first test row with the bench's idents and positions.
    def insert(table, rows):
        cursor = db.execute("select * from %s limit 1" % table)
        names = [d[0] for d in cursor.description]
        template = cursor.fetchone()
        db.executemany(
            "insert into %s values (%s)" % (table, ", ".join("?" * len(names))),
            (tuple(values.get(name, template[k]) for k, name in enumerate(names))
             for values in rows))

    insert("waypoint", ({"waypoint_id": 100 + n, "ident": i, "name": i, "region": r,
                         "type": "WN", "lonx": lon, "laty": lat}
                        for n, (i, r, lat, lon) in enumerate(fixes)))
    insert("vor", ({"vor_id": 100 + n, "ident": i, "name": i, "region": r, "airport_ident": None,
                    "lonx": lon, "laty": lat}
                   for n, (i, r, vor, lat, lon) in enumerate(navaids) if vor))
    insert("ndb", ({"ndb_id": 100 + n, "ident": i, "name": i, "region": r, "airport_ident": None,
                    "lonx": lon, "laty": lat}
                   for n, (i, r, vor, lat, lon) in enumerate(navaids) if not vor))
    insert("airport", ({"airport_id": 100 + n, "ident": a, "icao": a, "region": r,
                        "altitude": e, "lonx": lon, "laty": lat}
                       for n, (a, r, e, lat, lon) in enumerate(airports)))
    airways.database(db, insert)
    db.commit()
    db.close()

    for p in range(plans):
        dep, dest = rng.sample(airports, 2)
        points = []
        for _ in range(POINTS):
            if rng.random() < 0.8:
                i, r, lat, lon = rng.choice(fixes)
                points.append(("Intersection", i, r, lat, lon))
            else:
                i, r, vor, lat, lon = rng.choice(navaids)
                points.append(("VOR" if vor else "NDB", i, r, lat, lon))
        wps = "".join(
            "<ATCWaypoint><ATCWaypointType>%s</ATCWaypointType><ICAO><ICAORegion>%s</ICAORegion>"
            "<ICAOIdent>%s</ICAOIdent></ICAO></ATCWaypoint>\n" % (t, r, i)
            for t, i, r, _, _ in points)
        with open(os.path.join(folder, "plans", "%03d.pln" % p), "w") as f:
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document>"
                    "<FlightPlan.FlightPlan>\n<DepartureID>%s</DepartureID><DestinationID>%s"
                    "</DestinationID>\n<AppVersion><AppVersionMajor>12</AppVersionMajor>"
                    "</AppVersion>\n%s</FlightPlan.FlightPlan></SimBase.Document>\n"
                    % (dep[0], dest[0], wps))
        given = "".join(
            "<ATCWaypoint id=\"%s\"><ATCWaypointType>%s</ATCWaypointType><WorldPosition>"
            "%.9f,%.9f,+0</WorldPosition></ATCWaypoint>\n" % (i, t, lat, lon)
            for t, i, r, lat, lon in points)
        with open(os.path.join(folder, "given", "%03d.pln" % p), "w") as f:
            f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document>"
                    "<FlightPlan.FlightPlan>\n<DepartureID>%s</DepartureID><DepartureLLA>"
                    "%.9f,%.9f,%+d</DepartureLLA><DestinationID>%s</DestinationID>"
                    "<DestinationLLA>%.9f,%.9f,%+d</DestinationLLA>\n%s"
                    "</FlightPlan.FlightPlan></SimBase.Document>\n"
                    % (dep[0], dep[3], dep[4], dep[2], dest[0], dest[3], dest[4], dest[2], given))


if __name__ == "__main__":
    main()
