#!/usr/bin/env python3
"""What a plotted PDF holds: each page's size (as poppler's pdfinfo reads it)
and the lines stroked on it, read from the page's drawing commands, in
millimetres (origin at the lower left corner), as one JSON object on
standard output.

    read_plot.py PLOT.pdf
    {"pages": [{"width": 420.0, "height": 297.0,
                "strokes": [{"width": 0.35, "colour": "#000000",
                             "points": [[x, y], ...]}, ...]}]}
"""
import json
import re
import subprocess
import sys
import zlib

MM_PER_POINT = 25.4 / 72.0


def page_sizes(pdf):
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "100000", pdf], capture_output=True, text=True,
                          check=True).stdout
    sizes = []
    for match in re.finditer(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", info, re.M):
        sizes.append((float(match.group(1)), float(match.group(2))))
    if not sizes:
        match = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
        sizes.append((float(match.group(1)), float(match.group(2))))
    return sizes


def multiply(a, b):
    """The transform a applied after b, both as (a, b, c, d, e, f)."""
    return (b[0] * a[0] + b[1] * a[2], b[0] * a[1] + b[1] * a[3], b[2] * a[0] + b[3] * a[2],
            b[2] * a[1] + b[3] * a[3], b[4] * a[0] + b[5] * a[2] + a[4], b[4] * a[1] + b[5] * a[3] + a[5])


def objects_of(data):
    objects = {}
    for match in re.finditer(rb"(\d+) 0 obj(.*?)endobj", data, re.S):
        objects[int(match.group(1))] = match.group(2)
    return objects


def stream_of(body):
    match = re.search(rb"stream\r?\n(.*?)\r?\nendstream", body, re.S)
    if not match:
        return b""
    raw = match.group(1)
    return zlib.decompress(raw) if b"/FlateDecode" in body else raw


def page_contents(data):
    """The content stream of each page, in page order."""
    objects = objects_of(data)
    root = next(body for body in objects.values() if re.search(rb"/Type\s*/Pages\b", body))
    kids = [int(k) for k in re.findall(rb"(\d+) 0 R", re.search(rb"/Kids\s*\[(.*?)\]", root, re.S).group(1))]
    contents = []
    for kid in kids:
        number = int(re.search(rb"/Contents\s+(\d+) 0 R", objects[kid]).group(1))
        contents.append(stream_of(objects[number]))
    return contents


def strokes_of(content):
    """The stroked paths of a content stream (as Qt writes them: no XObjects
    for lines), in millimetres from the page's lower left corner."""
    strokes = []
    state = {"ctm": (1.0, 0.0, 0.0, 1.0, 0.0, 0.0), "width": 1.0, "colour": "#000000"}
    stack, operands, path, current = [], [], [], []
    in_text = False
    for token in re.findall(rb"\[[^\]]*\]|\([^)]*\)|<[^>]*>|/[^\s/\[\]()<>]+|[^\s/\[\]()<>]+", content):
        try:
            operands.append(float(token))
            continue
        except ValueError:
            pass
        if token.startswith((b"/", b"[", b"(", b"<")):
            operands.append(token)
            continue
        op = token.decode("latin1")
        if op == "BT":
            in_text = True
        elif op == "ET":
            in_text = False
        elif in_text:
            pass
        elif op == "q":
            stack.append(dict(state))
        elif op == "Q":
            state = stack.pop() if stack else state
        elif op == "cm":
            state["ctm"] = multiply(state["ctm"], tuple(operands[-6:]))
        elif op == "w":
            state["width"] = operands[-1]
        elif op in ("SCN", "RG") and len(operands) >= 3:
            state["colour"] = "#" + "".join("%02x" % round(v * 255) for v in operands[-3:])
        elif op == "m":
            if len(current) > 1:
                path.append(current)
            current = [(operands[-2], operands[-1], state["ctm"])]
        elif op == "l":
            current.append((operands[-2], operands[-1], state["ctm"]))
        elif op == "c":
            current.append((operands[-2], operands[-1], state["ctm"]))
        elif op == "h":
            if current:
                current.append(current[0])
        elif op in ("S", "s", "f", "f*", "B", "B*", "b", "b*", "n"):
            if len(current) > 1:
                path.append(current)
            if op in ("S", "s", "B", "B*", "b", "b*"):
                m = state["ctm"]
                scale = abs(m[0] * m[3] - m[1] * m[2]) ** 0.5
                for run in path:
                    points = []
                    for x, y, t in run:
                        px, py = t[0] * x + t[2] * y + t[4], t[1] * x + t[3] * y + t[5]
                        points.append([round(px * MM_PER_POINT, 4), round(py * MM_PER_POINT, 4)])
                    strokes.append({"width": round(state["width"] * scale * MM_PER_POINT, 4),
                                    "colour": state["colour"], "points": points})
            path, current = [], []
        operands = []
    return strokes


def main():
    pdf = sys.argv[1]
    with open(pdf, "rb") as file:
        contents = page_contents(file.read())
    pages = []
    for (width, height), content in zip(page_sizes(pdf), contents):
        pages.append({"width": round(width * MM_PER_POINT, 4), "height": round(height * MM_PER_POINT, 4),
                      "strokes": strokes_of(content)})
    json.dump({"pages": pages}, sys.stdout)


if __name__ == "__main__":
    main()
