#!/usr/bin/python3
"""The viewer's memory per pixel: the peak resident size of `keldan --grab` on a large image less the
peak of the same run on the 800 x 800 Voyager sample, divided by the large image's pixels.

    bench/grab_memory.py KELDAN [DIR]     (DIR for the large images, default /tmp/keldan-grab-memory)

Writes an 8-bit 16384 x 16384 and a 16-bit 8192 x 8192 uncompressed image there first (about 400 MB,
never committed; files of the right size are kept). Each grab runs under a measuring process of
its own.
"""
import os
import resource
import subprocess
import sys
import tempfile

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples", "C2064910.IMQ")
IMAGES = [("grab8_16384.IMG", 16384, 16384, 8), ("grab16_8192.IMG", 8192, 8192, 16)]


def write_image(path, width, height, bits):
    record = width * bits // 8
    label = "\r\n".join([
        "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL",
        "RECORD_TYPE = FIXED_LENGTH",
        f"RECORD_BYTES = {record}",
        f"FILE_RECORDS = {height + 1}",
        "LABEL_RECORDS = 1",
        "^IMAGE = 2",
        "OBJECT = IMAGE",
        f" LINES = {height}",
        f" LINE_SAMPLES = {width}",
        " SAMPLE_TYPE = " + ("MSB_INTEGER" if bits == 16 else "UNSIGNED_INTEGER"),
        f" SAMPLE_BITS = {bits}",
        "END_OBJECT = IMAGE",
        "END", ""]).encode("ascii")
    size = record * (height + 1)
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    # A ramp across the lines, so the image is neither blank nor easy to compress.
    row = bytes((x * 251 // width) & 0xFF for x in range(record))
    with open(path + ".tmp", "wb") as f:
        f.write(label.ljust(record, b" "))
        for y in range(height):
            shift = (y * 7) % record
            f.write(row[shift:] + row[:shift])
    os.replace(path + ".tmp", path)


def peak_kib(keldan, image):
    # The children's peak is the largest child's so far: one measuring process runs one grab.
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KELDAN_INI=os.path.join(tmp, "K.INI"))
        proc = subprocess.run([keldan, "--grab", os.path.join(tmp, "out.png"), image], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if proc.returncode != 0:
            sys.exit(f"keldan --grab {image} failed: exit {proc.returncode}")
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss


def main():
    keldan = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/keldan-grab-memory"
    os.makedirs(out, exist_ok=True)
    if os.environ.get("GRAB_MEMORY_CHILD"):
        print(peak_kib(keldan, os.environ["GRAB_MEMORY_CHILD"]))
        return
    def measured(image):
        env = dict(os.environ, GRAB_MEMORY_CHILD=image)
        return int(subprocess.run([sys.executable, __file__, keldan, out], env=env, check=True,
                                  capture_output=True, text=True).stdout)
    base = measured(SAMPLE)
    print(f"sample C2064910.IMQ: peak {base} KiB")
    for name, width, height, bits in IMAGES:
        path = os.path.join(out, name)
        write_image(path, width, height, bits)
        peak = measured(path)
        per_pixel = (peak - base) * 1024 / (width * height)
        print(f"{name}: peak {peak} KiB, {per_pixel:.2f} bytes per pixel above the sample")


if __name__ == "__main__":
    main()
