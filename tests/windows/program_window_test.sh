#!/usr/bin/env bash
# The program under Wine, which has no WebView2 Runtime: it shows its window,
# sized and centred, then fails fast with a message on standard error. And when
# its profile folder cannot be created, it fails fast saying so.
# Usage: program_window_test.sh PROBE PROGRAM   (needs an X display: with-display)
set -uo pipefail
probe=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok - $1"; else echo "not ok - $1"; failures=$((failures + 1)); fi
}

# Starts the program under the probe and waits until the probe reports.
start_probed() {
  rm -f "$work"/report "$work"/stderr "$work"/resume
  "${SLM_WINE:-wine}" "$probe" "Z:$work/report" "Z:$work/stderr" "Z:$work/resume" \
    "${screen_width}x${screen_height}" "Z:$program" \
    </dev/null >"$work/wine.log" 2>&1 &
  probed=$!
  for _ in $(seq 600); do
    grep -qE '^(fail-fast|exit|cannot)' "$work/report" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "# the probe reported nothing within 60 s"
}

finish_probed() {
  touch "$work/resume"
  wait "$probed"
}

window_value() { xwininfo -name "salt marsh setup" 2>/dev/null | sed -n "s/^ *$1: *//p"; }
root_value() { xwininfo -root | sed -n "s/^ *$1: *//p"; }
starts_with() { [ "${1:0:${#2}}" = "$2" ]; }

screen_width=$(root_value Width) screen_height=$(root_value Height)

echo "# started without a WebView2 Runtime"
start_probed
width=$(window_value Width) height=$(window_value Height)
left=$(window_value "Absolute upper-left X") top=$(window_value "Absolute upper-left Y")
echo "# window ${width}x${height}+${left}+${top} on a ${screen_width}x${screen_height} screen"
finish_probed
check "the window is 500 x 620 at 100 % scaling" [ "$width" = 500 -a "$height" = 620 ]
check "the window is centred" [ "$left" = $(((screen_width - 500) / 2)) -a \
  "$top" = $(((screen_height - 620) / 2)) ]
error=$(head -c 200 "$work/stderr")
echo "# standard error: $error"
check "standard error begins with 'Failed to setup app: '" starts_with "$error" "Failed to setup app: "
check "it fails fast with reason 7 (fatal application exit)" grep -qx "fail-fast 0xC0000409 7" "$work/report"
check "the process ends with the fail-fast status" grep -qx "exit 0xC0000409" "$work/report"

echo "# the profile folder cannot be created"
profile="${WINEPREFIX:-$HOME/.wine}/drive_c/users/$(id -un)/AppData/Local/app.saltmarsh.setup"
rm -rf "$profile"
echo "a file where the folder belongs" >"$profile"
start_probed
finish_probed
rm -f "$profile"
error=$(head -c 300 "$work/stderr")
echo "# standard error: $error"
check "standard error names the profile folder" \
  starts_with "$error" "Failed to setup app: cannot create the profile folder"
check "it fails fast with reason 7" grep -qx "fail-fast 0xC0000409 7" "$work/report"

exit $((failures > 0))
