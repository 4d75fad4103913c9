#!/usr/bin/env python3
"""export --to over a tree of 2,000 real-size IMQ files: files per second with -j 1 and with -j CORES,
the ratio of the two against the aim of 0.8 x CORES, and the largest resident memory of each run.

usage: bench/export_tree.py KELDAN-CLI [FILES] [RUNS] [CORES]   (run from the source directory)

The tree (copies of the Voyager and Viking samples, 100 to a directory) is made under a temporary
directory and removed afterwards; each run writes into a fresh output directory. Medians of RUNS
(default 3) runs, interleaved.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

cli = os.path.abspath(sys.argv[1])
count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
cores = int(sys.argv[4]) if len(sys.argv) > 4 else len(os.sched_getaffinity(0))
samples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")
sources = [os.path.join(samples, n) for n in ("C2064910.IMQ", "F427A03.IMQ")]

work = tempfile.mkdtemp(prefix="keldan-bench-tree-")
os.environ["KELDAN_INI"] = os.path.join(work, "KELDAN.INI")
try:
    tree = os.path.join(work, "vol")
    for i in range(count):
        d = os.path.join(tree, "d%02d" % (i // 100))
        os.makedirs(d, exist_ok=True)
        shutil.copyfile(sources[i % 2], os.path.join(d, "F%05d.IMQ" % i))
    size = sum(os.path.getsize(os.path.join(r, f)) for r, _, fs in os.walk(tree) for f in fs)

    def run(jobs, n):
        out = os.path.join(work, "out-%d-%d" % (jobs, n))
        t = time.perf_counter()
        p = subprocess.Popen([cli, "export", "--to", out, "-j", str(jobs), "--quiet", tree],
                             stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        seconds = time.perf_counter() - t
        p.returncode = os.waitstatus_to_exitcode(status)
        if p.returncode:
            sys.exit("export --to failed: exit %d" % p.returncode)
        shutil.rmtree(out)
        return seconds, usage.ru_maxrss  # KB, this run alone

    results = {cores: [], 1: []}
    peak = {}
    for n in range(runs):
        for jobs in results:
            seconds, rss = run(jobs, n)
            results[jobs].append(seconds)
            peak[jobs] = max(peak.get(jobs, 0), rss)
    rate = {j: count / statistics.median(s) for j, s in results.items()}
    print("tree: %d IMQ files, %.1f MB" % (count, size / 1e6))
    for jobs in (1, cores):
        print("-j %-3d median %.2f s  %.0f files/s  %.1f MB/s  max RSS %.0f MB" % (
            jobs, statistics.median(results[jobs]), rate[jobs], rate[jobs] * size / count / 1e6,
            peak[jobs] / 1024))
    ratio = rate[cores] / rate[1]
    print("speed-up %.2f x on %d cores = %.2f per core (aim: at least 0.80)" % (ratio, cores, ratio / cores))
finally:
    shutil.rmtree(work)
