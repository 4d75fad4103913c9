#!/usr/bin/python3
"""Writes large uncompressed test images for timing runs (never committed: hundreds of megabytes).

    bench/make_large_images.py [DIR]        (default DIR: /tmp/keldan-large; needs python3-numpy)

For each size it writes NAME.IMG, with the attached SFDU label KELDAN reads, and NAME.pds3.img, the
same file whose first label line is a plain PDS3 one (PDS_VERSION_ID = PDS3) for readers that refuse
SFDU labels. Both labels fill the same whole records, so the image data stand at the same offset.
The 16-bit copy says MSB_UNSIGNED_INTEGER where KELDAN's file says MSB_INTEGER: other readers take
MSB_INTEGER as signed, and both files must mean the same unsigned samples.

Images: a smooth ramp with noise, so every part of the value range is used and neither compression
nor a constant histogram makes anything easy. Files that already exist with the right size are kept.
"""
import os
import sys

import numpy as np

SIZES = [  # name, width, height, sample bits
    ("large8_8192", 8192, 8192, 8),
    ("large8_16384", 16384, 16384, 8),
    ("large16_8192", 8192, 8192, 16),
]


def label(first_line, width, height, bits, sample_type, record_bytes, image_record):
    lines = [
        first_line,
        "RECORD_TYPE                      = FIXED_LENGTH",
        f"RECORD_BYTES                     = {record_bytes}",
        f"FILE_RECORDS                     = {height + image_record - 1}",
        f"LABEL_RECORDS                    = {image_record - 1}",
        f"^IMAGE                           = {image_record}",
        "OBJECT                           = IMAGE",
        f" LINES                           = {height}",
        f" LINE_SAMPLES                    = {width}",
        f" SAMPLE_TYPE                     = {sample_type}",
        f" SAMPLE_BITS                     = {bits}",
        "END_OBJECT                       = IMAGE",
        "END",
    ]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def image_rows(width, height, bits, rows_at_once=256):
    rng = np.random.default_rng(20649)
    x = np.arange(width, dtype=np.uint32)
    for y0 in range(0, height, rows_at_once):
        y = np.arange(y0, min(y0 + rows_at_once, height), dtype=np.uint32)[:, None]
        ramp = (x[None, :] + y) * np.uint32(65535) // np.uint32(width + height)
        noise = rng.integers(0, 1024, size=ramp.shape, dtype=np.uint32)
        v = (ramp + noise) & 0xFFFF
        if bits == 16:
            yield v.astype(">u2").tobytes()
        else:
            yield (v >> 8).astype(np.uint8).tobytes()


def write(path, text_label, record_bytes, width, height, bits):
    records = -(-len(text_label) // record_bytes)
    with open(path + ".tmp", "wb") as f:
        f.write(text_label.ljust(records * record_bytes, b" "))
        for chunk in image_rows(width, height, bits):
            f.write(chunk)
    os.replace(path + ".tmp", path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/keldan-large"
    os.makedirs(out, exist_ok=True)
    for name, width, height, bits in SIZES:
        record_bytes = width * bits // 8
        sfdu_type = "MSB_INTEGER" if bits == 16 else "UNSIGNED_INTEGER"
        pds3_type = "MSB_UNSIGNED_INTEGER" if bits == 16 else "UNSIGNED_INTEGER"
        sfdu = label("CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL", width, height, bits,
                     sfdu_type, record_bytes, 2)
        pds3 = label("PDS_VERSION_ID                   = PDS3", width, height, bits, pds3_type,
                     record_bytes, 2)
        assert len(sfdu) <= record_bytes and len(pds3) <= record_bytes
        size = record_bytes * (height + 1)
        for path, text in ((f"{out}/{name}.IMG", sfdu), (f"{out}/{name}.pds3.img", pds3)):
            if os.path.exists(path) and os.path.getsize(path) == size:
                continue
            print(f"writing {path}", file=sys.stderr)
            write(path, text, record_bytes, width, height, bits)
    print(out)


if __name__ == "__main__":
    main()
