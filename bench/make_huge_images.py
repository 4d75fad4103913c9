#!/usr/bin/python3
"""Writes very large raw PDS3 images as sparse files, for the memory and time figures of images read on
demand (never committed: they claim gigabytes, though they hold little on disk).

    bench/make_huge_images.py [DIR]        (default DIR: /tmp/keldan-huge; plain python3)

Each image is NAME.lbl, a detached PDS3 label, and NAME.raw, its values: a hole of the full size with a
band of real values every 1000th line (a ramp with noise), so the histogram and the stretch have
something to work on while the disk holds only megabytes. Files of the right size are kept.
"""
import os
import random
import sys

SIZES = [  # name, samples, lines, sample bits
    ("huge16_16384", 16384, 16384, 16),
    ("huge16_40000", 40000, 40000, 16),
    ("huge8_100000x50000", 100000, 50000, 8),
]


def label(name, samples, lines, bits):
    sample_type = "MSB_UNSIGNED_INTEGER" if bits == 16 else "UNSIGNED_INTEGER"
    return "\r\n".join([
        "PDS_VERSION_ID = PDS3", "RECORD_TYPE = FIXED_LENGTH", f"RECORD_BYTES = {samples * bits // 8}",
        f"FILE_RECORDS = {lines}", f'^IMAGE = "{name}.raw"', "OBJECT = IMAGE", f"  LINES = {lines}",
        f"  LINE_SAMPLES = {samples}", f"  SAMPLE_TYPE = {sample_type}", f"  SAMPLE_BITS = {bits}",
        "END_OBJECT = IMAGE", "END", ""])


def line_values(samples, bits, y, rng):
    top = (1 << bits) - 1
    out = bytearray()
    for x in range(0, samples, 64):
        v = min(top, (x + y) * top // (samples + 50000) + rng.randrange(top // 64 + 1))
        chunk = v.to_bytes(bits // 8, "big") * min(64, samples - x)
        out += chunk
    return bytes(out)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/keldan-huge"
    os.makedirs(out, exist_ok=True)
    rng = random.Random(22)
    for name, samples, lines, bits in SIZES:
        raw = os.path.join(out, name + ".raw")
        size = samples * lines * bits // 8
        with open(os.path.join(out, name + ".lbl"), "w") as f:
            f.write(label(name, samples, lines, bits))
        if os.path.exists(raw) and os.path.getsize(raw) == size:
            continue
        with open(raw + ".tmp", "wb") as f:
            f.truncate(size)
            for y in range(0, lines, 1000):
                f.seek(y * samples * bits // 8)
                f.write(line_values(samples, bits, y, rng))
        os.replace(raw + ".tmp", raw)
        print(raw, size, "bytes")


if __name__ == "__main__":
    main()
