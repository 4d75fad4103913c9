#!/usr/bin/env python3
"""Whole-process timings of keldan-cli, interleaved and pinned to one core; medians in milliseconds.

usage: bench/cli_runs.py KELDAN-CLI [RUNS]   (run from the source directory)

Measures the start of the program (keldan-cli --help against /bin/true), export to PNG against
export to BMP, and info --pixels, on the Voyager and Viking samples.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

cli = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
samples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")
out = tempfile.mkdtemp(prefix="keldan-bench-")
os.environ["KELDAN_INI"] = os.path.join(out, "KELDAN.INI")
try:
    os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[-1]})
except (AttributeError, OSError):
    pass

cases = {"/bin/true": ["/bin/true"], "keldan-cli --help": [cli, "--help"]}
for name in ("C2064910.IMQ", "F427A03.IMQ"):
    path = os.path.join(samples, name)
    for ext in ("bmp", "png"):
        cases[f"export {name} OUT.{ext}"] = [cli, "export", path, os.path.join(out, "out." + ext)]
    cases[f"info {name} --pixels OUT.pgm"] = [cli, "info", path, "--pixels", os.path.join(out, "out.pgm")]

times = {k: [] for k in cases}
for _ in range(runs):
    for key, argv in cases.items():  # interleaved: every case sees the same machine
        t = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
        times[key].append(time.perf_counter() - t)
med = {k: statistics.median(v) * 1000 for k, v in times.items()}
for key, ms in med.items():
    print(f"{key:45s} {ms:8.3f} ms")
print(f"{'start: --help minus /bin/true':45s} {med['keldan-cli --help'] - med['/bin/true']:8.3f} ms")
for name in ("C2064910.IMQ", "F427A03.IMQ"):
    ratio = med[f"export {name} OUT.png"] / med[f"export {name} OUT.bmp"]
    print(f"{'png / bmp ' + name:45s} {ratio:8.2f} x")
for f in os.listdir(out):
    os.remove(os.path.join(out, f))
os.rmdir(out)
