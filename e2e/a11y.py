#!/usr/bin/python3
"""Reads rotordesk's accessible tree over AT-SPI, from outside the process,
to find where a control is on the screen and what state it shows.  Only
reads: every input goes to the program through X (xdotool).

  a11y.py find NAME [ROLE]     x y width height of the first control shown
                               with this accessible name (and role)
  a11y.py parent NAME [ROLE]   the same for the control's enclosing group
  a11y.py states NAME [ROLE]   its states, one a line (checked, focused, ...)
  a11y.py value NAME [ROLE]    the value a numeric control shows
  a11y.py texts NAME [ROLE]    the names of everything inside the control
                               (a message box: its title, text, buttons)
  a11y.py dump                 the whole tree, for writing new steps

The program looked at is the one named by ROTORDESK_E2E_APP (default
rotordesk-demo).  Exits 1 when no such control is shown (yet), 2 when the
program is not on the accessibility bus."""
import os
import sys

import pyatspi

APPLICATION = os.environ.get("ROTORDESK_E2E_APP", "rotordesk-demo")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == APPLICATION:
            return app
    return None


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def shown(node):
    states = node.getState()
    return (states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)
            and extents(node)[2] > 0 and extents(node)[3] > 0)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node, depth
    for index in range(node.childCount):
        yield from walk(node.getChildAtIndex(index), depth + 1)


def find(app, name, role):
    for node, _ in walk(app):
        if node.name == name and (role is None or node.getRoleName() == role):
            try:
                if shown(node):
                    return node
            except Exception:  # the node went away while we looked
                continue
    return None


def main(argv):
    app = application()
    if app is None:
        return 2
    command = argv[1]
    if command == "dump":
        for node, depth in walk(app):
            try:
                print("  " * depth + f"{node.getRoleName()} {node.name!r} {extents(node)}")
            except Exception:
                pass
        return 0
    name = argv[2]
    role = argv[3] if len(argv) > 3 else None
    node = find(app, name, role)
    if node is None:
        return 1
    if command == "find":
        print(*extents(node))
    elif command == "parent":
        print(*extents(node.parent))
    elif command == "states":
        for state in node.getState().getStates():
            print(pyatspi.stateToString(state))
    elif command == "value":
        print(node.queryValue().currentValue)
    elif command == "texts":
        for inner, _ in walk(node):
            if inner is not node and inner.name:
                print(f"{inner.getRoleName()}\t{inner.name}")
    else:
        print(__doc__, file=sys.stderr)
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
