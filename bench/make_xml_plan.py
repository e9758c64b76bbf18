#!/usr/bin/env python3
"""Writes an MSFS 2020 XML plan of N waypoints to standard output (the benchmark's shape).

usage: make_xml_plan.py N
       make_xml_plan.py FOLDER COUNT MIN-MAX   (COUNT plans of MIN to MAX waypoints, PLAN00000.pln on)
"""
import os
import random
import sys


def plan_bytes(n):
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\r\n'
             '<SimBase.Document Type="AceXML" version="1,0">\r\n'
             '    <Descr>AceXML Document</Descr>\r\n'
             '    <FlightPlan.FlightPlan>\r\n'
             '        <Title>EDDM to LOWW</Title>\r\n'
             '        <FPType>IFR</FPType>\r\n'
             '        <CruisingAlt>29000.000</CruisingAlt>\r\n'
             '        <DepartureID>EDDM</DepartureID>\r\n'
             '        <DepartureLLA>N48° 21\' 13.80",E11° 47\' 10.20",+001486.00</DepartureLLA>\r\n'
             '        <DestinationID>LOWW</DestinationID>\r\n'
             '        <DestinationLLA>N48° 6\' 37.20",E16° 34\' 12.00",+000600.00</DestinationLLA>\r\n'
             '        <AppVersion>\r\n'
             '            <AppVersionMajor>11</AppVersionMajor>\r\n'
             '            <AppVersionBuild>282174</AppVersionBuild>\r\n'
             '        </AppVersion>\r\n']
    for i in range(n):
        m = i % 60
        ident = f'WP{i % 10000}'
        parts.append(
            f'        <ATCWaypoint id="{ident}">\r\n'
            '            <ATCWaypointType>Intersection</ATCWaypointType>\r\n'
            f'            <WorldPosition>N4{i % 10}° {m}\' {i % 60}.37",E1{i % 10}° {59 - m}\' 4.81",'
            '+029000.00</WorldPosition>\r\n'
            + ('            <ATCAirway>UL856</ATCAirway>\r\n' if i % 3 else '') +
            '            <ICAO>\r\n'
            '                <ICAORegion>ED</ICAORegion>\r\n'
            f'                <ICAOIdent>{ident}</ICAOIdent>\r\n'
            '            </ICAO>\r\n'
            '        </ATCWaypoint>\r\n')
    parts.append('    </FlightPlan.FlightPlan>\r\n</SimBase.Document>\r\n')
    return b'\xef\xbb\xbf' + ''.join(parts).encode('utf-8')


if len(sys.argv) == 2:
    sys.stdout.buffer.write(plan_bytes(int(sys.argv[1])))
else:
    folder, count = sys.argv[1], int(sys.argv[2])
    low, _, high = sys.argv[3].partition("-")
    rng = random.Random(20260101)
    os.makedirs(folder, exist_ok=True)
    for k in range(count):
        with open(os.path.join(folder, "PLAN%05d.pln" % k), "wb") as f:
            f.write(plan_bytes(rng.randint(int(low), int(high or low))))
