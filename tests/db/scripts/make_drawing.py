"""Writes a drawing with many kinds of entities and objects, extended data,
extension dictionaries and xrecords, for the round-trip tests of the host's
drawing database. Usage: make_drawing.py OUT.dxf [VERSION]"""

import sys

import ezdxf
from ezdxf.math import Vec3

out = sys.argv[1]
version = sys.argv[2] if len(sys.argv) > 2 else "R2018"
doc = ezdxf.new(version, setup=True)
msp = doc.modelspace()

doc.layers.add("Gelände", color=3, linetype="DASHED")
doc.layers.add("Wasser", color=5)
doc.styles.add("Beschriftung", font="arial.ttf")
doc.appids.add("CHVT_TEST")

msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "Gelände", "color": 1, "lineweight": 35})
r12 = version == "R12"
if not r12:
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (5, 5, 1, 2, 0), (10, 0)], format="xyseb",
                       dxfattribs={"layer": "Wasser", "closed": True})
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"color": 2})
msp.add_text("Höhe 12,50 m", dxfattribs={"style": "Beschriftung", "height": 2.5, "rotation": 30}) \
    .set_placement((3, 4), align=ezdxf.enums.TextEntityAlignment.MIDDLE_RIGHT)
msp.add_circle((5, 5), 2)
msp.add_arc((5, 5), 3, 10, 80)
msp.add_point((1, 2, 3))
if not r12:
    msp.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.5)
    msp.add_spline([(0, 0), (2, 3), (5, 1), (8, 4)])
    msp.add_mtext("Zeile 1\\PZeile 2", dxfattribs={"char_height": 1.5})
msp.add_polyline2d([(0, 0), (3, 1), (6, 0)], dxfattribs={"layer": "Wasser"})
msp.add_polyline3d([(0, 0, 0), (3, 1, 2), (6, 0, 4)])
if not r12:
    hatch = msp.add_hatch(color=4)
    hatch.paths.add_polyline_path([(0, 0), (4, 0), (4, 4), (0, 4)], is_closed=True)
    msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(10, 0)).render()

block = doc.blocks.new("Marke", base_point=(1, 1))
block.add_line((0, 0), (2, 2), dxfattribs={"color": 0})
block.add_circle((1, 1), 0.5, dxfattribs={"layer": "Wasser"})
block.add_attdef("NR", (0, -1), dxfattribs={"height": 0.5})
ref = msp.add_blockref("Marke", (20, 20), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45})
ref.add_attrib("NR", "17", (20, 19))

# Extended data, an extension dictionary with an xrecord, and records of
# the named objects dictionary.
line = msp.add_line((0, 10), (10, 10))
line.set_xdata("CHVT_TEST", [(1000, "Profil"), (1040, 1.25), (1070, 7), (1010, (1, 2, 3))])
if not r12:
    xdict = line.new_extension_dict()
    xr = xdict.add_xrecord("CHVT_LINE")
    xr.reset([(1, "an der Linie"), (90, 3)])

    apps = doc.rootdict.add_new_dict("CHVT_Applications")
    settings = apps.add_xrecord("CHVT_Profiles_Settings")
    settings.reset([(1, "Version_1.0"), (90, 100), (90, -50000), (40, 0.1), (40, 1e-300), (40, 123456.789012345678),
                    (1, ""), (1, "Überschrift äöü ß"), (330, doc.layers.get("Wasser").dxf.handle),
                    (10, (1.5, 2.5, 3.5)), (70, 12), (290, 1), (1071, 65537), (300, "x")])
    nested = apps.add_new_dict("Verschachtelt")
    nested.add_xrecord("Innen").reset([(1, "tief"), (40, -0.0)])

    group = doc.groups.new("Gruppe1")
    group.extend([line])

    psp = doc.layout("Layout1")
    psp.add_line((0, 0), (100, 100))

doc.header["$LTSCALE"] = 0.5
doc.header["$DIMZIN"] = 8
# Drawings before 2007 are 8-bit text (code page 1252), later ones UTF-8.
doc.saveas(out)
