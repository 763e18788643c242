"""Prints what an independent DXF reader sees in a drawing, as one JSON
object: tables, blocks, model space entities, the profile records and the
result of an audit. Run with Debian's python3, which carries ezdxf."""
import collections
import json
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
msp = doc.modelspace()

records = {}
applications = doc.rootdict.get("CHVT_Applications")
if applications is not None:
    for name in ("CHVT_Profiles_General", "CHVT_Profiles_Settings"):
        record = applications.get(name)
        if record is not None:
            records[name] = [[tag.code, tag.value if not isinstance(tag.value, tuple) else list(tag.value)]
                             for tag in record.tags]

summary = {
    "layers": sorted(layer.dxf.name for layer in doc.layers),
    "styles": sorted(style.dxf.name for style in doc.styles),
    "blocks": sorted(block.name for block in doc.blocks),
    "inserts": collections.Counter(e.dxf.name for e in msp.query("INSERT")),
    "types": collections.Counter(e.dxftype() for e in msp),
    "layers_used": collections.Counter(e.dxf.layer for e in msp),
    "texts": sorted(e.dxf.text for e in msp.query("TEXT")),
    "handles": sorted(e.dxf.handle for e in msp),
    "objects": sorted(o.dxf.handle for o in doc.objects),
    "records": records,
    "root_entries": sorted(doc.rootdict.keys()),
    "audit_errors": len(auditor.errors),
    "ltscale": doc.header.get("$LTSCALE", 1.0),
    "linetype_scales": collections.Counter(str(e.dxf.get("ltscale", 1.0)) for e in msp),
}
json.dump(summary, sys.stdout, default=str)
