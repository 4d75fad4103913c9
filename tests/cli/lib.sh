# What the shell tests share; sourced by each after it has read its arguments:
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# gives $work, a scratch directory removed at the end (made writable first, so a test may lock parts of
# it away), a profile of its own there (KELDAN_INI: the user's settings are never read or written),
# fail MESSAGE... (counted in $failures), npy_payload FILE (the values of a .npy file as raw bytes) and
# finish NAME (the summary line and the exit status).
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/keldan-test-XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
export KELDAN_INI=$work/KELDAN.INI
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

npy_payload() {
    python3 -c '
import sys
b = open(sys.argv[1], "rb").read()
n = int.from_bytes(b[8:10], "little")
sys.stdout.buffer.write(b[10 + n:])' "$1"
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$1: $failures check(s) failed"
        exit 1
    fi
    echo "$1: all checks passed"
    exit 0
}
