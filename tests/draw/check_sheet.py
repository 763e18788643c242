"""Checks a drawn example sheet with ezdxf: the file audits clean, the
profile lies in model space as plain entities on the profile's layers, and
neither a block reference nor the temporary block is left."""
import sys

try:
    import ezdxf
except ImportError:
    print("python3 with ezdxf is not installed")
    sys.exit(77)

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
problems = [str(e) for e in auditor.errors]
msp = doc.modelspace()
kinds = {e.dxftype() for e in msp}
layers = {e.dxf.layer for e in msp}
if "INSERT" in kinds:
    problems.append("a block reference is left in model space")
if "CHVT_TEMP_PROFILE_BLOCK" in doc.blocks:
    problems.append("the temporary block is left in the drawing")
for kind in ("LWPOLYLINE", "LINE", "SOLID", "TEXT"):
    if kind not in kinds:
        problems.append(f"no {kind} in model space")
expected = [n for n in sys.argv[2:]]
for name in expected:
    if name not in layers:
        problems.append(f"nothing on layer {name}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
