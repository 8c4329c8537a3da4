#!/usr/bin/python3
"""The assistive-technology side of bench_a11y: finds the program named
APP on the accessibility bus, then asks REQUESTS times, one request after
the other, the accessible name and the states of its main window, as a
screen reader does on every focus change, and prints the time of each
request in milliseconds, one a line.

  bench_a11y_client.py APP REQUESTS

Exits 2 when the program does not appear on the bus within 10 s."""
import os
import sys
import time

# The connection to the accessibility bus is the end-to-end run's own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from a11y import BUS  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"


def call(bus_name, path, interface, method, arguments=None):
    return BUS.call_sync(bus_name, path, interface, method, arguments, None,
                         Gio.DBusCallFlags.NONE, 20000, None).unpack()


def name_of(ref):
    return call(*ref, PROPERTIES, "Get", GLib.Variant("(ss)", (ACCESSIBLE, "Name")))[0]


def find_window(app_name):
    root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for app in call(*root, ACCESSIBLE, "GetChildren")[0]:
            try:
                if name_of(tuple(app)) == app_name:
                    windows = call(*tuple(app), ACCESSIBLE, "GetChildren")[0]
                    if windows:
                        return tuple(windows[0])
            except GLib.Error:
                pass
        time.sleep(0.1)
    return None


def main():
    app_name, requests = sys.argv[1], int(sys.argv[2])
    window = find_window(app_name)
    if window is None:
        sys.exit(2)
    for _ in range(requests):
        start = time.perf_counter()
        name_of(window)
        call(*window, ACCESSIBLE, "GetState")
        print("%.3f" % ((time.perf_counter() - start) * 1000), flush=True)
        time.sleep(0.01)


main()
