#!/usr/bin/env python3
"""Writes small PDS3 QUBEs for the tests, one per line of stdin:
OUT TYPE AXES SUFFIX [ISIS2]. TYPE: a CORE_ITEM_TYPE and its bytes (MSB_INTEGER:2, LSB_INTEGER:2,
MSB_UNSIGNED_INTEGER:1, IEEE_REAL:4, PC_REAL:4, IEEE_REAL:8, VAX_REAL:4); AXES: the storage order as
three letters of S, L, B (SLB band sequential, SBL, BSL ...); SUFFIX: the suffix items per axis as
"a,b,c" (4-byte items, filled with 0xEE). The core holds 7 samples, 5 lines, 3 bands; OUT.values gets
them as they should read (little-endian, band by band, line by line). ISIS2 adds the ISIS2 label
groups and the special pixel keywords."""
import struct
import sys

NS, NL, NB = 7, 5, 3


def vax_f(x):
    # VAX F: sign, 8-bit exponent (bias 128), 23-bit fraction, 0.1f <= mantissa < 1; 16-bit words swapped.
    if x == 0:
        return b"\0\0\0\0"
    import math
    m, e = math.frexp(abs(x))  # x = m * 2^e, 0.5 <= m < 1
    bits = (1 << 31 if x < 0 else 0) | ((e + 128) << 23) | (int(round(m * (1 << 24))) & 0x7FFFFF)
    b = struct.pack(">I", bits)
    return bytes([b[1], b[0], b[3], b[2]])


def make(out, typ, axes, suffix, isis2=False):
    name, nbytes = typ.split(":")
    nbytes = int(nbytes)
    suffix = [int(x) for x in suffix.split(",")]
    real = "REAL" in name
    code = {1: "B", 2: "h", 4: "i", 8: "q"}[nbytes] if not real else {4: "f", 8: "d"}[nbytes]
    if "UNSIGNED" in name:
        code = code.upper()
    little = name.startswith(("LSB", "PC", "VAX"))
    e = "<" if little else ">"
    size = {"S": NS, "L": NL, "B": NB}

    def value(b, l, s):
        n = (b * 53 + l * 11 + s * 3) % 97
        return n * 0.25 - 3 if real else n + (0 if code in "BH" else -40)

    def pack(v):
        if name == "VAX_REAL":
            return vax_f(v)
        return struct.pack(e + code, v)

    # Storage: axes[0] fastest; each row of the first axis ends in suffix[0] items, each plane of the
    # first two in suffix[1] rows of (core + suffix) items, the cube in suffix[2] planes.
    fill = b"\xee" * 4
    data = bytearray()
    n0, n1, n2 = (size[a] for a in axes)
    idx = {a: i for i, a in enumerate(axes)}
    for k2 in range(n2 + suffix[2]):
        for k1 in range(n1 + suffix[1]):
            for k0 in range(n0 + suffix[0]):
                if k2 >= n2 or k1 >= n1 or k0 >= n0:
                    data += fill
                    continue
                k = (k0, k1, k2)
                data += pack(value(k[idx["B"]], k[idx["L"]], k[idx["S"]]))
    names = {"S": "SAMPLE", "L": "LINE", "B": "BAND"}
    rec = 512
    head = ["PDS_VERSION_ID = PDS3", "RECORD_TYPE = FIXED_LENGTH", f"RECORD_BYTES = {rec}",
            "FILE_RECORDS = 0", "LABEL_RECORDS = 4", "^QUBE = 5", "OBJECT = QUBE", "  AXES = 3",
            "  AXIS_NAME = (" + ", ".join(names[a] for a in axes) + ")",
            "  CORE_ITEMS = (" + ", ".join(str(size[a]) for a in axes) + ")",
            f"  CORE_ITEM_BYTES = {nbytes}", f"  CORE_ITEM_TYPE = {name}", "  CORE_BASE = 0.0",
            "  CORE_MULTIPLIER = 1.0", "  SUFFIX_BYTES = 4",
            "  SUFFIX_ITEMS = (" + ", ".join(str(x) for x in suffix) + ")"]
    if isis2 and name == "IEEE_REAL" and nbytes == 4:
        head += ["  CORE_NULL = 16#FF7FFFFB#", "  CORE_LOW_REPR_SATURATION = 16#FF7FFFFC#",
                 "  CORE_HIGH_REPR_SATURATION = 16#FF7FFFFF#"]
    head += ["  GROUP = BAND_BIN", "    BAND_BIN_CENTER = (0.35, 0.45, 0.55)", "    BAND_BIN_WIDTH = (0.1, 0.1, 0.1)",
             "    BAND_BIN_UNIT = MICROMETER", "  END_GROUP = BAND_BIN"]
    if isis2:
        head += ["  GROUP = ISIS_INSTRUMENT", "    SPACECRAFT_NAME = GALILEO_ORBITER", "  END_GROUP = ISIS_INSTRUMENT",
                 "  GROUP = ISIS_TARGET", "    TARGET_NAME = IO", "  END_GROUP = ISIS_TARGET"]
    head += ["END_OBJECT = QUBE", "END", ""]
    label = "\r\n".join(head).encode()
    assert len(label) <= 4 * rec
    data_out = bytes(data)
    if isis2 and name == "IEEE_REAL" and nbytes == 4:
        # The first core value of band 1 is NULL.
        first = bytearray(data_out)
        first[0:4] = struct.pack(">I", 0xFF7FFFFB)
        data_out = bytes(first)
    with open(out, "wb") as f:
        f.write(label.ljust(4 * rec, b" ") + data_out)
    with open(out + ".values", "wb") as f:
        vals = bytearray()
        for b in range(NB):
            for l in range(NL):
                for s in range(NS):
                    if isis2 and name == "IEEE_REAL" and nbytes == 4 and (b, l, s) == (0, 0, 0) and axes[0] != "B" or \
                       isis2 and name == "IEEE_REAL" and nbytes == 4 and (b, l, s) == (0, 0, 0):
                        vals += struct.pack("<I", 0xFF7FFFFB)
                        continue
                    v = value(b, l, s)
                    if name == "VAX_REAL":
                        vals += struct.pack("<f", v)
                    else:
                        vals += struct.pack("<" + ("f" if real and nbytes == 4 else "d" if real else code), v)
        f.write(vals)


for line in sys.stdin:
    if line.split():
        a = line.split()
        make(a[0], a[1], a[2], a[3], len(a) > 4)
