#!/usr/bin/env bash
# Sets up, builds and runs the viewer on a bundled real sample (a Voyager 2 frame of Europa).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
sample=samples/C2064910.IMQ

if [ ! -x build/keldan ]; then
    echo "The viewer was not built (KELDAN_BUILD_UI=OFF); the same decoding without a window:" >&2
    exec build/keldan-cli info "$sample"
fi

# Whether Qt can open a window here: the desktop platforms need their display; any other platform
# named in QT_QPA_PLATFORM (offscreen, vnc, ...) is taken at its word.
display_usable() {
    local platforms=${QT_QPA_PLATFORM:-} entry name
    if [ -z "$platforms" ]; then
        [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
        return
    fi
    IFS=';' read -ra entries <<<"$platforms"
    for entry in "${entries[@]}"; do
        name=${entry%%:*}
        case $name in
        xcb) [ -n "${DISPLAY:-}" ] && return 0 ;;
        wayland*) [ -n "${WAYLAND_DISPLAY:-}" ] && return 0 ;;
        *) return 0 ;;
        esac
    done
    return 1
}

if ! display_usable; then
    cat >&2 <<MSG
No display found: DISPLAY and WAYLAND_DISPLAY are not set, so the viewer cannot open its window.
  The same decoding without a window:  build/keldan-cli info $sample
  The viewer on a virtual display:     xvfb-run -s '-screen 0 1280x1024x24' build/keldan $sample
  A picture of the viewer:             QT_QPA_PLATFORM=offscreen build/keldan --grab keldan.png $sample
MSG
    exit 1
fi
exec build/keldan "$PWD/$sample"
