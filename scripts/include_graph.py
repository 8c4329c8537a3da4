#!/usr/bin/env python3
"""The include graph of the program's logic folders, one node per unit (a
header and its source file together), and any circle in it.

    scripts/include_graph.py [--dot] [--root DIR]

Prints each logic unit with the units it includes, and exits 1 naming
each fault, else 0.  The faults:
  - a circle: one logic unit reaches itself through its includes;
  - the ui layer includes a logic header.  The ui layer is a floor of its
    own, with its own private header shared by its files: logic units may
    include it, it includes none of them;
  - link/ includes a feature (params/, files/, calib/, monitor/): the link
    moves reports and frames, and the features register with it from app/;
  - a logic file includes a Qt header: Qt classes live in ui/ only.
--root checks the tree under DIR instead of this checkout.
"""
import os
import re
import sys

LOGIC = ["app", "link", "params", "files", "calib", "monitor"]
FOLDERS = LOGIC + ["ui"]
# What link/ stays below: the features that register with it from app/.
FEATURES = ["params", "files", "calib", "monitor"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# <QTimer>, <QtCore/QTimer>, <QtWidgets>, <qglobal.h>: Qt's own headers.
QT_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]((?:Qt[A-Za-z]*|Q[A-Z][A-Za-z]*|q[a-z]+\.h)(?:/[^>"]*)?)[>"]',
                        re.M)


def units(root):
    """The units under `root` with the units each includes, and the Qt
    headers each logic file includes as (file, header) pairs."""
    found = {}
    qt = []
    for folder in FOLDERS:
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            unit = f"{folder}/{stem}"
            with open(os.path.join(base, name), encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                target_unit = os.path.splitext(target)[0]
                if target_unit != unit and target_unit.split("/")[0] in FOLDERS:
                    found.setdefault(unit, set()).add(target_unit)
            if folder in LOGIC:
                qt += [(f"{folder}/{name}", header) for header in QT_INCLUDE.findall(text)]
            found.setdefault(unit, set())
    return found, qt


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
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--root" in sys.argv:
        root = sys.argv[sys.argv.index("--root") + 1]
    everything, qt = units(root)
    graph = {u: t for u, t in everything.items() if u.split("/")[0] in LOGIC}
    upward = [(u, t) for u, ts in everything.items() if u.startswith("ui/")
              for t in ts if t.split("/")[0] in LOGIC]
    link_up = [(u, t) for u, ts in graph.items() if u.startswith("link/")
               for t in ts if t.split("/")[0] in FEATURES]
    if "--dot" in sys.argv:
        print("digraph includes {")
        for unit, targets in sorted(graph.items()):
            for target in sorted(targets):
                print(f'  "{unit}" -> "{target}";')
        print("}")
    else:
        for unit, targets in sorted(graph.items()):
            print(f"{unit} -> {', '.join(sorted(targets)) or '-'}")
    for unit, target in sorted(upward):
        print(f"the ui layer includes a logic header: {unit} -> {target}", file=sys.stderr)
    for unit, target in sorted(link_up):
        print(f"link/ includes a feature: {unit} -> {target}", file=sys.stderr)
    for path, header in qt:
        print(f"a logic file includes a Qt header: {path} <{header}>", file=sys.stderr)
    circle = find_circle(graph)
    if circle:
        print("circle: " + " -> ".join(circle), file=sys.stderr)
    return 1 if upward or link_up or qt or circle else 0


if __name__ == "__main__":
    sys.exit(main())
