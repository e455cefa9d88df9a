#!/usr/bin/env python3
"""Prints the matrix of KOLVObjectInfoListener_bench as a table: per cell the typed Fire, the
direct store update and the hand-written map in nanoseconds, and Fire / map.

  KOLVObjectInfoListener_bench --benchmark_format=json > run.json
  bench/matrix_ratios.py run.json [other-run.json ...]

With several runs (before and after a change, say) each cell is one line with a column group
per run. With repetitions the median is used."""
import collections
import json
import sys


def cells(path):
    table = collections.OrderedDict()
    for bench in json.load(open(path))["benchmarks"]:
        if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
            continue
        parts = bench["name"].split("/")
        if parts[0] != "Matrix" or (bench.get("repetitions", 1) > 1 and
                                    bench.get("run_type") != "aggregate"):
            continue
        row = parts[5].split("_")[0]
        table.setdefault("/".join(parts[1:5]), {})[row] = bench["cpu_time"]
    return table


def main(paths):
    runs = [cells(path) for path in paths]
    print("%-24s" % "cell" + "".join(" | %7s %7s %7s %5s" % ("Fire", "Store", "Map", "F/M")
                                      for _ in runs))
    for cell in runs[0]:
        line = "%-24s" % cell
        for run in runs:
            times = run[cell]
            line += " | %7.1f %7.1f %7.1f %5.2f" % (times["Fire"], times["Store"], times["Map"],
                                                    times["Fire"] / times["Map"])
        print(line)


if __name__ == "__main__":
    main(sys.argv[1:])
