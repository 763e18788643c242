"""Writes the example site plan Lageplan_Lauter.dxf (run with Debian's python3,
which carries ezdxf). The drawing holds what users' drawings hold and the
host does not model itself: hatches, attributes, multi-line text, points with
extended data of another application and an extension record of its own."""
import math
import sys

import ezdxf

doc = ezdxf.new("R2018", setup=True)
doc.header["$INSUNITS"] = 6  # metres
msp = doc.modelspace()
for name, color, linetype in [("Gewaesser", 5, "CONTINUOUS"), ("Boeschung", 3, "DASHED"),
                              ("Bebauung", 8, "CONTINUOUS"), ("Beschriftung", 7, "CONTINUOUS"),
                              ("Profilspuren", 1, "DASHDOT"), ("Bewuchs", 82, "CONTINUOUS")]:
    doc.layers.add(name, color=color, linetype=linetype)

# River banks, the water surface and the embankment crests.
left = [(x, 40 + 6 * math.sin(x / 35.0)) for x in range(-20, 141, 8)]
right = [(x, y - 24 - 2 * math.cos(x / 20.0)) for x, y in left]
msp.add_lwpolyline(left, dxfattribs={"layer": "Gewaesser"})
msp.add_lwpolyline(right, dxfattribs={"layer": "Gewaesser"})
hatch = msp.add_hatch(color=151, dxfattribs={"layer": "Gewaesser"})
hatch.paths.add_polyline_path(left + list(reversed(right)), is_closed=True)
msp.add_lwpolyline([(x, y + 9) for x, y in left], dxfattribs={"layer": "Boeschung"})
msp.add_lwpolyline([(x, y - 8) for x, y in right], dxfattribs={"layer": "Boeschung"})

for i, (x, y) in enumerate([(5, 70), (30, 72), (95, 66)]):
    msp.add_lwpolyline([(x, y), (x + 14, y), (x + 14, y + 10), (x, y + 10)], close=True,
                       dxfattribs={"layer": "Bebauung"})
    msp.add_text(f"Nr. {i + 2}", height=1.8, dxfattribs={"layer": "Beschriftung"}).set_placement((x + 2, y + 4))

tree = doc.blocks.new("BAUM")
tree.add_circle((0, 0), 2.0, dxfattribs={"color": 0})
tree.add_line((-2, 0), (2, 0), dxfattribs={"color": 0})
tree.add_attdef("ART", (0, -3), dxfattribs={"height": 0.8})
for x, y, kind in [(10, 55, "Erle"), (22, 57, "Weide"), (70, 10, "Pappel"), (120, 15, "Erle")]:
    msp.add_blockref("BAUM", (x, y), dxfattribs={"layer": "Bewuchs"}).add_auto_attribs({"ART": kind})

msp.add_line((60, 80), (60, -5), dxfattribs={"layer": "Profilspuren"})
msp.add_text("Profil km 12+450", height=2.5, rotation=90,
             dxfattribs={"layer": "Beschriftung"}).set_placement((58, 60))
msp.add_text("Lauter", height=4, dxfattribs={"layer": "Beschriftung", "color": 5}).set_placement((100, 30))

doc.appids.new("VERMESSUNG")
point = msp.add_point((60, 46), dxfattribs={"layer": "Profilspuren"})
point.set_xdata("VERMESSUNG", [(1000, "Festpunkt FP 17"), (1040, 247.912), (1070, 17)])
record = doc.rootdict.add_xrecord("VERMESSUNG_PROJEKT")
record.reset([(1, "Hochwasserschutz Lauter"), (40, 12.45), (90, 2026)])
msp.add_mtext("Lageplan M 1:500\\PHochwasserschutz Lauter",
              dxfattribs={"layer": "Beschriftung", "char_height": 2.5}).set_location((-20, 95))

doc.saveas(sys.argv[1] if len(sys.argv) > 1 else "Lageplan_Lauter.dxf")
