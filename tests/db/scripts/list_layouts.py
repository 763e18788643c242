#!/usr/bin/env python3
"""Lists the paper space layouts of a drawing as ezdxf reads them: name,
paper size, entity count, and each model space viewport's centre, size,
scale (paper units per model unit) and view centre."""
import sys

import ezdxf


def number(value):
    return ("%.4f" % value).rstrip("0").rstrip(".")


doc = ezdxf.readfile(sys.argv[1])
for name in doc.layout_names_in_taborder():
    if name == "Model":
        continue
    layout = doc.layouts.get(name)
    width, height = layout.dxf.paper_width, layout.dxf.paper_height
    line = "%s %s %s entities %d" % (name, number(width), number(height), len(layout))
    for viewport in layout.query("VIEWPORT"):
        if viewport.dxf.id == 1:
            continue
        line += " viewport %s %s %s %s scale %s centre %s %s" % (
            number(viewport.dxf.center.x), number(viewport.dxf.center.y), number(viewport.dxf.width),
            number(viewport.dxf.height), number(viewport.dxf.height / viewport.dxf.view_height),
            number(viewport.dxf.view_center_point.x), number(viewport.dxf.view_center_point.y))
    print(line)
