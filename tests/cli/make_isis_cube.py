#!/usr/bin/env python3
"""Writes small ISIS3 cubes for the tests: make_isis_cube.py OUT.cub TYPE ORDER FORMAT BANDS ATTACH
[SAMPLES LINES TILE_SAMPLES TILE_LINES], or make_isis_cube.py - with one such line per cube on stdin. TYPE: UnsignedByte SignedWord UnsignedWord SignedInteger
UnsignedInteger Real Double; ORDER: Lsb Msb; FORMAT: Tile BandSequential; ATTACH: attached (label in
OUT.cub) or detached (label OUT.lbl, data OUT.cub). Values are a fixed pattern over the type's
range with the type's special pixels in the first line, tiles padded at the right and bottom edges.
OUT.values gets the values as they should read: little-endian, band by band, line by line (for the
types GDAL's reader refuses)."""
import math
import struct
import sys

def make(args):
    out, typ, order, fmt, bands, attach = args[0:6]
    bands = int(bands)
    ns, nl, ts, tl = (int(x) for x in (args[6:10] if len(args) > 9 else (37, 23, 16, 10)))
    codes = {"UnsignedByte": "B", "SignedWord": "h", "UnsignedWord": "H", "SignedInteger": "i",
             "UnsignedInteger": "I", "Real": "f", "Double": "d"}
    code = codes[typ]
    e = "<" if order == "Lsb" else ">"
    size = struct.calcsize(code)


    def special(k):
        f32 = lambda b: struct.unpack("<f", struct.pack("<I", b))[0]
        f64 = lambda b: struct.unpack("<d", struct.pack("<Q", b))[0]
        table = {"B": [0, 255], "h": [-32768, -32767, -32766, -32765, -32764],
                 "H": [0, 1, 2, 65534, 65535],
                 "i": [-2147483648, -2147483647, -2147483646, -2147483645, -2147483644],
                 "I": [0, 1, 2, 4294967294, 4294967295],
                 "f": [f32(0xFF7FFFFB + i) for i in range(5)],
                 "d": [f64(0xFFEFFFFFFFFFFFFB + i) for i in range(5)]}[code]
        return table[k % len(table)]


    def value(b, l, s):
        if l == 0 and s < 5:
            return special(s)
        n = (l * 131 + s * 17 + b * 1009) % 251
        return {"B": 1 + n, "h": n * 97 - 12000, "H": 3 + n * 211, "i": n * 7919 - 900000,
                "I": 3 + n * 1234567, "f": (n - 100) * 0.37, "d": (n - 100) * 1.0e-3 + 1e5}[code]


    def pack(v):
        return struct.pack(e + code, v)


    pad = pack({"B": 0, "h": -32768, "H": 0, "i": -2147483648, "I": 0, "f": special(0), "d": special(0)}[code])
    data = bytearray()
    if fmt == "Tile":
        for b in range(bands):
            for tr in range(math.ceil(nl / tl)):
                for tc in range(math.ceil(ns / ts)):
                    for k in range(tl):
                        for j in range(ts):
                            l, s = tr * tl + k, tc * ts + j
                            data += pack(value(b, l, s)) if l < nl and s < ns else pad
    else:
        for b in range(bands):
            for l in range(nl):
                for s in range(ns):
                    data += pack(value(b, l, s))

    label_bytes = 4096
    start = label_bytes + 1 if attach == "attached" else 1
    name = out.rsplit("/", 1)[-1]
    core = [f"    StartByte   = {start}"]
    if attach == "detached":
        core.append(f"    ^Core       = {name}")
    core.append(f"    Format      = {fmt}")
    if fmt == "Tile":
        core += [f"    TileSamples = {ts}", f"    TileLines   = {tl}"]
    centres = ", ".join(f"{0.5 + 0.1 * b:.3f}" for b in range(bands))
    label = "\n".join(["Object = IsisCube", "  Object = Core"] + core + [
        "    Group = Dimensions", f"      Samples = {ns}", f"      Lines   = {nl}", f"      Bands   = {bands}",
        "    End_Group", "    Group = Pixels", f"      Type       = {typ}", f"      ByteOrder  = {order}",
        "      Base       = 0.0", "      Multiplier = 1.0", "    End_Group", "  End_Object",
        "  # BandBin wavelengths, one per band", "  Group = BandBin", f"    Center = ({centres}) <micrometers>",
        "  End_Group", "End_Object", "Object = Label", f"  Bytes = {label_bytes}", "End_Object", "End", ""])
    if attach == "attached":
        with open(out, "wb") as f:
            f.write(label.encode().ljust(label_bytes, b" ") + data)
    else:
        with open(out, "wb") as f:
            f.write(data)
        with open(out[:-4] + ".lbl", "w") as f:
            f.write(label)
    with open(out + ".values", "wb") as f:
        f.write(b"".join(struct.pack("<" + code, value(b, l, s)) for b in range(bands) for l in range(nl)
                         for s in range(ns)))


if sys.argv[1] == "-":
    for line in sys.stdin:
        if line.split():
            make(line.split())
else:
    make(sys.argv[1:])
