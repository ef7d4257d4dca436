#!/usr/bin/env python3
"""Checks that the lower folders use no widget: no object file of common/,
data/ or spreadsheet/ refers to a symbol of the Qt Widgets library, but for the
windows and boxes that live there.

check-widgets.py OBJECT...  -> prints what is wrong and exits 1, else exits 0
                               (77 when nm or the Widgets library is missing)
"""
import glob
import os
import re
import shutil
import subprocess
import sys

CHECKED = ("common", "data", "spreadsheet")
# The one place of widgets in each floor: message boxes and file dialogs, the
# waiting panel, the base dialog, the named-control helpers, the one-line input
# helper, the application object of the app-wide handler, and the two windows of data/.
ALLOWED = {
    "common/messages", "common/waitingpanel", "common/basedialog", "common/namedcontrols",
    "common/textinput", "common/exceptionhandler",
    "data/serverwindow", "data/datamaintenancewindow",
}

libraries = glob.glob("/usr/lib/*/libQt6Widgets.so.6")
if not shutil.which("nm") or not libraries:
    print("nm or libQt6Widgets.so.6 not found")
    sys.exit(77)

def symbols(arguments):
    output = subprocess.run(["nm", *arguments], capture_output=True, text=True, check=True).stdout
    return {line.split()[-1].split("@")[0] for line in output.splitlines() if line.strip()}

widgets = symbols(["-D", "--defined-only", libraries[0]])
unit = re.compile(r"/(%s)/([^/]+)\.cpp\.o$" % "|".join(CHECKED))
problems = []
for path in sys.argv[1:]:
    match = unit.search(path)
    if not match or f"{match.group(1)}/{match.group(2)}" in ALLOWED:
        continue
    used = sorted(symbols(["--undefined-only", path]) & widgets)
    if used:
        demangled = subprocess.run(["c++filt", *used[:3]], capture_output=True, text=True).stdout.split("\n")
        problems.append(f"{match.group(1)}/{match.group(2)}.cpp uses widgets: " + "; ".join(filter(None, demangled)))
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
