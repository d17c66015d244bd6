#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Every command, status-field, valve-box and message-table id is defined once,
# by name, in src/core/command_ids.h, control_ids.h and message_codes.h; this
# fails when a value is given a second name there, when another file defines
# a constant of its own for one of them, or when a call that takes such an id
# is written with the bare number.
#
#   python3 scripts/check-ids.py [SOURCE_DIR]
import re
import sys
from pathlib import Path

root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
headers = {
    "command": root / "src/core/command_ids.h",
    "control": root / "src/core/control_ids.h",
    "message": root / "src/core/message_codes.h",
}
definition = re.compile(r"\b(k\w+)\s*=\s*(\d+)\b")
problems = []

# 1. Within a kind, each value has one name.
ids = {}  # value -> kind, for the values the headers own
for kind, path in headers.items():
    seen = {}
    for n, line in enumerate(path.read_text().splitlines(), 1):
        for name, value in definition.findall(line.split("//")[0]):
            value = int(value)
            if name == "kCount":  # the valve boxes after the first
                first = next(v for v, k in seen.items() if k == "kFirst")
                for v in range(first + 1, first + value):
                    ids.setdefault(v, kind)
                continue
            if value in seen:
                problems.append(f"{path}:{n}: {name} = {value} repeats {seen[value]}")
            seen[value] = name
            ids.setdefault(value, kind)

# 2. No other file names one of these ids itself. A constant counts as an id
# when its name says so (Command, Field, Status, Box, Message) and its value
# is one of the ids of that kind.
id_name = {
    "command": re.compile(r"Command|^kCmd"),
    "control": re.compile(r"Field|Status|Box"),
    "message": re.compile(r"Message"),
}
# 3. Calls and tables that take an id, written with a bare number.
bare = re.compile(
    r"\b(?:command|setCommandHandler|menuAction|setMenuChecked|setMenuText|insertMenuItem|"
    r"removeMenuItem|setStatusField|setGraphStatusField|showStatusField|statusFieldText|"
    r"showMessageCode|valveBox|valveBoxChecked)\(\s*(\d{3})\b"
    # the window's small objects: commands.set, menu.setChecked, status.set, messages.show, ...
    r"|(?:\.|->)(?:set|has|setChecked|isChecked|setText|text|insertItem|removeItem|action|show|"
    r"field|statusField|button)\(\s*(\d{1,3})\b"
    r"|\{Kind::\w+,\s*(\d{3})\b"  # the window's control table
    r"|\{\s*(\d{3}),\s*\""  # menu items
    r"|Qt::Key_\w+,\s*(\d{3})\}"  # accelerators
)
sources = [
    p
    for d in ("src", "resources")
    for p in (root / d).rglob("*")
    if p.suffix in (".h", ".cpp") and p not in headers.values()
]
for path in sorted(sources):
    for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        code = line.split("//")[0]
        for name, value in definition.findall(code):
            kind = ids.get(int(value))
            if kind and "constexpr" in code and id_name[kind].search(name):
                problems.append(f"{path}:{n}: {name} = {value} defines a {kind} id again")
        for m in bare.finditer(code):
            value = next(g for g in m.groups() if g)
            if int(value) in ids:
                problems.append(f"{path}:{n}: bare id {value} (use its name)")

for p in problems:
    print(p)
print(f"check-ids: {len(ids)} ids, {len(sources)} files, {len(problems)} problems")
sys.exit(1 if problems else 0)
