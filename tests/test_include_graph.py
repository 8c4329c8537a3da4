#!/usr/bin/env python3
"""scripts/include_graph.py on small trees: each fault it must name, one
row each, and the includes it must let pass."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "scripts", "include_graph.py")

# A tree every check passes: link/ below the features, app/ above both, the
# ui layer below everything and the only place of Qt.
CLEAN = {
    "link/frame.h": '#include "ui/ui.h"\n',
    "link/receive.cpp": '#include "link/frame.h"\n#include "link/dispatch.h"\n',
    "link/dispatch.h": "#include <span>\n",
    "monitor/realtime.cpp": '#include "link/frame.h"\n#include "link/protocol.h"\n',
    "app/callbacks.cpp": '#include "monitor/realtime.h"\n#include "link/dispatch.h"\n',
    "ui/ui.h": "#include <cstddef>\n",
    "ui/widgets.cpp": "#include <QWidget>\n#include <QtCore/QTimer>\n#include \"ui/ui.h\"\n",
}

# (what the row shows, files added to CLEAN, exit status, text on stderr)
CASES = [
    ("a clean tree passes", {}, 0, ""),
    ("link/ including a feature", {"link/receive.cpp": '#include "monitor/realtime.h"\n'},
     1, "link/ includes a feature: link/receive -> monitor/realtime"),
    ("link/ including the files feature", {"link/connect.cpp": '#include "files/history.h"\n'},
     1, "link/ includes a feature: link/connect -> files/history"),
    ("a Qt class in a logic header", {"monitor/plot.h": "#include <QTimer>\n"},
     1, "a logic file includes a Qt header: monitor/plot.h <QTimer>"),
    ("a Qt module path in a logic file", {"params/pages.cpp": "#include <QtCore/QString>\n"},
     1, "a logic file includes a Qt header: params/pages.cpp <QtCore/QString>"),
    ("a Qt lower-case header", {"app/main.cpp": "#  include <qglobal.h>\n"},
     1, "a logic file includes a Qt header: app/main.cpp <qglobal.h>"),
    ("the ui layer including logic", {"ui/panels.cpp": '#include "link/frame.h"\n'},
     1, "the ui layer includes a logic header: ui/panels -> link/frame"),
    ("a circle", {"calib/a.h": '#include "calib/b.h"\n', "calib/b.h": '#include "calib/a.h"\n'},
     1, "circle: calib/a -> calib/b -> calib/a"),
    ("the standard library and app/ stay allowed in link/",
     {"link/connect.cpp": '#include <queue>\n#include "app/messages.h"\n'}, 0, ""),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**CLEAN, **files}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "a", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root],
                              capture_output=True, text=True)
        return done.returncode, done.stderr


def main():
    failed = 0
    for what, files, status, text in CASES:
        code, stderr = run(files)
        if code != status or text not in stderr or (status == 0 and stderr):
            failed += 1
            print(f"FAIL {what}: exit {code}, stderr {stderr!r}")
        else:
            print(f"ok   {what}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
