#!/usr/bin/env python3
"""Writes COUNT flight plans of realistic size into FOLDER, as PLAN00000.pln and on.

usage: make_plans.py [--odd-minutes] FOLDER COUNT [WAYPOINTS | MIN-MAX]
Each plan has 8 to 40 waypoints (about 1 to 3 KB), exactly WAYPOINTS when given, or MIN to MAX.
Minutes stay below 59.97, as in plans that programs write; with --odd-minutes they run up
to 60.00 as the random positions give them (about one plan in 40 then has minutes of 59.97
or more, which reach the next degree in a route file).
The lines look like this one:
waypoint.2=SBG, V, N47* 58.40', E12* 53.42', +000000.00, UL856
"""
import os
import random
import sys

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


ODD_MINUTES = False


def angle(positive, negative, value):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    if not ODD_MINUTES and minutes >= 59.965:
        minutes = 59.96
    return f"{hemisphere}{degrees}* {minutes:.2f}'"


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
    global ODD_MINUTES
    args = sys.argv[1:]
    if args and args[0] == "--odd-minutes":
        ODD_MINUTES = True
        args = args[1:]
    folder, count = args[0], int(args[1])
    low, high = 8, 40
    if len(args) > 2:
        low, _, high = args[2].partition("-")
        low = int(low)
        high = int(high) if high else low
    rng = random.Random(20260101)
    os.makedirs(folder, exist_ok=True)
    for n in range(count):
        with open(os.path.join(folder, "PLAN%05d.pln" % n), "w", newline="") as f:
            f.write(plan_text(rng, low if low == high else rng.randint(low, high)))


if __name__ == "__main__":
    main()
