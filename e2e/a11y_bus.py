#!/usr/bin/python3
"""Asks rotordesk over AT-SPI what an accessibility client may ask, from
outside the process, and judges the accessible tree a screen reader reads.

  a11y_bus.py sweep            every property of every interface of every
                               object, by Get and by GetAll (the two must
                               agree), GetAll of interfaces an object lacks,
                               and calls with arguments missing; every one
                               must be answered and the program stay up
  a11y_bus.py tree [--live] [NAME=ROLE ...]
                               every control has a name, a fitting role and
                               its value or state; each NAME=ROLE names one
                               control that must be there with that role.
                               --live: the controller streams, so a
                               display's value may move on between reading
                               its text and its value; they are not compared

The program looked at is the one named by ROTORDESK_E2E_APP.  Prints one
line per fault; exits 0 when there is none, 1 when there are faults, 2 when
the program is not on the accessibility bus."""
import re
import sys
import xml.etree.ElementTree as ET

import a11y
from a11y import Atspi, GLib, Gio

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
TEXT = "org.a11y.atspi.Text"
VALUE = "org.a11y.atspi.Value"
# Interfaces asked with GetAll of every object, whether it has them or not.
AT_SPI_INTERFACES = ["org.a11y.atspi." + name for name in (
    "Accessible", "Application", "Component", "Action", "Text", "EditableText", "Value",
    "Table", "Selection", "Image")]
# Roles of things the operator reads or operates: each needs a name.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "combo box",
                 "spin button", "slider", "image", "page tab", "text"}


def ask(node, interface, method, signature=None, arguments=()):
    """(True, answer) or (False, error name) for one call."""
    bus_name, path = node.ref
    parameters = GLib.Variant(signature, tuple(arguments)) if signature is not None else None
    try:
        reply = a11y.BUS.call_sync(bus_name, path, interface, method, parameters, None,
                                   Gio.DBusCallFlags.NONE, 20000, None)
        return True, reply.unpack()
    except GLib.Error as error:
        return False, Gio.DBusError.get_remote_error(error) or error.message


def everything(app):
    nodes = []
    for level in a11y.walk(app, only_shown=False):
        nodes += level
    return nodes


def described_properties(node):
    """Interface -> its properties, as the object's introspection says."""
    ok, answer = ask(node, "org.freedesktop.DBus.Introspectable", "Introspect")
    if not ok:
        return None
    described = {}
    for interface in ET.fromstring(answer[0]).iter("interface"):
        described[interface.get("name")] = [p.get("name") for p in interface.iter("property")]
    return described


def sweep(app):
    faults = []
    nodes = everything(app)
    for node in nodes:
        where = f"{node.role} {node.name!r} {node.ref[1]}"
        ok, interfaces = ask(node, ACCESSIBLE, "GetInterfaces")
        described = described_properties(node)
        if not ok or described is None:
            faults.append(f"{where}: no interfaces or no introspection ({interfaces})")
            continue
        interfaces = set(interfaces[0])
        for interface in sorted(set(AT_SPI_INTERFACES) | interfaces):
            ok, every = ask(node, PROPERTIES, "GetAll", "(s)", [interface])
            if interface not in interfaces:
                if ok and interface in described:
                    faults.append(f"{where}: GetAll of {interface}, which it does not list, answered")
                continue
            if not ok:
                faults.append(f"{where}: GetAll {interface} failed: {every}")
                continue
            one_by_one = {}
            for prop in described.get(interface, []):
                ok, value = ask(node, PROPERTIES, "Get", "(ss)", [interface, prop])
                if ok:
                    one_by_one[prop] = value[0]
            if every[0] != one_by_one:
                faults.append(f"{where}: {interface} GetAll {every[0]!r} but Get {one_by_one!r}")
        # Calls short of their arguments are refused, never taken.
        short = [(PROPERTIES, "GetAll", None, ()), (PROPERTIES, "Get", "(s)", [ACCESSIBLE]),
                 (PROPERTIES, "Set", "(ss)", [ACCESSIBLE, "Name"]),
                 (ACCESSIBLE, "GetChildAtIndex", None, ()),
                 ("org.a11y.atspi.Component", "GetExtents", None, ()),
                 ("org.a11y.atspi.Action", "DoAction", None, ()),
                 (TEXT, "GetText", "(i)", [0]), (VALUE, "SetCurrentValue", None, ())]
        for interface, method, signature, arguments in short:
            ok, answer = ask(node, interface, method, signature, arguments)
            if ok:
                faults.append(f"{where}: {interface}.{method} without its arguments answered {answer!r}")
        alive, _ = ask(app, ACCESSIBLE, "GetRole")
        if not alive:
            faults.append(f"the program stopped answering after the questions to {where}")
            break
    print(f"swept {len(nodes)} accessible objects")
    return faults


def states_of(node):
    return {Atspi.StateType(state).value_nick for state in node.states}


def tree(app, expected, live):
    faults = []
    nodes = everything(app)
    by_ref = {node.ref: node for node in nodes}
    parent_of = {child.ref: node for node in nodes for child in node.children}
    if not app.children:
        faults.append("the program shows no window")
    for window in app.children:
        if window.role != "frame":
            faults.append(f"the window {window.name!r} is a {window.role}, not a frame")
    interfaces_of = {}
    for node in nodes:
        ok, interfaces = ask(node, ACCESSIBLE, "GetInterfaces")
        interfaces_of[node.ref] = set(interfaces[0]) if ok else set()
    # Plain labels, which caption the controls beside them.
    captions = {node.name for node in nodes
                if node.role == "label" and node.name and TEXT not in interfaces_of[node.ref]}
    for node in nodes:
        where = f"{node.role} {node.name!r}"
        states = states_of(node)
        interfaces = interfaces_of[node.ref]
        if node.role in ("unknown", "invalid"):
            faults.append(f"{where} at {node.ref[1]}: no fitting role")
        if node.role == "filler" and node.name:
            faults.append(f"{where}: a named control shown as a mere filler")
        if node.role in CONTROL_ROLES and not node.name:
            faults.append(f"{node.role} at {node.ref[1]} has no name")
        # A lamp is a check box the pilot cannot switch, and says so.
        if node.role == "check box" and "focusable" not in states and "read-only" not in states:
            faults.append(f"{where}: a check box out of reach that does not say it is read-only")
        if node.role == "spin button":
            ok, value = ask(node, PROPERTIES, "Get", "(ss)", [VALUE, "CurrentValue"])
            if not ok:
                faults.append(f"{where}: no value")
        if node.role == "combo box":
            items = {inner.name for inner in nodes if inner.role == "list item"
                     and parent_of.get(inner.ref) is not None
                     and parent_of.get(parent_of[inner.ref].ref) is node}
            if not node.name or node.name in items:
                faults.append(f"{where}: named by its item, not by its label")
        if node.role == "label" and TEXT in interfaces:
            ok, text = ask(node, TEXT, "GetText", "(ii)", [0, -1])
            text = text[0] if ok else None
            if not node.name or text is None:
                faults.append(f"{where}: a display without name or text")
            if VALUE in interfaces:
                ok, value = ask(node, PROPERTIES, "Get", "(ss)", [VALUE, "CurrentValue"])
                number = re.match(r"\s*[-+]?\d+(\.\d*)?", text or "")  # a unit may follow
                if number is None:
                    faults.append(f"{where}: a numeric display showing {text!r}")
                elif not ok or (float(number.group(0)) != value[0] and not live):
                    faults.append(f"{where}: shows {text!r} but its value is {value!r}")
            if node.name in captions:
                ok, relations = ask(node, ACCESSIBLE, "GetRelationSet")
                labels = [by_ref.get(tuple(target)) for kind, targets in (relations[0] if ok else [])
                          if kind == int(Atspi.RelationType.LABELLED_BY) for target in targets]
                if not any(label is not None and label.name == node.name for label in labels):
                    faults.append(f"{where}: not labelled by its caption")
    for name, role in expected:
        if not any(node.name == name and node.role == role for node in nodes):
            found = sorted({node.role for node in nodes if node.name == name})
            faults.append(f"no {role} named {name!r} (found: {', '.join(found) or 'nothing'})")
    print(f"judged {len(nodes)} accessible objects")
    return faults


def main(argv):
    if len(argv) < 2 or argv[1] not in ("sweep", "tree"):
        print(__doc__, file=sys.stderr)
        return 3
    app = a11y.application()
    if app is None:
        return 2
    if argv[1] == "sweep":
        faults = sweep(app)
    else:
        live = "--live" in argv[2:]
        expected = [tuple(pair.split("=", 1)) for pair in argv[2:] if pair != "--live"]
        faults = tree(app, expected, live)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
