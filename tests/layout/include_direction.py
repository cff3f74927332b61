#!/usr/bin/env python3
"""Includes run one way.

Under src/: logic -> interfaces <- adapters.  Under desk/: floors, each
standing on the ones below it: records (the rules), store, http (the
exchange, the gate and the HTTP library's adapter), auth, then the rooms
api and pages; cli wires them all, as src/app/ does for the tool.
Each folder may include only the folders listed for it.  Prints every
include that breaks the rule and exits 1, else prints the count checked
and exits 0.
Usage: include_direction.py [SRC_DIR [DESK_DIR]]
"""
import pathlib
import re
import sys

BASE = {"qtcompat"}  # spellings of Qt itself, usable everywhere
ALLOWED = {
    "interfaces": {"interfaces"},
    "diagdata": {"diagdata"},
    "qtcompat": set(),
    "link": {"link", "interfaces", "messages"},
    "commands": {"commands", "link", "interfaces"},
    "messages": {"messages", "interfaces"},
    "workstation": {"workstation", "commands", "link", "messages", "interfaces", "diagdata"},
    "platform": {"platform", "interfaces"},
}
DESK_ALLOWED = {
    "records": {"records", "diagdata"},
    "store": {"store", "records", "diagdata"},
    "dealers": {"dealers", "store", "records", "diagdata"},
    "alerts": {"alerts", "store", "records", "diagdata"},
    "http": {"http", "store", "records", "diagdata"},
    "auth": {"auth", "http", "store", "records", "diagdata"},
    "ops": {"ops", "http", "store", "records", "diagdata"},
    "api": {"api", "auth", "http", "dealers", "store", "records", "diagdata"},
    "pages": {"pages", "auth", "http", "alerts", "dealers", "store", "records", "diagdata"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def findings(src, rules=None):
    rules = ALLOWED if rules is None else rules
    checked, broken = 0, []
    for folder, allowed in rules.items():
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                checked += 1
                if match.group(1) not in allowed | BASE:
                    broken.append(f"{path.relative_to(src)}:{number}: {folder}/ includes {match.group(1)}/")
    return checked, broken


def main():
    root = pathlib.Path(__file__).parents[2]
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "src")
    desk = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else root / "desk")
    checked, broken = findings(src)
    desk_checked, desk_broken = findings(desk, DESK_ALLOWED)
    checked += desk_checked
    broken += [f"desk/{line}" for line in desk_broken]
    for line in broken:
        print(line)
    print(f"{checked} includes checked, {len(broken)} against the direction")
    return 1 if broken or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
