#!/usr/bin/env bash
# The program under Wine without a usable web view: its native setup window,
# read and pressed from outside through its controls (slm-native-window-driver),
# through the whole flow: ready, a failed install and Try again, busy with a
# close request refused, done and Play, update mode, the stand-in runtime that
# refuses every environment, and an install the page started that goes on in
# the native window. Screenshots of each stage go to SHOTS.
#
# Usage: native_window_test.sh DRIVER PROGRAM PROGRAM_DEMO64 REFUSING WEB_VIEW SHOTS
#   (needs an X display: with-display; SLM_WINE names Wine's loader)
#   PROGRAM carries the product's own payload, PROGRAM_DEMO64 the 64-bit demo
#   installer; REFUSING and WEB_VIEW are the stand-in runtime libraries that
#   make no environment and that hand out the stand-in web view.
set -uo pipefail
driver=$1
program=$2
program_demo64=$3
refusing=$4
web_view=$5
shots=$6
wine=${SLM_WINE:-wine}
prefix=${WINEPREFIX:-$HOME/.wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$shots"
rm -f "$shots"/*.png  # this run's stages only
source "$(dirname "$0")/../support/check.sh"

registry() { "$wine" reg "$@" </dev/null >>"$work/reg.log" 2>&1; }
folder="$prefix/drive_c/Program Files/salt marsh"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\salt marsh'
forget_install() {
  registry delete "$uninstall_key" /f
  registry delete "$uninstall_key" /f /reg:32
  rm -rf "$folder"
}

runtime_id='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
runtime_key="HKLM\\SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\$runtime_id"
runtime_folder="$prefix/drive_c/Program Files (x86)/Microsoft/EdgeWebView/Application"
forget_runtime() {
  registry delete "$runtime_key" /f /reg:32
  rm -rf "$runtime_folder"
}
runtime_library="$runtime_folder/120.0.2210.91/EBWebView/x64"
register_runtime() {  # register_runtime LIBRARY
  mkdir -p "$runtime_library"
  cp "$1" "$runtime_library/EmbeddedBrowserWebView.dll"
  registry add "$runtime_key" /v EBWebView /t REG_SZ \
    /d 'C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91' /f /reg:32
}

# drive NAME STEP...: the driver runs PROGRAM (or $drive_program) with the
# steps; each "shot X" it reports becomes $shots/NAME-X.png, and the hook
# `on_shot NAME X` runs before the driver goes on. The report lands in
# $work/NAME.
on_shot() { :; }
drive() {
  local name=$1 report="$work/$1" seen=0
  shift
  rm -f "$report" "$report".*
  "$wine" "$driver" "Z:$report" 1280x1024 "Z:${drive_program:-$program}" "$@" \
    </dev/null >"$work/$name.wine.log" 2>&1 &
  local running=$!
  while kill -0 "$running" 2>/dev/null; do
    while read -r shot; do
      on_shot "$name" "$shot"
      import -window root "$shots/$name-$shot.png" 2>/dev/null
      touch "$report.$shot"
      seen=$((seen + 1))
    done < <(sed -n 's/^shot //p' "$report" 2>/dev/null | tail -n +$((seen + 1)))
    sleep 0.1
  done
  wait "$running"
  echo "# $name: $(tr '\n' '|' <"$report")"
}
has() { grep -qxF "$2" "$work/$1"; }
shown() { has "$1" "control $2 shown $3"; }

forget_runtime
forget_install

echo "# a failed install, then Try again, with the program's own payload"
# A file where the install folder belongs: the install fails until it is gone.
mkdir -p "$(dirname "$folder")"
echo "in the way" >"$folder"
on_shot() { [ "$2" = error ] && rm -f "$folder"; }
# Enter presses the stage's button, which has the focus.
drive flow 'wait:C:\Program Files\salt marsh' shot:ready dump 'focus:&Install' key:13 'wait:&Try again' \
  dump shot:error 'press:&Try again' 'wait:&Play' shot:done dump close exit
on_shot() { :; }
check "no runtime: the native window opens, and no message box" has flow 'saw C:\Program Files\salt marsh'
check "no runtime: the note says the page could not be shown, and why" \
  grep -qxF 'control Static shown The setup page could not be shown: the Microsoft Edge WebView2 Runtime is not installed for all users of this computer, or is too old.' "$work/flow"
check "ready: heading, lead line, Change and Install, the version" \
  bash -c "grep -qxF 'control Static shown Your backing band moves in tonight.' '$work/flow' &&
    grep -qxF 'control Static shown One click. The band settles into' '$work/flow' &&
    grep -qxF 'control Button shown &Change…' '$work/flow' &&
    grep -qxF 'control Button shown &Install' '$work/flow' &&
    grep -qE '^control Static shown V[0-9]+(\.[0-9]+)*$' '$work/flow'"
# The failure line is the window's first edit; the install's own answer here.
failure_line=$(sed -n '/^saw &Try again$/,/^shot error$/p' "$work/flow" | grep -m1 '^control Edit ')
check "error: the failure line as the install answered it, in the read-only edit" \
  [ "$failure_line" = "control Edit shown installer exit code 2" ]
check "error: Try again" shown flow Button '&Try again'
check "Enter on the ready stage installs: the install's outcome follows the key" \
  [ "$(grep -A1 -xF 'key 13' "$work/flow" | tail -n 1)" = 'saw &Try again' ]
check "error: the heading of the error stage" shown flow Static 'Something went off-key.'
check "Try again runs the install again, which now succeeds" has flow 'saw &Play'
check "done: the done stage's words" shown flow Static 'The band is ready.'
check "closing the window ends the program with status 0" has flow 'exit 0x00000000'
forget_install

echo "# the whole flow with the 64-bit demo installer: busy, a close refused, done, Play"
drive_program=$program_demo64 drive play 'wait:&Install' 'press:&Install' close end-session dump \
  shot:busy 'wait:&Play' alive end-session shot:played 'press:&Play' exit
check "busy: the close request during the install left it running (marquee shown after it)" \
  bash -c "grep -qxF closed '$work/play' && grep -qxF 'control msctls_progress32 shown ' '$work/play'"
check "busy: no button while the install runs" \
  bash -c "! grep -qE '^control Button shown ' '$work/play'"
check "busy: a log-off is asked to wait, and allowed once the install is done" \
  [ "$(grep '^end ' "$work/play" | tr '\n' '|')" = 'end refused|end allowed|' ]
check "after the refused close, the install's outcome shows and the program still runs" \
  bash -c "grep -qxF 'saw &Play' '$work/play' && grep -qxF alive '$work/play'"
check "Play ends the program with status 0" has play 'exit 0x00000000'
for _ in $(seq 50); do [ -s "$folder/desktop.log" ] && break; sleep 0.1; done
check "Play started the installed product" grep -q 'salt marsh .* ran at ' "$folder/desktop.log"

echo "# update mode: the product is installed"
# The keys of a dialog: Tab from the stage's button to the folder, Esc closes.
drive_program=$program_demo64 drive update 'wait:&Update' dump shot:update 'focus:&Update' key:9 \
  'focus:C:\Program Files\salt marsh' key:27 exit
check "update mode: Update, the installed folder and the update note" \
  bash -c "grep -qxF 'control Button shown &Update' '$work/update' &&
    grep -qxF 'control Edit shown C:\\Program Files\\salt marsh' '$work/update' &&
    grep -qxF 'control Static shown The band is already in town.' '$work/update'"
check "update mode: no Change" has update 'control Button hidden &Change…'
check "update mode: the stage's button has the focus, and Tab takes it on to the folder" \
  [ "$(grep '^focus ' "$work/update" | tr '\n' '|')" = 'focus &Update|focus C:\Program Files\salt marsh|' ]
check "update mode: Esc closes the window, status 0" has update 'exit 0x00000000'
forget_install

echo "# a runtime whose every environment fails"
register_runtime "$refusing"
drive refused 'wait:&Install' dump shot:refused close exit
calls=$(grep -c '^call ' "$runtime_library/calls.txt" 2>/dev/null)
check "refused environments: tried twice" [ "$calls" = 2 ]
check "refused environments: the native window, its note naming the creation's failure" \
  grep -qE '^control Static shown The setup page could not be shown: cannot create the WebView2 environment: .*\(0x80004001\)\.$' "$work/refused"
check "refused environments: closing ends the program with status 0" has refused 'exit 0x00000000'
forget_runtime

echo "# an install the page started, then the browser's process that keeps ending"
register_runtime "$web_view"
printf 'install\nend-browser-process 2\n' >"$runtime_library/scenario.txt"
drive_program=$program_demo64 drive handover 'wait:&Play' dump shot:handover close exit
echo "# handover: $(tr '\n' '|' <"$runtime_library/calls.txt")"
check "handover: the page called install before its view went" \
  grep -qxF 'calling install' "$runtime_library/calls.txt"
check "handover: the native window, its note naming the browser's end" \
  shown handover Static "The setup page could not be shown: the web view's browser process ended again."
check "handover: the page's install ends in the native window's done stage, nothing pressed" \
  bash -c "grep -qxF 'saw &Play' '$work/handover' && ! grep -q '^pressed ' '$work/handover'"
check "handover: the product is installed" [ -f "$folder/desktop.exe" ]
check "handover: closing ends the program with status 0" has handover 'exit 0x00000000'
forget_runtime
forget_install

echo "# a close request to the page's window while the page's install runs"
register_runtime "$web_view"
printf 'install\nclose-during-install\nstay\n' >"$runtime_library/scenario.txt"
await_record() {  # await_record PATTERN: until the stand-in has recorded a line like it
  for _ in $(seq 600); do
    grep -qE "$1" "$runtime_library/calls.txt" 2>/dev/null && return 0
    sleep 0.1
  done
}
on_shot() { await_record '^answer \{"id":3,'; }
drive_program=$program_demo64 drive page_close shot:installed close exit
on_shot() { :; }
echo "# page_close: $(tr '\n' '|' <"$runtime_library/calls.txt")"
check "page window: a close request while the page's install runs leaves the window" \
  grep -qxF 'window kept after a close' "$runtime_library/calls.txt"
check "page window: the install answers the page, and a close then ends with status 0" \
  bash -c "grep -qE '^answer \{\"id\":3,\"ok\":null' '$runtime_library/calls.txt' &&
    grep -qxF 'exit 0x00000000' '$work/page_close'"
forget_runtime
forget_install

end_checks
