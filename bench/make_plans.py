#!/usr/bin/env python3
"""Writes COUNT flight plans of realistic size into FOLDER, as PLAN00000.pln and on.

usage: make_plans.py FOLDER COUNT [WAYPOINTS]
Each plan has 8 to 40 waypoints (about 1 to 3 KB), or exactly WAYPOINTS when given.
The lines look like this one:
waypoint.2=SBG, V, N47* 58.40', E12* 53.42', +000000.00, UL856
"""
import os
import random
import sys

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def angle(positive, negative, value):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    degrees = int(value)
    return f"{hemisphere}{degrees}* {(value - degrees) * 60:.2f}'"


def position(lat, lon, alt):
    return f"{angle('N', 'S', lat)}, {angle('E', 'W', lon)}, {alt:+010.2f}"


def plan_text(rng, waypoints):
    lat, lon = rng.uniform(35, 60), rng.uniform(-10, 30)
    points = []
    for i in range(waypoints):
        if i == 0:
            points.append(("ED" + "".join(rng.choice(LETTERS) for _ in range(2)), "A", 1486.0, ""))
        elif i == waypoints - 1:
            points.append(("LO" + "".join(rng.choice(LETTERS) for _ in range(2)), "A", 600.0, ""))
        else:
            ident = "".join(rng.choice(LETTERS) for _ in range(rng.choice([3, 5])))
            airway = rng.choice(["", "UL856", "UN871", "UM984", "Y101"])
            points.append((ident, rng.choice("VNI"), 0.0, airway))
        points[-1] += (lat, lon)
        lat += rng.uniform(-0.4, 0.4)
        lon += rng.uniform(-0.2, 0.6)
    (dep, _, dep_alt, _, dep_lat, dep_lon) = points[0]
    (dest, _, dest_alt, _, dest_lat, dest_lon) = points[-1]
    version = rng.choice(["8.0.0", "9.1.30612", "10.0.61472"])
    # Version 9 plans put three more fields in front of every waypoint value.
    extra = "1, 0, 0, " if version.startswith("9") else ""
    lines = [
        "[flightplan]",
        "AppVersion=" + version,
        f"title={dep} to {dest}",
        f"description={dep}, {dest}",
        "type=IFR",
        "routetype=3",
        "cruising_altitude=%d" % rng.randrange(10000, 41000, 1000),
        f"departure_id={dep}, {position(dep_lat, dep_lon, dep_alt)}",
        "departure_position=26R",
        f"destination_id={dest}, {position(dest_lat, dest_lon, dest_alt)}",
        "departure_name=DEPARTURE",
        "destination_name=DESTINATION",
    ]
    for i, (ident, kind, alt, airway, lat, lon) in enumerate(points):
        lines.append(f"waypoint.{i}={extra}{ident}, {kind}, {position(lat, lon, alt)},"
                     + (f" {airway}" if airway else ""))
    return "\r\n".join(lines) + "\r\n"


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    fixed = int(sys.argv[3]) if len(sys.argv) > 3 else None
    rng = random.Random(20260101)
    os.makedirs(folder, exist_ok=True)
    for n in range(count):
        with open(os.path.join(folder, "PLAN%05d.pln" % n), "w", newline="") as f:
            f.write(plan_text(rng, fixed or rng.randint(8, 40)))


if __name__ == "__main__":
    main()
