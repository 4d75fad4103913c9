#!/bin/bash
# Times keldan-cli against the independent programs that do the same work, side by side: whole
# processes, pinned to one core, runs interleaved (keldan, peer, keldan, peer, ...), medians printed
# with the ratio peer / keldan (above 1: keldan is faster). A peer that is not installed is skipped.
#
#   bench/compare.sh [-n RUNS] [-c CORE] [-b BUILD_DIR] [-d LARGE_DIR] [--no-large] [--no-walk]
#
# Peers: imqtopgm (decompresses .IMQ files to PGM; not in Debian), gdalinfo -stats and
# gdal_translate -of PNM (Debian gdal-bin), /bin/true for the process start. Large images are made by
# bench/make_large_images.py (python3-numpy) in LARGE_DIR (default /tmp/keldan-large) and kept there
# for the next run; GDAL reads their copies with a plain PDS3 label, since it refuses SFDU labels, and
# computes its statistics afresh every run (GDAL_PAM_ENABLED=NO: no .aux.xml kept beside the file).
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
runs=11
core=
build=$src/build
large=/tmp/keldan-large
do_large=1
do_walk=1
while [ $# -gt 0 ]; do
    case $1 in
    -n) runs=$2; shift ;;
    -c) core=$2; shift ;;
    -b) build=$2; shift ;;
    -d) large=$2; shift ;;
    --no-large) do_large=0 ;;
    --no-walk) do_walk=0 ;;
    *) echo "usage: $0 [-n RUNS] [-c CORE] [-b BUILD_DIR] [-d LARGE_DIR] [--no-large] [--no-walk]" >&2; exit 2 ;;
    esac
    shift
done
cli=$build/keldan-cli
if [ ! -x "$cli" ]; then
    echo "no keldan-cli at $cli (build first, or give -b BUILD_DIR)" >&2
    exit 1
fi
have() { command -v "$1" >/dev/null 2>&1; }
# The last core by default: the first ones are where the system puts its own work.
[ -n "$core" ] || core=$(($(nproc) - 1))
pin=()
if have taskset; then pin=(taskset -c "$core"); else echo "(taskset missing: runs are not pinned)"; fi

tmp=$(mktemp -d /tmp/keldan-compare-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export GDAL_PAM_ENABLED=NO

# Wall time of one whole run of the command, in microseconds; output thrown away.
micros() {
    local start=$EPOCHREALTIME
    "${pin[@]}" "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./}))
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.2f", u / 1000 }'; }

printf '%-52s %11s %11s %9s\n' "case ($runs runs, core $core)" "keldan ms" "peer ms" "peer/kel"
# compare TITLE -- KELDAN COMMAND... -- PEER COMMAND... (a peer command "-" when there is none)
compare() {
    local title=$1; shift; shift
    local a=() b=()
    while [ "$1" != "--" ]; do a+=("$1"); shift; done
    shift
    b=("$@")
    local ta=() tb=() i
    micros "${a[@]}" >/dev/null # warm the page cache and the binaries
    [ "${b[0]}" = "-" ] || micros "${b[@]}" >/dev/null
    for ((i = 0; i < runs; i++)); do
        # Every run writes a new file, as a first run does, rather than replacing the last one.
        rm -f "$tmp"/*.pgm "$tmp"/*.png "$tmp"/*.bmp
        ta+=("$(micros "${a[@]}")")
        [ "${b[0]}" = "-" ] || tb+=("$(micros "${b[@]}")")
    done
    local ma mb
    ma=$(printf '%s\n' "${ta[@]}" | median)
    if [ "${b[0]}" = "-" ]; then
        printf '%-52s %11s %11s %9s\n' "$title" "$(ms "$ma")" "-" "-"
    else
        mb=$(printf '%s\n' "${tb[@]}" | median)
        printf '%-52s %11s %11s %9s\n' "$title" "$(ms "$ma")" "$(ms "$mb")" \
            "$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", b / a }')"
    fi
}
skip() { printf '%-52s %s\n' "$1" "skipped: $2"; }

# Process start.
compare "start: keldan-cli --help vs /bin/true" -- "$cli" --help -- /bin/true

# The real compressed samples, decoded to PGM.
for f in C2064910.IMQ F427A03.IMQ; do
    if have imqtopgm; then
        compare "info $f --pixels vs imqtopgm" -- "$cli" info "$src/samples/$f" --pixels "$tmp/k.pgm" \
            -- sh -c 'imqtopgm "$1" > "$2"' sh "$src/samples/$f" "$tmp/p.pgm"
    else
        skip "info $f --pixels vs imqtopgm" "imqtopgm not installed"
    fi
    compare "export $f .png vs .bmp (peer: keldan .bmp)" -- "$cli" export "$src/samples/$f" "$tmp/k.png" \
        -- "$cli" export "$src/samples/$f" "$tmp/k.bmp"
done

# Large images against GDAL.
if [ $do_large = 1 ]; then
    if ! /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
        skip "large images" "python3-numpy not installed"
    elif ! "$here/make_large_images.py" "$large" >/dev/null; then
        skip "large images" "could not write them to $large"
    else
        for name in large8_8192 large8_16384 large16_8192; do
            f=$large/$name.IMG
            g=$large/$name.pds3.img
            out=--pixels
            case $name in large16_*) out=--samples ;; esac
            if have gdalinfo; then
                compare "info $name vs gdalinfo -stats" -- "$cli" info "$f" --json -- gdalinfo -stats "$g"
            else
                skip "info $name vs gdalinfo -stats" "gdalinfo not installed"
            fi
            if have gdal_translate; then
                compare "info $name $out vs gdal_translate -of PNM" -- "$cli" info "$f" $out "$tmp/k.pgm" \
                    -- gdal_translate -q -of PNM "$g" "$tmp/g.pgm"
                if cmp -s "$tmp/k.pgm" "$tmp/g.pgm"; then
                    echo "    (the two PGM files are identical)"
                else
                    echo "    (the two PGM files DIFFER)"
                fi
            else
                skip "info $name $out vs gdal_translate" "gdal_translate not installed"
            fi
        done
    fi
fi

# Next steps in a directory of 50 000 files that has not changed lately: one walk through all of
# them (49 999 steps), and the same run stopped after the first step; the difference over the other
# 49 998 steps is the time of a step from the second on.
if [ $do_walk = 1 ]; then
    d=$tmp/walk
    mkdir "$d"
    (cd "$d" && seq -f 'C%07.0f.IMQ' 0 49999 | xargs touch)
    touch -d '1 hour ago' "$d"
    whole=() one=()
    for ((i = 0; i < runs; i++)); do
        whole+=("$(micros "$cli" walk "$d/C0000000.IMQ" --top "$d")")
        one+=("$(micros "$cli" walk "$d/C0000000.IMQ" --top "$d" --limit 1)")
    done
    w=$(printf '%s\n' "${whole[@]}" | median)
    o=$(printf '%s\n' "${one[@]}" | median)
    printf '%-52s %11s\n' "walk 50000 files: whole run, ms" "$(ms "$w")"
    printf '%-52s %11s\n' "walk 50000 files: run of one step, ms" "$(ms "$o")"
    printf '%-52s %11s\n' "walk 50000 files: a step from the second on, us" \
        "$(awk -v w="$w" -v o="$o" 'BEGIN { printf "%.2f", (w - o) / 49998 }')"
fi
