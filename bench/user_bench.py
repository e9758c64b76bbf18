#!/usr/bin/env python3
"""User-sized work, whole commands from start to exit, for comparing builds of skarvel-convert.

usage: user_bench.py [--rounds N] [--works NAME,...] NAME=EXECUTABLE [NAME=EXECUTABLE ...]

The work, in a new folder under TMPDIR (plans made by make_plans.py and make_xml_plan.py):
  batch-kv   1,000 key=value plans of 20 to 300 waypoints into an empty folder
  batch-xml  1,000 XML plans of 20 to 300 waypoints into an empty folder
  one-kv     one key=value plan of 150 waypoints into an empty folder
  one-xml    one XML plan of 150 waypoints into an empty folder
Every round runs every work with every executable, in a new random order each round, so that a
change in the machine's load falls on all of them alike (interleaved A/B). Each run is measured
from start to exit as the CPU time the command used (user and system, from wait4), which a
shared machine's load disturbs far less than wall-clock time, and as wall-clock time; the output
folder is emptied before a run, untimed. Printed: the median and quartiles of the CPU time, the
median wall-clock time, and each executable's medians against the first one's.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def make_work(folder):
    run = lambda *args: subprocess.run([sys.executable, *args], check=True)
    run(os.path.join(HERE, "make_plans.py"), os.path.join(folder, "kv"), "1000", "20-300")
    run(os.path.join(HERE, "make_xml_plan.py"), os.path.join(folder, "xml"), "1000", "20-300")
    run(os.path.join(HERE, "make_plans.py"), os.path.join(folder, "one-kv"), "1", "150")
    run(os.path.join(HERE, "make_xml_plan.py"), os.path.join(folder, "one-xml"), "1", "150")
    plans = lambda name: sorted(os.path.join(folder, name, f)
                                for f in os.listdir(os.path.join(folder, name)))
    # The single plans run many more times: each run is short, its spread large.
    return [("batch-kv", plans("kv"), 1), ("batch-xml", plans("xml"), 1),
            ("one-kv", plans("one-kv"), 20), ("one-xml", plans("one-xml"), 20)]


def timed(command, out, repeat):
    """(CPU seconds, wall-clock seconds) of each of repeat runs."""
    times = []
    for _ in range(repeat):
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"{command[0]} failed with status {child.returncode}")
        times.append((usage.ru_utime + usage.ru_stime, wall))
    return times


def main():
    args = sys.argv[1:]
    rounds, only = 15, None
    while args[:1] in (["--rounds"], ["--works"]):
        if args[0] == "--rounds":
            rounds = int(args[1])
        else:
            only = args[1].split(",")
        args = args[2:]
    builds = [tuple(a.split("=", 1)) for a in args]
    if not builds or any(len(b) != 2 for b in builds):
        sys.exit(__doc__)
    folder = tempfile.mkdtemp(prefix="skarvel-user-bench.")
    try:
        works = [w for w in make_work(folder) if only is None or w[0] in only]
        out = os.path.join(folder, "out")
        times = {(w, b): [] for w, _, _ in works for b, _ in builds}
        rng = random.Random(1)
        with open("/proc/loadavg") as f:
            print(f"{os.cpu_count()} CPUs; load before: {' '.join(f.read().split()[:3])}")
        for _ in range(rounds):
            order = [(w, b) for w in works for b in builds]
            rng.shuffle(order)
            for (name, plans, repeat), (build, exe) in order:
                times[name, build] += timed([exe, "-o", out, "-f", *plans], out, repeat)
        with open("/proc/loadavg") as f:
            print(f"load after: {' '.join(f.read().split()[:3])}; {rounds} rounds")
        print(f"{'work':10s} {'build':13s} {'CPU ms':>8s} {'q1':>8s} {'q3':>8s} {'CPU vs':>7s}"
              f" {'wall ms':>8s} {'wall vs':>7s} {'runs':>5s}   (vs {builds[0][0]})")
        for name, _, _ in works:
            cpu = lambda build: [c for c, _ in times[name, build]]
            wall = lambda build: [w for _, w in times[name, build]]
            base_cpu = statistics.median(cpu(builds[0][0]))
            base_wall = statistics.median(wall(builds[0][0]))
            for build, _ in builds:
                q = statistics.quantiles(cpu(build), n=4)
                c, w = statistics.median(cpu(build)), statistics.median(wall(build))
                print(f"{name:10s} {build:13s} {c * 1000:8.2f} {q[0] * 1000:8.2f} {q[2] * 1000:8.2f}"
                      f" {c / base_cpu:6.3f}x {w * 1000:8.2f} {w / base_wall:6.3f}x"
                      f" {len(times[name, build]):5d}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
