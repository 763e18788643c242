#!/bin/sh
# Times ezdxf reading a DXF file, for comparison with bench_db_dxf.
#   bench/db/ezdxf_read.sh bench_db_drawing.dxf
set -eu
file=${1:?usage: ezdxf_read.sh FILE.dxf}
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
exec "$python" - "$file" <<'PY'
import os, sys, time
import ezdxf
path = sys.argv[1]
size = os.path.getsize(path)
start = time.perf_counter()
doc = ezdxf.readfile(path)
seconds = time.perf_counter() - start
count = len(doc.modelspace())
print(f"ezdxf read {size / 1e6:.1f} MB, {count} entities in {seconds:.2f} s: {size / 1e6 / seconds:.1f} MB/s")
PY
