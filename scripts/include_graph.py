#!/usr/bin/env python3
"""The include graph of the program's logic folders, one node per unit (a
header and its source file together), and any circle in it.

    scripts/include_graph.py [--dot]

Prints each logic unit with the units it includes; exits 1 and names the
circle when one logic unit reaches itself through its includes, or names
the file when the ui layer includes a logic header, else 0.  The ui layer
is a floor of its own, with its own private header shared by its files:
logic units may include it, it includes none of them.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOGIC = ["app", "link", "params", "files", "calib", "monitor"]
FOLDERS = LOGIC + ["ui"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units():
    found = {}
    for folder in FOLDERS:
        base = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(base)):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            unit = f"{folder}/{stem}"
            with open(os.path.join(base, name), encoding="utf-8") as f:
                for target in INCLUDE.findall(f.read()):
                    target_unit = os.path.splitext(target)[0]
                    if target_unit != unit and target_unit.split("/")[0] in FOLDERS:
                        found.setdefault(unit, set()).add(target_unit)
            found.setdefault(unit, set())
    return found


def find_circle(graph):
    state = {}
    path = []

    def visit(unit):
        state[unit] = 1
        path.append(unit)
        for nxt in sorted(graph.get(unit, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                circle = visit(nxt)
                if circle:
                    return circle
        path.pop()
        state[unit] = 2
        return None

    for unit in sorted(graph):
        if unit not in state:
            circle = visit(unit)
            if circle:
                return circle
    return None


def main():
    everything = units()
    graph = {u: t for u, t in everything.items() if u.split("/")[0] in LOGIC}
    upward = [(u, t) for u, ts in everything.items() if u.startswith("ui/")
              for t in ts if t.split("/")[0] in LOGIC]
    if "--dot" in sys.argv:
        print("digraph includes {")
        for unit, targets in sorted(graph.items()):
            for target in sorted(targets):
                print(f'  "{unit}" -> "{target}";')
        print("}")
    else:
        for unit, targets in sorted(graph.items()):
            print(f"{unit} -> {', '.join(sorted(targets)) or '-'}")
    for unit, target in upward:
        print(f"the ui layer includes a logic header: {unit} -> {target}", file=sys.stderr)
    circle = find_circle(graph)
    if upward:
        return 1
    if circle:
        print("circle: " + " -> ".join(circle), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
