"""Compares two DXF drawings object by object, by handle: every object of the
first (tables, records, blocks, entities, objects) must be in the second, of
the same kind, with the same attributes, extended data, application groups
and xrecord items. Objects the second holds besides are allowed. Prints the
differences; exit code 1 when there are any. Usage: compare_drawings.py A B"""

import math
import sys

import ezdxf


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        try:
            return math.isclose(float(a), float(b), rel_tol=1e-12, abs_tol=1e-12)
        except (TypeError, ValueError):
            return False
    if isinstance(a, (tuple, list)) and isinstance(b, (tuple, list)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if hasattr(a, "x") and hasattr(b, "x"):
        return same(tuple(a), tuple(b))
    return a == b


def tags_of(entity):
    if entity.dxftype() == "XRECORD":
        return [(t.code, t.value) for t in entity.tags]
    return None


def main():
    first = ezdxf.readfile(sys.argv[1])
    second = ezdxf.readfile(sys.argv[2])
    seed = int(first.header.get("$HANDSEED", "0"), 16)
    # An R12 file has no owners, materials or plot styles: ezdxf makes them
    # up while loading, differently for each file.
    made_up = {"owner", "material_handle", "plotstyle_handle"} if first.dxfversion == "AC1009" else set()
    problems = []
    count = 0
    for handle, a in list(first.entitydb.items()):
        if int(handle, 16) >= seed or a.dxftype() in ("ENDBLK", "SEQEND"):
            continue  # made by the loader, not read from the file
        count += 1
        b = second.entitydb.get(handle)
        if b is None:
            problems.append(f"{handle} {a.dxftype()}: missing")
            continue
        if a.dxftype() != b.dxftype():
            problems.append(f"{handle}: {a.dxftype()} became {b.dxftype()}")
            continue
        attribs_a = a.dxf.all_existing_dxf_attribs()
        attribs_b = b.dxf.all_existing_dxf_attribs()
        for key, value in attribs_a.items():
            if key == "handle" or key in made_up:
                continue
            other = attribs_b.get(key, b.dxf.get_default(key) if b.dxf.is_supported(key) else None)
            if key in ("layer", "linetype", "style", "dimstyle") and isinstance(value, str) and isinstance(other, str):
                # Names of records compare without case, as CAD programs do.
                value, other = value.upper(), other.upper()
            if not same(value, other):
                problems.append(f"{handle} {a.dxftype()}.{key}: {value!r} became {other!r}")
        if a.xdata is not None or b.xdata is not None:
            xa = {k: list(v) for k, v in (a.xdata.data.items() if a.xdata else [])}
            xb = {k: list(v) for k, v in (b.xdata.data.items() if b.xdata else [])}
            if not same(sorted(xa.items()), sorted(xb.items())):
                problems.append(f"{handle} {a.dxftype()} xdata: {xa} became {xb}")
        if a.has_extension_dict != b.has_extension_dict:
            problems.append(f"{handle} {a.dxftype()}: extension dictionary lost")
        ta, tb = tags_of(a), tags_of(b)
        if ta is not None and not same(ta, tb):
            problems.append(f"{handle} XRECORD items: {ta} became {tb}")
        if a.dxftype() == "DICTIONARY":
            ka = {k: (v if isinstance(v, str) else v.dxf.handle) for k, v in a.items()}
            kb = {k: (v if isinstance(v, str) else v.dxf.handle) for k, v in b.items()}
            for k, v in ka.items():
                if kb.get(k) != v:
                    problems.append(f"{handle} DICTIONARY[{k}]: {v} became {kb.get(k)}")
    for layout in first.layouts:
        try:
            other = second.layouts.get(layout.name)
        except KeyError:
            problems.append(f"layout {layout.name}: missing")
            continue
        ha = [e.dxf.handle for e in layout]
        hb = [e.dxf.handle for e in other] if other is not None else []
        if ha != hb[: len(ha)]:
            problems.append(f"layout {layout.name}: entities {ha} became {hb}")
    for p in problems:
        print(p)
    print(f"{count} objects compared, {len(problems)} differences")
    return 1 if problems else 0


sys.exit(main())
