"""The GeoTIFF checks of tests/cli/tiff.sh: keldan-cli's TIFFs against GDAL's reading of the same
products, and the cloud-optimised structure read straight from the bytes."""
import json
import os
import re
import shutil
import struct
import subprocess
import sys

cli, src, work = sys.argv[1:4]
maps = os.path.join(src, "tests", "fixtures", "map")
samples = os.path.join(src, "samples")
failures = []


def fail(text):
    print("FAIL:", text)
    failures.append(text)


def run(*args, ok=True):
    r = subprocess.run(args, capture_output=True, text=True)
    if ok and r.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: exit {r.returncode}: {r.stderr}")
    return r


def gdalinfo(path):
    return json.loads(run("gdalinfo", "-json", path).stdout)


def ellipsoid_and_parameters(wkt):
    ell = re.search(r'ELLIPSOID\["[^"]*",([-0-9.eE+]+),([-0-9.eE+]+)', wkt)
    params = {name: float(v) for name, v in re.findall(r'PARAMETER\["([^"]+)",([-0-9.eE+]+)', wkt)}
    method = re.search(r'METHOD\["([^"]+)"', wkt)
    return (float(ell.group(1)), float(ell.group(2))), params, method.group(1) if method else None


def lon180(v):
    return (v + 180.0) % 360.0 - 180.0


# GDAL's own validation program, where the system's Python has GDAL's utilities.
validator = None
for python in ("/usr/bin/python3", "python3"):
    command = [python, "-m", "osgeo_utils.samples.validate_cloud_optimized_geotiff"]
    if shutil.which(python) and b"No module" not in subprocess.run(command + ["--help"], capture_output=True).stderr:
        validator = command
        break
print("GDAL's validation:", "run" if validator else "not installed")

# ---- the structure ------------------------------------------------------------------------------


def check_structure(path, name):
    """GDAL's cloud-optimised rules: tiled 512, overviews halving until one tile holds the level, every
    directory before the data, the smallest overview's tiles first, each level's in order, each tile
    led by its size and followed by its last four bytes; the structural block after the header."""
    data = open(path, "rb").read()
    bo = {b"II": "<", b"MM": ">"}[data[:2]]
    magic = struct.unpack(bo + "H", data[2:4])[0]
    big = magic == 43
    if big:
        first = struct.unpack(bo + "Q", data[8:16])[0]
        head = 16
    else:
        first = struct.unpack(bo + "I", data[4:8])[0]
        head = 8
    ghost = data[head:head + 200].decode("latin-1")
    if not ghost.startswith("GDAL_STRUCTURAL_METADATA_SIZE="):
        return fail(f"{name}: no structural block after the header")
    size = int(ghost[30:36])
    block = data[head + 43:head + 43 + size].decode("latin-1")
    if first != head + 43 + size:
        fail(f"{name}: the first directory does not follow the structural block")
    for line in ("LAYOUT=IFDS_BEFORE_DATA", "BLOCK_ORDER=ROW_MAJOR", "BLOCK_LEADER=SIZE_AS_UINT4",
                 "BLOCK_TRAILER=LAST_4_BYTES_REPEATED"):
        if line not in block.split("\n"):
            fail(f"{name}: the structural block lacks {line}")
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 12: 8, 16: 8}
    fmt = {1: "B", 2: "s", 3: "H", 4: "I", 12: "d", 16: "Q"}
    ifds = []
    at = first
    while at:
        if big:
            n = struct.unpack(bo + "Q", data[at:at + 8])[0]
            p, esize = at + 8, 20
        else:
            n = struct.unpack(bo + "H", data[at:at + 2])[0]
            p, esize = at + 2, 12
        tags = {}
        ends = at
        for i in range(n):
            e = data[p + i * esize:p + (i + 1) * esize]
            tag, typ = struct.unpack(bo + "HH", e[:4])
            count = struct.unpack(bo + ("Q" if big else "I"), e[4:12 if big else 8])[0]
            nbytes = sizes[typ] * count
            raw = e[12:] if big else e[8:]
            if nbytes <= len(raw):
                value = raw[:nbytes]
            else:
                off = struct.unpack(bo + ("Q" if big else "I"), raw)[0]
                value = data[off:off + nbytes]
                ends = max(ends, off + nbytes)
            tags[tag] = value if typ == 2 else struct.unpack(bo + fmt[typ] * count, value)
        p_next = p + n * esize
        nxt = struct.unpack(bo + ("Q" if big else "I"), data[p_next:p_next + (8 if big else 4)])[0]
        ifds.append((at, max(ends, p_next), tags))
        at = nxt
    first_data = min(min(t[324]) for _, _, t in ifds)
    for i, (at, end, tags) in enumerate(ifds):
        if i and at <= ifds[i - 1][0]:
            fail(f"{name}: directory {i} before directory {i - 1}")
        if end > first_data:
            fail(f"{name}: directory {i} ends after the first tile")
        if tags.get(322) != (512,) or tags.get(323) != (512,):
            fail(f"{name}: directory {i} is not tiled 512 x 512")
        if i and tags.get(254) != (1,):
            fail(f"{name}: overview {i} is not marked reduced")
        offsets, counts = tags[324], tags[325]
        if list(offsets) != sorted(offsets):
            fail(f"{name}: the tiles of level {i} are not in order")
        for o, c in zip(offsets, counts):
            if struct.unpack(bo + "I", data[o - 4:o])[0] != c or data[o + c:o + c + 4] != data[o + c - 4:o + c]:
                fail(f"{name}: a tile of level {i} lacks its leader or trailer")
                break
        if i + 1 < len(ifds) and min(offsets) < max(ifds[i + 1][2][324]):
            fail(f"{name}: the tiles of level {i} come before those of level {i + 1}")
    w, h = ifds[0][2][256][0], ifds[0][2][257][0]
    for i, (_, _, tags) in enumerate(ifds[1:], 1):
        ww, hh = tags[256][0], tags[257][0]
        if (ww, hh) != ((w + 1) // 2, (h + 1) // 2):
            fail(f"{name}: overview {i} is {ww} x {hh} after {w} x {h}")
        w, h = ww, hh
    if w > 512 or h > 512:
        fail(f"{name}: the smallest level ({w} x {h}) is larger than a tile")
    if gdalinfo(path)["metadata"].get("IMAGE_STRUCTURE", {}).get("LAYOUT") != "COG":
        fail(f"{name}: gdalinfo does not say LAYOUT=COG")
    if validator:
        r = subprocess.run(validator + ["--full-check=yes", path], capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"{name}: GDAL's cloud-optimised GeoTIFF validation says: {r.stdout.strip()} {r.stderr.strip()}")
    return ifds


# ---- georeference against GDAL's reading of the label --------------------------------------------

# The cylindrical map again with true scale at 30 degrees: the standard parallel apart from the origin.
cylinder = open(os.path.join(maps, "map_cylindrical.img"), "rb").read()
assert b"CENTER_LATITUDE = 0.0\r\n" in cylinder
open(os.path.join(work, "map_cylindrical_30.img"), "wb").write(
    cylinder.replace(b"CENTER_LATITUDE = 0.0\r\n", b"CENTER_LATITUDE = 30 \r\n"))
georeferenced = [(os.path.join(work, "map_cylindrical_30.img"), None), ("map_sinusoidal.img", None), ("map_cylindrical.img", None), ("map_polar.img", None),
                 ("map_sinusoidal_pds4.xml", "pds4"), ("map_cylindrical_pds4.xml", "pds4"),
                 ("map_polar_pds4.xml", "pds4")]
for name, kind in georeferenced:
    path = os.path.join(maps, name)
    out = os.path.join(work, name + ".tif")
    run(cli, "export", path, out, "--values")
    check_structure(out, name)
    mine, theirs = gdalinfo(out), gdalinfo(path)
    gt, want = mine["geoTransform"], theirs["geoTransform"]
    if any(abs(a - b) > 1e-6 for a, b in zip(gt, want)):
        fail(f"{name}: geotransform {gt}, GDAL reads {want} from the label")
    (a1, f1), p1, m1 = ellipsoid_and_parameters(mine["coordinateSystem"]["wkt"])
    (a2, f2), p2, m2 = ellipsoid_and_parameters(theirs["coordinateSystem"]["wkt"])
    if abs(a1 - a2) > 1e-6 or f1 != f2:
        fail(f"{name}: sphere {a1} {f1}, GDAL reads {a2} {f2}")
    for key, value in p2.items():
        got = p1.get(key)
        if got is None or abs(lon180(got - value) if "Longitude" in key else got - value) > 1e-9:
            fail(f"{name}: {key} = {got}, GDAL reads {value}")
    band = mine["bands"][0]
    # The label's special and scaling (GDAL's PDS4 reading carries them; its PDS3 reading omits them).
    want_band = theirs["bands"][0] if kind == "pds4" else {"noDataValue": -32768.0, "scale": 0.5, "offset": -100.0}
    for key in ("noDataValue", "scale", "offset"):
        if band.get(key) != want_band.get(key):
            fail(f"{name}: {key} {band.get(key)}, want {want_band.get(key)}")


# An ISIS3 cube's Mapping group: the same plane as GDAL reads, on the body its label names.
isis = os.path.join(src, "tests", "fixtures", "isis", "isis3_detached.lbl")
out = os.path.join(work, "isis3_detached.tif")
run(cli, "export", isis, out, "--values")
mine, theirs = gdalinfo(out), gdalinfo(isis)
if any(abs(a - b) > 1e-6 for a, b in zip(mine["geoTransform"], theirs["geoTransform"])):
    fail(f"ISIS3: geotransform {mine['geoTransform']}, GDAL reads {theirs['geoTransform']}")
if abs(ellipsoid_and_parameters(mine["coordinateSystem"]["wkt"])[0][0] -
       ellipsoid_and_parameters(theirs["coordinateSystem"]["wkt"])[0][0]) > 1e-6:
    fail("ISIS3: the sphere differs from GDAL's")
if "MARS" not in mine["coordinateSystem"]["wkt"].upper():
    fail("ISIS3: the TIFF's coordinate system names no Mars")


# ---- values through GDAL equal info --values -----------------------------------------------------


def npy_payload(path):
    data = open(path, "rb").read()
    header_len = struct.unpack("<H", data[8:10])[0]
    header = data[10:10 + header_len].decode("latin-1")
    shape = tuple(int(v) for v in re.search(r"'shape': \(([^)]*)\)", header).group(1).split(",") if v.strip())
    return data[10 + header_len:], shape


def envi(path, out, *extra):
    run("gdal_translate", "-q", "-of", "ENVI", "-co", "INTERLEAVE=BSQ", *extra, path, out)
    return open(out, "rb").read()


values = [os.path.join(maps, "map_sinusoidal.img"), os.path.join(maps, "map_polar_pds4.xml"),
          os.path.join(samples, "modern", "pds3_1band_float.IMG"), os.path.join(samples, "modern", "pds3_3bands.IMG"),
          os.path.join(samples, "FF17.IMG"), os.path.join(samples, "C2064910.IMQ")]
big = "/work/shared/samples/modern"
for extra in ("FF01.LBL", "FLB_431397159EDR_F0141262FHAZ00323M1.IMG"):
    if os.path.exists(os.path.join(big, extra)):
        values.append(os.path.join(big, extra))
for path in values:
    name = os.path.basename(path)
    tif, npy = os.path.join(work, name + ".v.tif"), os.path.join(work, name + ".npy")
    run(cli, "export", path, tif, "--values")
    run(cli, "info", path, "--values", npy)
    check_structure(tif, name + " --values")
    payload, shape = npy_payload(npy)
    got = envi(tif, os.path.join(work, name + ".envi"))
    if got != payload:
        fail(f"{name}: the TIFF's values (through gdal_translate) differ from info --values")
    if shape[-2] > 512 or shape[-1] > 512:
        # The first overview: the value at the middle of each 2 x 2 cell (the lower right of the four).
        got = envi(tif, os.path.join(work, name + ".o.envi"), "-oo", "OVERVIEW_LEVEL=0")
        nl, ns = shape[-2], shape[-1]
        size = len(payload) // (nl * ns)
        want = bytearray()
        for l in range((nl + 1) // 2):
            row = payload[min(2 * l + 1, nl - 1) * ns * size:][:ns * size]
            for c in range((ns + 1) // 2):
                k = min(2 * c + 1, ns - 1) * size
                want += row[k:k + size]
        if got != bytes(want):
            fail(f"{name}: the first overview is not the picture at step 2")
    if len(shape) == 3 and shape[0] > 1:
        # One band: band 2 alone.
        run(cli, "export", path, tif, "--values", "--band", "2")
        band_bytes = len(payload) // shape[0]
        if envi(tif, os.path.join(work, name + ".b2.envi")) != payload[band_bytes:2 * band_bytes]:
            fail(f"{name}: --band 2 does not hold the second band's values")

# ---- the picture: the same pixels as the PNG export ----------------------------------------------

pictures = [(os.path.join(samples, "C2064910.IMQ"), []),
            (os.path.join(samples, "C2064910.IMQ"), ["--palette", os.path.join(samples, "palettes", "chroma.map")]),
            (os.path.join(maps, "map_sinusoidal.img"), ["--stretch", "minmax"]),
            (os.path.join(samples, "modern", "pds3_3bands.IMG"), ["--band", "3"])]
for i, (path, options) in enumerate(pictures):
    name = f"{os.path.basename(path)} {' '.join(options)}"
    tif, png = os.path.join(work, f"p{i}.tif"), os.path.join(work, f"p{i}.png")
    run(cli, "export", path, tif, *options)
    run(cli, "export", path, png, *options)
    check_structure(tif, name)
    rgb_png = envi(png, os.path.join(work, f"p{i}.png.envi"), "-expand", "rgb")
    palette = gdalinfo(tif)["bands"][0].get("colorInterpretation") == "Palette"
    rgb_tif = envi(tif, os.path.join(work, f"p{i}.tif.envi"), *(["-expand", "rgb"] if palette else []))
    if not palette:
        rgb_tif = rgb_tif * 3
    if rgb_tif != rgb_png:
        fail(f"{name}: the TIFF's pixels differ from the PNG's")

# ---- the Magellan MIDR, which GDAL cannot georeference: gdaltransform on the TIFF equals probe ------

midrs = [os.path.join(samples, "FF17.IMG")]
if os.path.exists(os.path.join(big, "FF01.LBL")):
    midrs.append(os.path.join(big, "FF01.LBL"))
midrs += [os.path.join(maps, n) for n, _ in georeferenced]  # (an absolute name stays as it is)
for path in midrs:
    name = os.path.basename(path)
    tif = os.path.join(work, name + ".m.tif")
    run(cli, "export", path, tif, "--values")
    info = gdalinfo(tif)
    if "coordinateSystem" not in info:
        fail(f"{name}: the TIFF has no coordinate system")
        continue
    w, h = info["size"]
    (radius, _), _, _ = ellipsoid_and_parameters(info["coordinateSystem"]["wkt"])
    corners = [(1, 1), (1, w), (h, 1), (h, w), ((h + 1) // 2, (w + 1) // 2)]
    text = "".join(f"{s - 0.5} {l - 0.5}\n" for l, s in corners)
    r = subprocess.run(["gdaltransform", "-t_srs", f"+proj=longlat +R={radius} +over", tif], input=text,
                       capture_output=True, text=True, check=True)
    for (l, s), line in zip(corners, r.stdout.split("\n")):
        lon, lat = (float(v) for v in line.split()[:2])
        p = json.loads(run(cli, "probe", path, str(l), str(s), "--json").stdout)
        if abs(p["latitude"] - lat) > 1e-7 or abs(lon180(p["longitude"] - lon)) > 1e-7:
            fail(f"{name} line {l} sample {s}: gdaltransform {lat} {lon}, probe {p['latitude']} {p['longitude']}")

# ---- a projection GeoTIFF cannot hold: a plain TIFF and a message ---------------------------------

label = open(os.path.join(maps, "map_sinusoidal.img"), "rb").read()
odd = os.path.join(work, "lambert.img")
open(odd, "wb").write(label.replace(b"MAP_PROJECTION_TYPE = SINUSOIDAL", b"MAP_PROJECTION_TYPE = LAMBERTCON"))
r = run(cli, "export", odd, os.path.join(work, "lambert.tif"), "--values", ok=False)
if r.returncode != 0 or "LAMBERTCON" not in r.stderr or "no map coordinates" not in r.stderr:
    fail(f"an unknown projection: exit {r.returncode}, told {r.stderr!r}")
elif "coordinateSystem" in gdalinfo(os.path.join(work, "lambert.tif")):
    fail("an unknown projection: the TIFF has a coordinate system")

# ---- bad output: nothing is left ------------------------------------------------------------------

r = run(cli, "export", os.path.join(maps, "map_sinusoidal.img"), os.path.join(work, "none", "x.tif"), ok=False)
if r.returncode == 0 or os.path.exists(os.path.join(work, "none")):
    fail("a TIFF into a missing folder: succeeded or left something")
# A full disk (a small file-size limit) during the write keeps the earlier file and leaves no other.
full = os.path.join(work, "full")
os.makedirs(full)
open(os.path.join(full, "old.tif"), "w").write("old")
for extra in ([], ["--values"]):
    r = subprocess.run(["bash", "-c", 'ulimit -f 64; exec "$@"', "-", cli, "export",
                        os.path.join(samples, "C2064910.IMQ"), os.path.join(full, "old.tif"), *extra],
                       capture_output=True, text=True)
    if r.returncode != 1 or not r.stderr.strip():
        fail(f"a TIFF on a full disk {extra}: exit {r.returncode}, told {r.stderr!r}")
if os.listdir(full) != ["old.tif"] or open(os.path.join(full, "old.tif")).read() != "old":
    fail(f"a TIFF on a full disk: left {os.listdir(full)}")
# A FIFO is no file to replace.
os.mkfifo(os.path.join(full, "fifo.tif"))
r = run(cli, "export", os.path.join(maps, "map_sinusoidal.img"), os.path.join(full, "fifo.tif"), ok=False)
if r.returncode != 1 or sorted(os.listdir(full)) != ["fifo.tif", "old.tif"]:
    fail(f"a TIFF over a FIFO: exit {r.returncode}, left {os.listdir(full)}")

r = run(cli, "export", os.path.join(samples, "C2064910.IMQ"), os.path.join(work, "x.png"), "--values", ok=False)
if r.returncode != 2:
    fail(f"--values with a PNG: exit {r.returncode}, want the usage error")

# ---- export --to --format tiff ----------------------------------------------------------------------

tree = os.path.join(work, "tree")
os.makedirs(tree)
for n in ("map_sinusoidal.img", "map_polar.img"):
    shutil.copy(os.path.join(maps, n), tree)
run(cli, "export", "--to", os.path.join(work, "tiffs"), "--format", "tiff", "--values", "--quiet", tree)
for n in ("map_sinusoidal.img.tif", "map_polar.img.tif"):
    out = os.path.join(work, "tiffs", "tree", n)
    if not os.path.exists(out):
        fail(f"export --to --format tiff: no {n}")
        continue
    check_structure(out, "--to " + n)
    if gdalinfo(out)["geoTransform"] != gdalinfo(os.path.join(maps, n[:-4]))["geoTransform"]:
        fail(f"export --to --format tiff: {n} has another geotransform")

sys.exit(1 if failures else 0)
