#!/usr/bin/env python3
"""Checks that includes between the source folders run one way, from the top
of the program down, and that no two source units (a .h with its .cpp) need
each other, directly or in a circle.

check-includes.py SRC_DIR   -> prints what is wrong and exits 1, else exits 0
"""
import os
import re
import sys

# Top first: a folder may include its own files and those of folders below it.
LAYERS = ["app", "mainwindow", "import", "customers", "reminders", "valuelists", "operators", "controls",
          "spreadsheet", "data", "common"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

src = sys.argv[1]
units = {}  # "folder/name" -> set of "folder/name" it includes
problems = []
for folder in LAYERS:
    directory = os.path.join(src, folder)
    for name in sorted(os.listdir(directory)):
        stem, ext = os.path.splitext(name)
        if ext not in (".h", ".cpp"):
            continue
        unit = f"{folder}/{stem}"
        needs = units.setdefault(unit, set())
        with open(os.path.join(directory, name), encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target = included if "/" in included else f"{folder}/{included}"
            target_folder, target_name = target.split("/", 1)
            if target_folder not in LAYERS or not target_name.endswith(".h"):
                continue  # generated files (.moc) and files outside src
            if LAYERS.index(target_folder) < LAYERS.index(folder):
                problems.append(f"{folder}/{name} includes {included}: {target_folder}/ is above {folder}/")
            target_unit = os.path.splitext(target)[0]
            if target_unit != unit:
                needs.add(target_unit)

# A circle of units: depth-first search over the include graph.
state = {}
def visit(unit, path):
    state[unit] = "open"
    for other in sorted(units.get(unit, ())):
        if state.get(other) == "open":
            circle = path[path.index(other):] + [other]
            problems.append("units need each other: " + " -> ".join(circle))
        elif other not in state:
            visit(other, path + [other])
    state[unit] = "done"

for unit in sorted(units):
    if unit not in state:
        visit(unit, [unit])

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
