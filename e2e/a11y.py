#!/usr/bin/python3
"""Reads rotordesk's accessible tree over AT-SPI, from outside the process,
to find where a control is on the screen and what it shows.  Only reads:
every input goes to the program through X (xdotool).

  a11y.py find NAME [ROLE]     x y width height of the first control shown
                               with this accessible name (and role)
  a11y.py parent NAME [ROLE]   the same for the control's enclosing group
  a11y.py states NAME [ROLE]   its states, one a line (checked, focused, ...)
  a11y.py value NAME [ROLE]    the value a numeric control shows
  a11y.py text NAME [ROLE]     the text it shows (a display: its value)
  a11y.py texts NAME [ROLE]    role and name of everything inside the
                               control (a message box: its title, text,
                               buttons), tab-separated, one a line
  a11y.py dump                 the whole tree, for writing new steps

The program looked at is the one named by ROTORDESK_E2E_APP (default
rotordesk-demo).  Exits 1 when no such control is shown (yet), 2 when the
program is not on the accessibility bus.

The tree is read level by level, every question about one level sent at
once and the answers awaited together.  While the controller streams, the
program answers accessibility requests only between two reports (it waits
for the next one in its receive loop), so each round trip takes up to a
report interval; asked one after the other, the few thousand questions of a
walk through the tree took a quarter of a minute.  Asked together, a walk
takes one round trip per level.

Properties are asked one at a time (Get), as screen readers ask them.
(a11y_bus.py asks everything else, GetAll included.)"""
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

APPLICATION = os.environ.get("ROTORDESK_E2E_APP", "rotordesk-demo")
ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
SCREEN_COORDS = 0
SHOWING = int(Atspi.StateType.SHOWING)
VISIBLE = int(Atspi.StateType.VISIBLE)
MAX_DEPTH = 40


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None)
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
             Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)


BUS = accessibility_bus()


def ask_all(questions):
    """Sends every question (bus name, path, interface, method, arguments)
    at once and returns the answers in the same order; an answer that is an
    error (the object went away, the interface is missing) is None."""
    answers = [None] * len(questions)
    if not questions:
        return answers
    waiting = [len(questions)]
    loop = GLib.MainLoop()

    def answered(connection, result, index):
        try:
            answers[index] = connection.call_finish(result).unpack()
        except GLib.Error:
            pass
        waiting[0] -= 1
        if waiting[0] == 0:
            loop.quit()

    for index, (bus_name, path, interface, method, arguments) in enumerate(questions):
        BUS.call(bus_name, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE,
                 20000, None, answered, index)
    loop.run()
    return answers


class Node:
    def __init__(self, ref, depth):
        self.ref = ref          # (bus name, object path)
        self.depth = depth
        self.name = None
        self.role = None
        self.states = set()
        self.children = []

    def shown(self):
        return SHOWING in self.states and VISIBLE in self.states


def states_from(bits):
    states = set()
    for word, value in enumerate(bits or ()):
        for bit in range(32):
            if value & (1 << bit):
                states.add(word * 32 + bit)
    return states


def read_level(nodes):
    """Name, role, states and children of every node, asked together."""
    questions = []
    for node in nodes:
        bus_name, path = node.ref
        questions += [
            (bus_name, path, PROPERTIES, "Get", GLib.Variant("(ss)", (ACCESSIBLE, "Name"))),
            (bus_name, path, ACCESSIBLE, "GetRole", None),
            (bus_name, path, ACCESSIBLE, "GetState", None),
            (bus_name, path, ACCESSIBLE, "GetChildren", None),
        ]
    answers = ask_all(questions)
    for index, node in enumerate(nodes):
        name, role, states, children = answers[4 * index:4 * index + 4]
        node.name = name[0] if name else None
        node.role = Atspi.role_get_name(Atspi.Role(role[0])) if role else None
        node.states = states_from(states[0] if states else ())
        node.children = [Node(tuple(child), node.depth + 1)
                         for child in (children[0] if children else ())]


def extents(nodes):
    questions = [(node.ref[0], node.ref[1], "org.a11y.atspi.Component", "GetExtents",
                  GLib.Variant("(u)", (SCREEN_COORDS,))) for node in nodes]
    return [answer[0] if answer else None for answer in ask_all(questions)]


def application():
    root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    (apps,) = ask_all([(*root, ACCESSIBLE, "GetChildren", None)])
    apps = [tuple(app) for app in (apps[0] if apps else ())]
    names = ask_all([(bus_name, path, PROPERTIES, "Get", GLib.Variant("(ss)", (ACCESSIBLE, "Name")))
                     for bus_name, path in apps])
    for app, name in zip(apps, names):
        if name and name[0] == APPLICATION:
            return Node(app, 0)
    return None


def walk(top, only_shown):
    """Every node under top (top included), level by level; with only_shown
    the children of a node that is not on the screen are left out."""
    level = [top]
    while level:
        read_level(level)
        yield level
        level = [child for node in level
                 if node.depth < MAX_DEPTH and (node is top or not only_shown or node.shown())
                 for child in node.children]


def find(app, name, role):
    """The first node shown with this name (and role), shallowest first,
    with its box on the screen."""
    for level in walk(app, only_shown=True):
        candidates = [node for node in level if node.name == name and node.shown()
                      and (role is None or node.role == role)]
        for node, box in zip(candidates, extents(candidates)):
            if box is not None and box[2] > 0 and box[3] > 0:
                return node, box
    return None, None


def parent_box(node):
    bus_name, path = node.ref
    (parent,) = ask_all([(bus_name, path, PROPERTIES, "Get",
                          GLib.Variant("(ss)", (ACCESSIBLE, "Parent")))])
    return extents([Node(tuple(parent[0]), 0)])[0] if parent else None


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 3
    app = application()
    if app is None:
        return 2
    command = argv[1]
    if command == "dump":
        boxes = {}
        for level in walk(app, only_shown=False):
            boxes.update((node.ref, box) for node, box in zip(level, extents(level)))

        def show(node):
            print("  " * node.depth + f"{node.role} {node.name!r} {tuple(boxes.get(node.ref) or ())}"
                  f"{'' if node.shown() else ' (not shown)'}")
            for child in node.children:
                show(child)
        show(app)
        return 0
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 3
    name = argv[2]
    role = argv[3] if len(argv) > 3 else None
    node, box = find(app, name, role)
    if node is None:
        return 1
    bus_name, path = node.ref
    if command == "find":
        print(*box)
    elif command == "parent":
        outer = parent_box(node)
        if outer is None:
            return 1
        print(*outer)
    elif command == "states":
        for state in sorted(node.states):
            print(Atspi.StateType(state).value_nick.replace("-", " "))
    elif command == "value":
        (value,) = ask_all([(bus_name, path, PROPERTIES, "Get",
                             GLib.Variant("(ss)", ("org.a11y.atspi.Value", "CurrentValue")))])
        if value is None:
            return 1
        print(value[0])
    elif command == "text":
        (text,) = ask_all([(bus_name, path, "org.a11y.atspi.Text", "GetText",
                            GLib.Variant("(ii)", (0, -1)))])
        if text is None:
            return 1
        print(text[0])
    elif command == "texts":
        for level in walk(node, only_shown=False):
            for inner in level:
                if inner is not node and inner.name:
                    print(f"{inner.role}\t{inner.name}")
    else:
        print(__doc__, file=sys.stderr)
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
