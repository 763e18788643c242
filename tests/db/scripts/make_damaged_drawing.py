"""Writes a drawing whose references an auditor must repair: linetypes, text
and dimension styles, a layer and a block that the tables lack, a material
and a plot style that do not exist. Prints the handles of the damaged
objects as JSON (an empty text for what the version lacks).
Usage: make_damaged_drawing.py OUT.dxf VERSION (R12 to R2018)"""

import json
import sys

import ezdxf

out, version = sys.argv[1], sys.argv[2]
doc = ezdxf.new(version, setup=True)
msp = doc.modelspace()
modern = version != "R12"
doc.layers.add("Fluss")
damaged = {}
damaged["line"] = msp.add_line((0, 0), (1, 1), dxfattribs={"layer": "Fluss", "linetype": "STRICH"}).dxf.handle
damaged["text"] = msp.add_text("Titel", dxfattribs={"style": "Schrift"}).dxf.handle
circle = msp.add_circle((0, 0), 1, dxfattribs={"linetype": "PUNKT", "layer": "Ufer"})
damaged["circle"] = circle.dxf.handle
msp.add_blockref("Marke", (5, 5))
damaged["mtext"] = damaged["dimension"] = damaged["layer"] = damaged["material"] = ""
if modern:
    damaged["mtext"] = msp.add_mtext("Zeile", dxfattribs={"style": "Schrift"}).dxf.handle
    dimension = msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(10, 0))
    dimension.render()
    dimension.dimension.dxf.dimstyle = "Querprofil"
    damaged["dimension"] = dimension.dimension.dxf.handle
    if version >= "R2007":  # materials came with 2007
        circle.dxf.material_handle = "FFFF0"
        damaged["material"] = circle.dxf.handle
    layer = doc.layers.get("Fluss")
    layer.dxf.plotstyle_handle = "FFFF1"
    damaged["layer"] = layer.dxf.handle
doc.saveas(out)
print(json.dumps(damaged))
