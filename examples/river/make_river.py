#!/usr/bin/env python3
"""Makes the example reach of the Mühlbach: cross-sections every 100 m from
km 0+000 to km 2+900, terrain ("GOK") with channels of varied shape and
width, berms and dikes, and up to three water levels (MNW, MW, HQ100)
falling along the reach. Deterministic: the same files every run.

    examples/river/make_river.py examples/river/profile
"""
import math
import os
import random
import sys


def terrain(rng, k):
    """Points (station, height) of one cross-section and its channel bed."""
    width = rng.uniform(6.0, 14.0)         # bottom of the channel
    depth = rng.uniform(1.6, 2.8)
    left_slope, right_slope = rng.uniform(1.2, 2.5), rng.uniform(1.0, 2.8)
    berm = rng.random() < 0.4
    dike = rng.random() < 0.3
    bank = 112.0 - 0.001 * k * 100 + rng.uniform(-0.2, 0.2)
    bed = bank - depth
    half = width / 2
    points = []
    station = -half - depth * left_slope - rng.uniform(5.0, 8.0)
    end = half + depth * right_slope + rng.uniform(5.0, 8.0) + (4.0 if dike else 0.0)
    while station <= end:
        if station < -half - depth * left_slope:
            h = bank + 0.03 * (-half - depth * left_slope - station)
        elif station < -half:
            h = bed + (-half - station) / left_slope
            if berm and abs(station + half + depth * left_slope / 2) < 1.0:
                h = bed + depth / 2
        elif station <= half:
            h = bed - 0.25 * math.cos(math.pi * station / width) + rng.uniform(-0.05, 0.05)
        elif station <= half + depth * right_slope:
            h = bed + (station - half) / right_slope
        else:
            h = bank + 0.02 * (station - half - depth * right_slope)
            if dike:
                top = half + depth * right_slope + 4.0
                h += max(0.0, 1.4 - 0.7 * abs(station - top))
        points.append((round(station, 2), round(h, 2)))
        station += rng.uniform(0.6, 1.6) if abs(station) < half + 3 else rng.uniform(1.2, 2.4)
    return points, bed


def water(points, level):
    """The water surface between the banks: where the terrain lies below it."""
    wet = [(s, level) for s, h in points if h < level]
    return wet


def number(value):
    return ("%.2f" % value).replace(".", ",")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "profile"
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(4711)
    for k in range(30):
        kilometre = "%d+%03d" % (k // 10, (k % 10) * 100)
        points, bed = terrain(rng, k)
        lines = [("GOK", points)]
        levels = [("MNW", bed + 0.35 + rng.uniform(0.0, 0.1)), ("MW", bed + 0.9 + rng.uniform(0.0, 0.2))]
        if k % 3 != 1:
            levels.append(("HQ100", bed + rng.uniform(1.9, 2.5)))
        for code, level in levels:
            wet = water(points, round(level, 2))
            if wet:
                lines.append((code, wet))
        name = os.path.join(folder, "Muehlbach_km_%s.txt" % kilometre)
        with open(name, "w", encoding="cp1252", newline="\r\n") as out:
            for code, line in lines:
                for station, height in line:
                    out.write("%s,%s\t %s\t%s\n" % (kilometre, code, number(station), number(height)))


if __name__ == "__main__":
    main()
