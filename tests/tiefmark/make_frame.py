#!/usr/bin/env python3
"""A small frame of one's own for `tiefmark sheets --frame`: an A3 sheet
(420 x 297 mm) with its border and a title block at the lower right whose
fields are attribute definitions, as a block that model space inserts.

    make_frame.py FRAME.dxf [model]

With "model" the frame stands in model space itself (a drawing made to be
inserted), without a block.
"""
import sys

import ezdxf

path = sys.argv[1]
in_model = len(sys.argv) > 2 and sys.argv[2] == "model"
doc = ezdxf.new("R2013")
doc.layers.add("Rahmen", color=3, lineweight=50)
doc.layers.add("Felder", color=5)
doc.styles.add("Schild", font="arial.ttf")
target = doc.modelspace() if in_model else doc.blocks.new("Eigener Rahmen", base_point=(0, 0))

def line(a, b):
    target.add_line(a, b, dxfattribs={"layer": "Rahmen"})

for a, b in [((0, 0), (420, 0)), ((420, 0), (420, 297)), ((420, 297), (0, 297)), ((0, 297), (0, 0))]:
    line(a, b)
# The title block: 150 x 30 mm at the lower right.
for a, b in [((270, 0), (270, 30)), ((270, 30), (420, 30)), ((270, 15), (420, 15))]:
    line(a, b)
fields = [
    ("PROJEKT", "Projekt", (272, 22)),
    ("TITEL", "Titel", (272, 17)),
    ("Blatt", "Blatt", (272, 7)),           # tags compare ignoring case
    ("MAßSTAB", "Maßstab", (340, 7)),       # and with ß as SS
    ("HÖHENSYSTEM", "Höhensystem", (340, 2)),
    ("STATIONIERUNG", "Stationierung", (272, 2)),
    ("GEPRUEFT", "Geprüft", (380, 22)),     # no field of tiefmark: keeps its default
]
for tag, prompt, at in fields:
    target.add_attdef(tag, at, dxfattribs={"layer": "Felder", "height": 2.5, "style": "Schild", "prompt": prompt}) \
        .dxf.text = "-"
target.add_attdef("FIRMA", (380, 17), dxfattribs={"layer": "Felder", "height": 2.5, "flags": 2}).dxf.text = \
    "Ingenieurbüro Probe"   # constant: shown by the block itself
if not in_model:
    doc.modelspace().add_blockref("Eigener Rahmen", (0, 0))
doc.saveas(path)
