#!/usr/bin/env python3
"""Prints the figures of KOLVObjectInfoListener_bench as tables: per cell of the matrix the
typed Fire, the direct store update and the hand-written map in nanoseconds, and Fire / map;
then the benchmark's own pair, TypedFire / HandWrittenMap in each order of arrival; then, per
run, the worst Fire / map of the ASCII cells of at most 40 bytes and of all cells.

  KOLVObjectInfoListener_bench --benchmark_format=json > run.json
  bench/matrix_ratios.py run.json [other-run.json ...]

With several runs (before and after a change, say) each cell is one line with a column group
per run. With repetitions the median is used. A cell missing from a run is shown as such
rather than left out, so that every cell of the first run is reported."""
import collections
import json
import sys


def medians(path):
    """Benchmark name to CPU time, the median where the run has repetitions."""
    times = collections.OrderedDict()
    for bench in json.load(open(path))["benchmarks"]:
        if bench.get("error_occurred"):
            continue
        repeated = bench.get("repetitions", 1) > 1
        if repeated and bench.get("aggregate_name") != "median":
            continue
        if not repeated and bench.get("run_type") == "aggregate":
            continue
        times[bench.get("run_name", bench["name"])] = bench["cpu_time"]
    return times


def split(times, prefix, rows):
    """The benchmarks named prefix/<cell>/<row>, as cell to {row: time}."""
    table = collections.OrderedDict()
    for name, time in times.items():
        parts = name.split("/")
        if parts[0] == prefix and parts[-1] in rows:
            table.setdefault("/".join(parts[1:-1]), {})[parts[-1]] = time
    return table


def ratio(times, numerator, denominator):
    if numerator in times and denominator in times:
        return times[numerator] / times[denominator]
    return None


def print_matrix(runs):
    tables = [split(run, "Matrix", ("Fire", "Store", "Map")) for run in runs]
    print("%-32s" % "cell" + "".join(" | %7s %7s %7s %5s" % ("Fire", "Store", "Map", "F/M")
                                      for _ in runs))
    for cell in tables[0]:
        line = "%-32s" % cell
        for table in tables:
            times = table.get(cell, {})
            if len(times) < 3:
                line += " | %31s" % "missing"
                continue
            line += " | %7.1f %7.1f %7.1f %5.2f" % (times["Fire"], times["Store"], times["Map"],
                                                    times["Fire"] / times["Map"])
        print(line)
    return tables


def worst(table, chosen):
    ratios = [(times["Fire"] / times["Map"], cell) for cell, times in table.items()
              if len(times) == 3 and chosen(cell)]
    return max(ratios) if ratios else (float("nan"), "none")


def short_ascii(cell):
    script, size = cell.split("/")[:2]
    return script == "ascii" and int(size) <= 40


def main(paths):
    runs = [medians(path) for path in paths]
    tables = print_matrix(runs)
    print()
    for order in ("random", "runs"):
        print("TypedFire / HandWrittenMap, %-6s:" % order + "".join(
            " %5.2f" % r if r is not None else " missing"
            for r in (ratio(run, "TypedFire/" + order, "HandWrittenMap/" + order)
                      for run in runs)))
    for label, chosen in (("ASCII of at most 40 bytes", short_ascii),
                          ("every cell", lambda cell: True)):
        print("worst F/M, %-25s:" % label + "".join(
            " %5.2f %s" % worst(table, chosen) for table in tables))


if __name__ == "__main__":
    main(sys.argv[1:])
