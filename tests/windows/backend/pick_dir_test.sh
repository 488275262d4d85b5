#!/usr/bin/env bash
# pick_dir through slm-invoke under Wine, with the folder dialog driven by
# xdotool: a chosen folder, a folder already named "SALT MARSH", a drive root,
# and cancel. The dialog runs on a desktop of its own (slm-launch --desktop),
# so that its window goes to this test's X display.
# Usage: pick_dir_test.sh WINE LAUNCH INVOKE   (needs an X display: with-display)
#
# Seldom, Wine's CoCreateInstance of the dialog fails (0x80004005, the dialog's
# desktop got no display driver) and pick_dir rightly answers null without a
# dialog; such a try is made again once.
set -uo pipefail
source "$(dirname "$0")/../../support/check.sh"
wine=$1 launch=$2 invoke=$3
work=$(mktemp -d)
drive_c=${WINEPREFIX:-$HOME/.wine}/drive_c
folders=slm-pick-$$
trap 'rm -rf "$work" "$drive_c/$folders"' EXIT
mkdir -p "$drive_c/$folders/Apps" "$drive_c/$folders/SALT MARSH"

# pick KEYS: asks pick_dir from C:\<folders>\Apps\salt marsh, answers the
# dialog with KEYS (a path to type, or "cancel") and prints the answer line.
# Prints "no dialog" and the answer when no dialog came up.
pick() {
  local request="{\"cmd\": \"pick_dir\", \"args\": {\"current\": \"C:\\\\$folders\\\\Apps\\\\salt marsh\"}}"
  printf '%s\n' "$request" |
    "$wine" "$launch" --desktop "$invoke" >"$work/answer" 2>"$work/wine.log" &
  local started=$! dialog=""
  for _ in $(seq 80); do
    dialog=$(xdotool search --onlyvisible --name '^Select Folder$' 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    grep -q . "$work/answer" 2>/dev/null && break
    sleep 0.25
  done
  if [ -n "$dialog" ]; then
    xdotool windowfocus --sync "$dialog"
    if [ "$1" = cancel ]; then
      xdotool key Escape
    else
      xdotool type --delay 10 "$1"
      xdotool key Return
    fi
  else
    echo -n "no dialog "
  fi
  wait "$started"
  head -n 1 "$work/answer" | tr -d '\r'
}

check_pick() {  # check_pick DESCRIPTION KEYS EXPECTED_ANSWER_LINE
  local got
  got=$(pick "$2")
  if [ "$got" = "no dialog {\"ok\":null}" ]; then
    echo "# $1: no dialog came up (CoCreateInstance failed); trying once more"
    got=$(pick "$2")
  fi
  check_equal "$1" "$got" "$3"
}

check_pick "a chosen folder gets the product folder" "C:\\$folders\\Apps" \
  "{\"ok\":\"C:\\\\$folders\\\\Apps\\\\salt marsh\"}"
check_pick "a folder named SALT MARSH stays as it is" "C:\\$folders\\SALT MARSH" \
  "{\"ok\":\"C:\\\\$folders\\\\SALT MARSH\"}"
check_pick "a drive root gets the product folder" 'C:\' '{"ok":"C:\\salt marsh"}'
check_pick "cancel answers null" cancel '{"ok":null}'
end_checks
