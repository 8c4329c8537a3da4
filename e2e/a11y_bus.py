#!/usr/bin/python3
"""Asks rotordesk over AT-SPI what an accessibility client may ask, from
outside the process, and judges the accessible tree a screen reader reads.

  a11y_bus.py sweep            every property of every interface of every
                               object, by Get and by GetAll (the two must
                               agree), GetAll of interfaces an object lacks,
                               and calls with arguments missing; every one
                               must be answered and the program stay up
  a11y_bus.py bounds           indices, cells and offsets outside every
                               object, on every object: a child past the
                               last is the null reference, a table cell
                               outside the table spans nothing, other
                               indices are refused with InvalidArgs, setting
                               the application's id and asking for text
                               ranges in a huge box are answered; every call
                               is answered within 5 s and the program stays up
  a11y_bus.py act NAME ROLE    does the first action of the control shown
                               with that name and role (a screen reader's
                               "activate"); prints the answer (True, False)
  a11y_bus.py describe NAME ROLE
                               the accessible description of that control
  a11y_bus.py tree [--live] [NAME=ROLE ...]
                               every control has a name, a fitting role and
                               its value or state; each NAME=ROLE names one
                               control that must be there with that role.
                               --live: the controller streams, so a
                               display's value may move on between reading
                               its text and its value; they are not compared
  a11y_bus.py geometry "X Y W H" [NAME=ROLE ...]
                               where things are, in the screen's pixels:
                               the program's window is said to be exactly
                               where X puts it (X Y W H, from outside), and
                               each control named, every one shown with that
                               name and role, lies inside it, with its
                               position in the window's and its parent's
                               coordinates, its position and size, the
                               points it contains, the control found at its
                               middle and, for a text, where its first
                               character and its whole text are, all agreeing
                               with where it is said to be on the screen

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


def ask(node, interface, method, signature=None, arguments=(), timeout_ms=20000):
    """(True, answer) or (False, error name) for one call."""
    bus_name, path = node.ref
    parameters = GLib.Variant(signature, tuple(arguments)) if signature is not None else None
    try:
        reply = a11y.BUS.call_sync(bus_name, path, interface, method, parameters, None,
                                   Gio.DBusCallFlags.NONE, timeout_ms, None)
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


INT_MIN, INT_MAX = -2**31, 2**31 - 1
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
NULL_PATH = "/org/a11y/atspi/null"
TABLE = "org.a11y.atspi.Table"


def bounds(app):
    """Calls with indices, cells and offsets outside each object, and the
    two calls that went unanswered, each judged by the answer an AT-SPI
    client expects."""
    faults = []
    nodes = everything(app)

    def expect(node, where, interface, method, signature, arguments, want):
        ok, answer = ask(node, interface, method, signature, arguments, timeout_ms=5000)
        got = answer if not ok else ("answer", answer)
        if got == "org.freedesktop.DBus.Error.NoReply" or (not ok and "Timeout" in str(answer)):
            faults.append(f"{where}: {method}{tuple(arguments)} got no answer")
        elif want is not None and got != want:
            faults.append(f"{where}: {method}{tuple(arguments)} answered {got!r}, expected {want!r}")

    checked = 0
    for node in nodes:
        where = f"{node.role} {node.name!r} {node.ref[1]}"
        ok, count = ask(node, PROPERTIES, "Get", "(ss)", [ACCESSIBLE, "ChildCount"])
        if not ok:
            continue
        null = ("answer", ((node.ref[0], NULL_PATH),))
        for index in (count[0], count[0] + 1, INT_MAX, -1, INT_MIN):
            expect(node, where, ACCESSIBLE, "GetChildAtIndex", "(i)", [index], null)
        ok, interfaces = ask(node, ACCESSIBLE, "GetInterfaces")
        interfaces = set(interfaces[0]) if ok else set()
        if "org.a11y.atspi.Action" in interfaces:
            ok, actions = ask(node, PROPERTIES, "Get", "(ss)", ["org.a11y.atspi.Action", "NActions"])
            for index in (actions[0] if ok else 0, -1, INT_MAX):
                for method in ("GetName", "GetDescription", "GetKeyBinding", "DoAction"):
                    expect(node, where, "org.a11y.atspi.Action", method, "(i)", [index], INVALID_ARGS)
        if TEXT in interfaces:
            ok, characters = ask(node, PROPERTIES, "Get", "(ss)", [TEXT, "CharacterCount"])
            past = (characters[0] if ok else 0) + 1
            for method, signature, arguments in (
                    ("GetText", "(ii)", [INT_MIN, INT_MAX]), ("GetText", "(ii)", [past, -1]),
                    ("GetTextAtOffset", "(iu)", [past, 0]), ("GetTextAfterOffset", "(iu)", [0, 99]),
                    ("GetCharacterAtOffset", "(i)", [past - 1]), ("GetAttributes", "(i)", [INT_MAX]),
                    ("GetSelection", "(i)", [INT_MAX]), ("SetSelection", "(iii)", [0, 0, past]),
                    ("SetCaretOffset", "(i)", [-1])):
                expect(node, where, TEXT, method, signature, arguments, INVALID_ARGS)
            expect(node, where, TEXT, "GetBoundedRanges", "(iiiiuuu)",
                   [INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0, 0], ("answer", ([],)))
            expect(node, where, TEXT, "GetRangeExtents", "(iiu)", [INT_MIN, INT_MAX, 0], None)
        if TABLE in interfaces:
            ok, shape = ask(node, PROPERTIES, "GetAll", "(s)", [TABLE])
            rows, columns = (shape[0]["NRows"], shape[0]["NColumns"]) if ok else (0, 0)
            for row, column in ((5, 5), (-1, 0), (0, -1), (rows, 0), (0, columns), (INT_MAX, INT_MIN)):
                for method in ("GetRowExtentAt", "GetColumnExtentAt"):
                    expect(node, where, TABLE, method, "(ii)", [row, column], ("answer", (0,)))
                for method in ("GetAccessibleAt", "GetIndexAt", "IsSelected"):
                    expect(node, where, TABLE, method, "(ii)", [row, column], INVALID_ARGS)
            for index in (rows, -1, INT_MAX):
                for method in ("GetRowDescription", "GetRowHeader", "IsRowSelected",
                               "AddRowSelection", "RemoveRowSelection"):
                    expect(node, where, TABLE, method, "(i)", [index], INVALID_ARGS)
            for index in (columns, -1, INT_MAX):
                for method in ("GetColumnDescription", "GetColumnHeader", "IsColumnSelected",
                               "AddColumnSelection", "RemoveColumnSelection"):
                    expect(node, where, TABLE, method, "(i)", [index], INVALID_ARGS)
            # A table's indices are its children's, the column titles' cells
            # among them: the first past the end is the child count.
            for index in (count[0], -1, INT_MAX):
                for method in ("GetRowAtIndex", "GetColumnAtIndex"):
                    expect(node, where, TABLE, method, "(i)", [index], ("answer", (-1,)))
                expect(node, where, TABLE, "GetRowColumnExtentsAtIndex", "(i)", [index],
                       ("answer", (False, -1, -1, 0, 0, False)))
        checked += 1
        alive, _ = ask(app, ACCESSIBLE, "GetRole", timeout_ms=5000)
        if not alive:
            faults.append(f"the program stopped answering after the questions to {where}")
            return faults
    # The application's id: set, then read back, then set as it was.
    ok, before = ask(app, PROPERTIES, "Get", "(ss)", ["org.a11y.atspi.Application", "Id"])
    for value in (4711, before[0] if ok else 0):
        expect(app, "the application", PROPERTIES, "Set", "(ssv)",
               ["org.a11y.atspi.Application", "Id", GLib.Variant("i", value)], ("answer", ()))
        expect(app, "the application", PROPERTIES, "Get", "(ss)",
               ["org.a11y.atspi.Application", "Id"], ("answer", (value,)))
    expect(app, "the application", PROPERTIES, "Set", "(ssv)",
           ["org.a11y.atspi.Application", "Id", GLib.Variant("s", "7")], INVALID_ARGS)
    expect(app, "the application", PROPERTIES, "Set", "(ssv)",
           [ACCESSIBLE, "Name", GLib.Variant("s", "x")], "org.freedesktop.DBus.Error.PropertyReadOnly")
    print(f"asked {checked} accessible objects about what lies outside them")
    return faults


def shown_control(app, name, role):
    for level in a11y.walk(app, only_shown=True):
        for node in level:
            if node.name == name and node.role == role and node.shown():
                return node
    return None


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


COMPONENT = "org.a11y.atspi.Component"
SCREEN, WINDOW, PARENT = 0, 1, 2  # the coordinate types


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return w > 0 and h > 0 and ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def moved(box, dx, dy):
    return (box[0] - dx, box[1] - dy, box[2], box[3])


def middle(box):
    return (box[0] + box[2] // 2, box[1] + box[3] // 2)


def geometry(app, window, expected):
    faults = []
    nodes = everything(app)
    frames = [node for node in app.children if node.role == "frame"]
    shown_at = {}
    for frame in frames:
        ok, box = ask(frame, COMPONENT, "GetExtents", "(u)", [SCREEN])
        if ok:
            shown_at[tuple(box[0])] = frame
    if window not in shown_at:
        return [f"the window is at {window} on the screen, but said to be at {list(shown_at)}"]
    frame = shown_at[window]
    ok, answer = ask(frame, COMPONENT, "GetExtents", "(u)", [WINDOW])
    if not ok or tuple(answer[0]) != (0, 0, *window[2:]):
        faults.append(f"the window in its own coordinates is at {answer}")
    ok, answer = ask(frame, COMPONENT, "GetExtents", "(u)", [PARENT + 1])
    if ok:
        faults.append(f"the window's extents in coordinates of no known type answered {answer!r}")
    parent_of = {child.ref: node for node in nodes for child in node.children}
    placed = 0
    for name, role in expected:
        found = [node for node in nodes if node.name == name and node.role == role and node.shown()]
        if not found:
            faults.append(f"no {role} named {name!r} shown")
        for node in found:
            faults += placement(node, frame, parent_of.get(node.ref), window)
        placed += len(found)
    print(f"placed {placed} controls in the window at {window}")
    return faults


def placement(node, frame, parent, window):
    """What is said about where one control is, against its place on the
    screen (which must lie inside the window)."""
    where = f"{node.role} {node.name!r}"
    faults = []

    def asked(interface, method, signature=None, arguments=()):
        ok, answer = ask(node, interface, method, signature, arguments)
        if not ok:
            faults.append(f"{where}: {method}{tuple(arguments)} failed: {answer}")
            return None
        return answer

    def agrees(what, got, want):
        if got is not None and tuple(got) != tuple(want):
            faults.append(f"{where}: {what} is {tuple(got)}, expected {tuple(want)}")

    screen = asked(COMPONENT, "GetExtents", "(u)", [SCREEN])
    if screen is None:
        return faults
    screen = tuple(screen[0])
    if not inside(screen, window):
        return faults + [f"{where} is said to be at {screen}, outside the window at {window}"]
    in_window = moved(screen, window[0], window[1])
    answer = asked(COMPONENT, "GetExtents", "(u)", [WINDOW])
    agrees("its place in the window", answer and answer[0], in_window)
    if parent is not None:
        ok, outer = ask(parent, COMPONENT, "GetExtents", "(u)", [SCREEN])
        answer = asked(COMPONENT, "GetExtents", "(u)", [PARENT])
        if ok:
            agrees("its place in its parent", answer and answer[0], moved(screen, *outer[0][:2]))
    agrees("its position on the screen", asked(COMPONENT, "GetPosition", "(u)", [SCREEN]), screen[:2])
    agrees("its position in the window", asked(COMPONENT, "GetPosition", "(u)", [WINDOW]), in_window[:2])
    agrees("its size", asked(COMPONENT, "GetSize"), screen[2:])
    x, y, w, h = screen
    points = [((x, y), True), ((x + w - 1, y + h - 1), True), (middle(screen), True),
              ((x - 1, y), False), ((x, y + h), False), ((x + w, y + h - 1), False)]
    for (px, py), within in points:
        for (ox, oy), kind in (((0, 0), SCREEN), (window[:2], WINDOW)):
            answer = asked(COMPONENT, "Contains", "(iiu)", [px - ox, py - oy, kind])
            if answer is not None and answer[0] != within:
                faults.append(f"{where}: Contains({px - ox}, {py - oy}, {kind}) says {answer[0]}")
    for (px, py), kind in ((middle(screen), SCREEN), (middle(in_window), WINDOW)):
        ok, at = ask(frame, COMPONENT, "GetAccessibleAtPoint", "(iiu)", [px, py, kind])
        if not ok or tuple(at[0]) != node.ref:
            faults.append(f"{where}: the window finds {at[0] if ok else at} at ({px}, {py}) "
                          f"in coordinates {kind}, not this control")
    ok, interfaces = ask(node, ACCESSIBLE, "GetInterfaces")
    if ok and TEXT in interfaces[0]:
        faults += text_placement(node, where, screen, window)
    return faults


def text_placement(node, where, screen, window):
    faults = []
    counted, count = ask(node, PROPERTIES, "Get", "(ss)", [TEXT, "CharacterCount"])
    ok, first = ask(node, TEXT, "GetCharacterExtents", "(iu)", [0, SCREEN])
    if not counted or not ok or count[0] == 0 or first[2] <= 0:
        return faults  # a display that keeps where its characters are to itself
    if not inside(first, screen):
        return [f"{where}: its first character is said to be at {first}, outside it at {screen}"]
    ok, answer = ask(node, TEXT, "GetCharacterExtents", "(iu)", [0, WINDOW])
    if not ok or answer != moved(first, *window[:2]):
        faults.append(f"{where}: its first character in the window is at {answer}, "
                      f"expected {moved(first, *window[:2])}")
    for (px, py), kind in ((middle(first), SCREEN), (middle(moved(first, *window[:2])), WINDOW)):
        ok, offset = ask(node, TEXT, "GetOffsetAtPoint", "(iiu)", [px, py, kind])
        if not ok or offset[0] != 0:
            faults.append(f"{where}: the character at ({px}, {py}) in coordinates {kind} is "
                          f"{offset[0] if ok else offset}, not the first")
    ok, whole = ask(node, TEXT, "GetRangeExtents", "(iiu)", [0, -1, SCREEN])
    if not ok or not inside(first, whole) or not inside(whole, screen):
        faults.append(f"{where}: its text is said to be at {whole}, its first character at "
                      f"{first}, the control at {screen}")
    return faults


def main(argv):
    if len(argv) < 2 or argv[1] not in ("sweep", "bounds", "act", "describe", "tree", "geometry") or \
            (argv[1] == "geometry" and len(argv) < 3) or (argv[1] in ("act", "describe") and len(argv) < 4):
        print(__doc__, file=sys.stderr)
        return 3
    app = a11y.application()
    if app is None:
        return 2
    if argv[1] in ("act", "describe"):
        node = shown_control(app, argv[2], argv[3])
        if node is None:
            return 1
        if argv[1] == "act":
            ok, answer = ask(node, "org.a11y.atspi.Action", "DoAction", "(i)", [0])
        else:
            ok, answer = ask(node, PROPERTIES, "Get", "(ss)", [ACCESSIBLE, "Description"])
        print(answer[0] if ok else answer)
        return 0 if ok else 1
    if argv[1] == "sweep":
        faults = sweep(app)
    elif argv[1] == "bounds":
        faults = bounds(app)
    elif argv[1] == "geometry":
        window = tuple(int(number) for number in argv[2].split())
        faults = geometry(app, window, [tuple(pair.split("=", 1)) for pair in argv[3:]])
    else:
        live = "--live" in argv[2:]
        expected = [tuple(pair.split("=", 1)) for pair in argv[2:] if pair != "--live"]
        faults = tree(app, expected, live)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
