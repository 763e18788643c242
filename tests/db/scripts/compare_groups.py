"""Compares two DXF drawings group by group: every header variable, class and
object (tables, records, blocks, entities, objects, by handle) of the first
must be in the second with the same groups in the same order. The second may
differ only where a writer of a modern file rightly differs:

- numbers compare by value ("1" and "1.0", "  7" and "7"), handles ignoring
  case, and the names of records an entity uses (groups 6, 7, 8) ignoring
  case, as CAD programs compare names; texts compare as the format's caret
  notation reads ("x^2" and "x^ 2" are both x, caret, 2);
- the header's version, code page and handle seed are the writer's;
- a VERTEX, ATTRIB or SEQEND is owned by the entity it follows;
- a group the first leaves out at its default may be written (DEFAULTS).

Objects the second holds besides are allowed. Prints the differences; exit
code 1 when there are any. Usage: compare_groups.py A B"""

import difflib
import re
import sys

from ezdxf.lldxf.types import HEX_HANDLE_CODES, TYPE_TABLE

WRITERS_OWN = {"$ACADVER", "$DWGCODEPAGE", "$HANDSEED"}
NAME_CODES = {6, 7, 8}
FOLLOWERS = {"VERTEX", "ATTRIB", "SEQEND"}
# Groups the host writes even at their default, per kind: (code, value).
DEFAULTS = {
    "TEXT": {(50, 0.0), (41, 1.0), (51, 0.0), (7, "STANDARD"), (72, 0), (73, 0)},
    "BLOCK_RECORD": {(70, 0), (280, 1), (281, 0)},
    # Paper space's BLOCK and ENDBLK say that they lie in paper space.
    "BLOCK": {(67, 1)},
    "ENDBLK": {(67, 1)},
}


def read_groups(path):
    data = open(path, "rb").read()
    # Drawings before 2007 are 8-bit text (code page 1252), later ones UTF-8.
    modern = any(f"AC10{n}".encode() in data[:4096] for n in range(21, 40))
    text = data.decode("utf-8" if modern else "cp1252")
    lines = text.replace("\r\n", "\n").split("\n")
    return [(int(lines[i]), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def caret_decoded(text):
    """A text in the DXF's caret notation read: ^J a line feed, "^ " a caret."""
    def control(match):
        c = match.group(1)
        return "^" if c == " " else chr(ord(c) ^ 0x40)
    return re.sub(r"\^([@-_? ])", control, text)


def value_of(code, value):
    if code in HEX_HANDLE_CODES:
        return int(value, 16) if value.strip() else 0
    kind = TYPE_TABLE.get(code, str)
    if kind in (int, float):
        return kind(float(value)) if kind is int else float(value)
    if code in NAME_CODES:
        return caret_decoded(value).upper()
    return caret_decoded(value)


def sections(groups):
    """Header variables, classes and objects, each a list of groups, by key."""
    found = {}
    section = None
    current = None
    for code, value in groups:
        if code == 0 and value in ("SECTION", "ENDSEC", "ENDTAB", "EOF"):
            current = None
            section = None if value != "SECTION" else "?"
            continue
        if section == "?" and code == 2:
            section = value
            continue
        if section == "HEADER":
            if code == 9:
                current = found.setdefault(("HEADER", value), [])
            elif current is not None:
                current.append((code, value))
            continue
        if code == 0:
            current = [(code, value)]
            found.setdefault(("pending", section), []).append(current)
        elif current is not None:
            current.append((code, value))
    keyed = {k: v for k, v in found.items() if k[0] == "HEADER"}
    for (_, section), objects in ((k, v) for k, v in found.items() if k[0] == "pending"):
        for groups_of in objects:
            kind = groups_of[0][1]
            if section == "CLASSES":
                name = next((v for c, v in groups_of if c == 1), "")
                keyed[("CLASS", name)] = groups_of
                continue
            handle = next((v for c, v in groups_of[1:3] if c in (5, 105)), None)
            if handle is not None:
                keyed[(kind, int(handle, 16))] = groups_of
    return keyed


def without_owner(groups):
    owner = next((i for i, (c, _) in enumerate(groups[:6]) if c == 330), None)
    return groups if owner is None else groups[:owner] + groups[owner + 1:]


def differences(kind, first, second):
    """The groups of `first` that `second` lacks or changed, in words."""
    if kind in FOLLOWERS:
        first, second = without_owner(first), without_owner(second)
    a = [(c, value_of(c, v)) for c, v in first]
    b = [(c, value_of(c, v)) for c, v in second]
    allowed = DEFAULTS.get(kind, set())
    matcher = difflib.SequenceMatcher(a=a, b=b, autojunk=False)
    problems = []
    for op, a0, a1, b0, b1 in matcher.get_opcodes():
        if op == "equal" or (op == "insert" and all(g in allowed for g in b[b0:b1])):
            continue
        problems.append(f"{first[a0:a1]} became {second[b0:b1]}")
    return problems


def main():
    first = sections(read_groups(sys.argv[1]))
    second = sections(read_groups(sys.argv[2]))
    problems = []
    for key, groups in first.items():
        if key[0] == "HEADER" and key[1] in WRITERS_OWN:
            continue
        other = second.get(key)
        if other is None:
            problems.append(f"{key}: missing")
            continue
        kind = key[0] if key[0] != "HEADER" else ""
        for p in differences(kind, groups, other):
            problems.append(f"{key}: {p}")
    for p in problems:
        print(p)
    print(f"{len(first)} header variables, classes and objects compared, {len(problems)} differences")
    return 1 if problems else 0


sys.exit(main())
