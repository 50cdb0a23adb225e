"""Checks a Cantera YAML file that `specx-dat extract --format cantera` wrote, with an
independent YAML parser, against the NASA 9-coefficient database it came from: every
coefficient, range and composition as the source entry gives it, the reference pressure,
the gas phase, and for each gas the source's heat of formation at 298.15 K from the
coefficients.

Usage: cantera_yaml_check.py FILE.yaml DATABASE
Prints one line per problem; exit status 1 if there is any."""
import math
import re
import sys

import yaml

R = 8.314462618  # J/(mol K)


def number(field):
    field = field.strip()
    return 0.0 if field == "" else float(field.replace("D", "E").replace("d", "e"))


def source_entry(lines, first):
    """The entry whose name record is line `first` (1-based): name, composition, phase
    flag, heat of formation, intervals as (low, high, [a1..a7, b1, b2])."""
    name = lines[first - 1][:24].split()[0]
    record = lines[first].ljust(80)
    intervals = int(record[0:2])
    composition = {}
    for slot in range(5):
        symbol = record[10 + 8 * slot:12 + 8 * slot].strip()
        count = number(record[12 + 8 * slot:18 + 8 * slot])
        if symbol and count != 0:
            composition[symbol.upper()] = count
    flag = int(record[50:52])
    heat = number(record[65:80])
    ranges = []
    for k in range(intervals):
        head = lines[first + 1 + 3 * k].ljust(80)
        upper = lines[first + 2 + 3 * k].ljust(80)
        lower = lines[first + 3 + 3 * k].ljust(80)
        exponents = [number(head[23 + 5 * e:28 + 5 * e]) for e in range(7)]
        values = [number(upper[16 * c:16 * c + 16]) for c in range(5)]
        values += [number(lower[0:16]), number(lower[16:32])]
        by_power = dict(zip(exponents, values))
        row = [by_power[float(p)] for p in range(-2, 5)]
        row += [number(lower[48:64]), number(lower[64:80])]
        ranges.append((number(head[0:11]), number(head[11:22]), row))
    return name, composition, flag, heat, ranges


def enthalpy(row, t):
    a = row
    h_rt = (-a[0] / t ** 2 + a[1] * math.log(t) / t + a[2] + a[3] * t / 2 + a[4] * t ** 2 / 3
            + a[5] * t ** 3 / 4 + a[6] * t ** 4 / 5 + a[7] / t)
    return h_rt * R * t


def main():
    path, database = sys.argv[1], sys.argv[2]
    with open(database, encoding="ascii", newline=None) as f:
        lines = f.read().split("\n")
    with open(path, encoding="utf-8") as f:
        document = yaml.safe_load(f)
    problems = []
    species = document["species"]
    end_of_products = next(n for n, line in enumerate(lines, 1) if line.startswith("END PRODUCTS"))
    gases = []
    checked_heats = []
    for one in species:
        name = one["name"]
        note = one["note"]
        found = re.search(r"entry (\S+) \((line [0-9]+(?:, line [0-9]+)*)\), table code (-?[0-9]+)", note)
        if not found:
            problems.append(f"{name}: the note names no source entry: {note}")
            continue
        firsts = [int(x.split()[1]) for x in found.group(2).split(", ")]
        entries = [source_entry(lines, first) for first in firsts]
        if any(entry[0] != found.group(1) for entry in entries):
            problems.append(f"{name}: the note's entry {found.group(1)} is not at its lines")
            continue
        thermo = one["thermo"]
        if thermo["model"] != "NASA9":
            problems.append(f"{name}: model {thermo['model']}")
        if thermo.get("reference-pressure") != "1 bar":
            problems.append(f"{name}: reference-pressure {thermo.get('reference-pressure')!r}")
        # A range that ends where it begins or before holds no temperature: not written.
        ranges = sorted((r for entry in entries for r in entry[4] if r[0] < r[1]),
                        key=lambda r: r[0])
        bounds = [r[0] for r in ranges] + [ranges[-1][1]]
        if thermo["temperature-ranges"] != bounds:
            problems.append(f"{name}: temperature-ranges {thermo['temperature-ranges']}, source {bounds}")
        if len(thermo["data"]) != len(ranges):
            problems.append(f"{name}: {len(thermo['data'])} data rows for {len(ranges)} ranges")
        for k, (row, source) in enumerate(zip(thermo["data"], ranges)):
            if len(row) != 9 or any(not isinstance(x, float) for x in row):
                problems.append(f"{name}: data row {k + 1} is not nine numbers: {row}")
            elif row != source[2]:
                problems.append(f"{name}: data row {k + 1} {row}, source {source[2]}")
        composition = {symbol.upper(): count for symbol, count in one["composition"].items()}
        if composition != entries[0][1]:
            problems.append(f"{name}: composition {one['composition']}, source {entries[0][1]}")
        for symbol in one["composition"]:
            if symbol != symbol.capitalize():
                problems.append(f"{name}: element {symbol} not spelt as Cantera spells it")
        if entries[0][2] == 0:
            if firsts[0] < end_of_products:
                gases.append(name)
            # The range that holds 298.15 K, or the lowest one when it begins just above.
            low, high, row = next((r for r in ranges if r[0] <= 298.15 <= r[1]), ranges[0])
            if low - 298.15 > 5.0:
                problems.append(f"{name}: no range begins near 298.15 K")
                continue
            h = enthalpy(row, 298.15)
            heat = entries[0][3]
            if abs(h - heat) > 1e-4 * max(abs(heat), 1000.0):
                problems.append(f"{name}: H(298.15 K) from the coefficients {h:.3f} J/mol, "
                                f"the source's heat of formation {heat:.3f}")
            checked_heats.append(name)
    phases = document["phases"]
    ideal = [p for p in phases if p.get("thermo") == "ideal-gas"]
    if gases and (len(ideal) != 1 or ideal[0]["species"] != gases):
        problems.append(f"the ideal-gas phase lists {ideal[0]['species'] if ideal else None}, "
                        f"the gases are {gases}")
    if ideal:
        needed = sorted({s for one in species if one["name"] in gases for s in one["composition"]})
        if sorted(ideal[0]["elements"]) != needed:
            problems.append(f"the gas phase's elements {ideal[0]['elements']}, needed {needed}")
    for problem in problems:
        print(problem)
    print(f"{path}: {len(species)} species, {len(gases)} in the gas phase, "
          f"{sum(len(s['thermo']['data']) for s in species)} data rows, "
          f"{len(checked_heats)} heats of formation checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
