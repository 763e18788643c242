"""Writes a drawing full of styles and layouts, the parts of a user's drawing
that the host keeps without modelling them: dimension styles (with a text
fill colour), multi-leader styles, a table style, visual styles, materials,
page layouts with viewports, dimensions and multi-leaders using them.
Usage: make_styles_drawing.py OUT.dxf VERSION (R2000 to R2018)"""

import sys

import ezdxf
from ezdxf.lldxf.extendedtags import ExtendedTags
from ezdxf.lldxf.types import dxftag
from ezdxf.math import Vec2

out, version = sys.argv[1], sys.argv[2]
doc = ezdxf.new(version, setup=True)
msp = doc.modelspace()

doc.layers.add("Bemaßung", color=1)
# ezdxf puts viewports on this layer without adding it to the table, which
# reading would repair; the drawing is to be read as it is.
doc.layers.add("VIEWPORTS")
style = doc.dimstyles.duplicate_entry("EZDXF", "Querprofil")
style.dxf.dimtxt = 3.5
style.dxf.dimclrt = 5
style.dxf.dimtfill = 2
style.dxf.dimtfillclr = 3
style.dxf.dimblk = "OPEN"
doc.dimstyles.get("EZDXF").dxf.dimtfill = 1

mleader_style = doc.mleader_styles.duplicate_entry("Standard", "Pegel")
mleader_style.dxf.char_height = 2.5
mleader_style.dxf.arrow_head_size = 1.5

material = doc.materials.new("Beton")
material.dxf.description = "Sohle und Böschung"
material.dxf.diffuse_color_factor = 0.75

# ezdxf makes no table styles; this one is put together group for group as
# the format defines it: the table's own part, then one part per cell style
# (data, header, title), each with the same group codes again.
cell_style = [(7, "Standard"), (140, 0.18), (170, 2), (62, 0), (63, 7), (283, 0), (90, 512), (91, 0), (1, "")]
cell_style += [(code, -2) for code in range(274, 280)] + [(code, 1) for code in range(284, 290)]
cell_style += [(code, 0) for code in range(64, 70)]
table_style_tags = [(0, "TABLESTYLE"), (5, doc.entitydb.next_handle()), (330, doc.rootdict.dxf.handle),
                    (100, "AcDbTableStyle"), (280, 0), (3, "Tabelle der Pegel"), (70, 0), (71, 0), (40, 0.06),
                    (41, 0.06), (280, 0), (281, 0)] + cell_style * 3
table_styles = doc.rootdict.add_new_dict("ACAD_TABLESTYLE")
loaded = ezdxf.entities.factory.load(ExtendedTags(dxftag(code, value) for code, value in table_style_tags), doc)
doc.entitydb.add(loaded)
doc.objects.add_object(loaded)
table_styles["Pegeltabelle"] = loaded
loaded.dxf.owner = table_styles.dxf.handle

msp.add_line((0, 0), (10, 0), dxfattribs={"material_handle": material.dxf.handle})
msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(10, 0), dimstyle="Querprofil",
                   dxfattribs={"layer": "Bemaßung"}).render()
msp.add_radius_dim((20, 0), radius=3, angle=45, dimstyle="EZ_RADIUS").render()
if version >= "R2007":
    builder = msp.add_multileader_mtext("Pegel")
    builder.set_content("HW 243,50 m")
    builder.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [(40, 10)])
    builder.build(insert=Vec2(45, 15))

sheet = doc.layouts.new("Blatt 1")
sheet.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm")
sheet.add_viewport(center=(200, 150), size=(300, 200), view_center_point=(5, 0), view_height=40)
sheet.add_text("Querprofil km 1+250", dxfattribs={"height": 5}).set_placement((20, 20))
doc.layouts.new("Blatt 2").add_line((0, 0), (100, 50))
doc.layout("Layout1").add_circle((50, 50), 20)

doc.saveas(out)
