#!/usr/bin/env bash
# The program under Wine, through its fatal path: it shows its window, then a
# message box that tells the person why it cannot go on; once that is
# dismissed with Enter it fails fast, its message on standard error. Where the
# web view cannot be had, the native setup window opens instead, read and
# closed through its controls by the driver (SLM_DRIVER).
#
# Usage: program_window_test.sh PROBE PROGRAM [REFUSING WEB_VIEW INDEX_HTML]
#   (needs an X display: with-display; SLM_WINE names Wine's loader)
#   With PROBE and PROGRAM: the window, the missing runtime and a profile
#   folder that cannot be created. With the two builds of the stand-in client
#   library of the web view runtime (one refuses to make an environment, one
#   hands out the stand-in web view) and the page the program embeds: where the
#   program looks for the runtime, what it hands on, and its whole start-up
#   through the stand-in web view; each case in a registry and a C: drive put
#   back afterwards.
set -uo pipefail
source "$(dirname "$0")/../support/check.sh"
probe=$1
program=$2
refusing=${3:-}
web_view=${4:-}
index_html=${5:-}
wine=${SLM_WINE:-wine}
driver=${SLM_DRIVER:?the native window driver}
prefix=${WINEPREFIX:-$HOME/.wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

window_value() { xwininfo -name "salt marsh setup" 2>/dev/null | sed -n "s/^ *$1: *//p"; }
root_value() { xwininfo -root | sed -n "s/^ *$1: *//p"; }
starts_with() { [ "${1:0:${#2}}" = "$2" ]; }
screen_width=$(root_value Width) screen_height=$(root_value Height)

wait_for_report() {  # wait_for_report PATTERN
  for _ in $(seq 600); do
    grep -qE "$1" "$work/report" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "# the probe reported nothing like '$1' within 60 s"
  return 1
}

# The message box has the program's title too; the main window is 500 x 620.
message_box_window() {
  local id
  for id in $(xdotool search --onlyvisible --name '^salt marsh setup$' 2>/dev/null); do
    xdotool getwindowgeometry "$id" | grep -q 'Geometry: 500x620$' || { echo "$id"; return 0; }
  done
  return 1
}

press_enter_on_message_box() {
  local id
  for _ in $(seq 100); do
    if id=$(message_box_window); then
      xdotool windowfocus --sync "$id" key Return
      return 0
    fi
    sleep 0.1
  done
  echo "# no message box window to press Enter on"
  return 1
}

# Starts the program under the probe (with the variables given as NAME=VALUE
# in Wine's environment), presses Enter on the message box it shows, if any,
# and waits until it fails fast, where the probe holds it until finish_probed,
# or ends.
run_probed() {
  rm -f "$work"/report "$work"/stderr "$work"/resume
  env "$@" "$wine" "$probe" "Z:$work/report" "Z:$work/stderr" "Z:$work/resume" \
    "${screen_width}x${screen_height}" "Z:$program" \
    </dev/null >"$work/wine.log" 2>&1 &
  probed=$!
  wait_for_report '^(message-box|fail-fast|exit|cannot)' &&
    grep -q '^message-box' "$work/report" &&
    press_enter_on_message_box
  wait_for_report '^(fail-fast|exit|cannot)'
}

# Lets the probe go on and waits for its end; a program that never got to its
# fail-fast (its box still up) ends with the probe after 30 s.
finish_probed() {
  touch "$work/resume"
  for _ in $(seq 300); do
    kill -0 "$probed" 2>/dev/null || break
    sleep 0.1
  done
  kill "$probed" 2>/dev/null
  wait "$probed"
}

error_text() { head -c 400 "$work/stderr"; }
box_text() { sed -n 's/^message-box [a-z]* //p' "$work/report" | head -n 1; }
missing_runtime="the Microsoft Edge WebView2 Runtime is not installed for all users of this computer, or is too old"

# Report lines in this order: the box while the process lives, then the
# fail-fast with reason 7, then the end with its status.
check_fatal_end() {  # check_fatal_end WHAT
  check "$1: a message box, then the fail-fast with reason 7, then the end" \
    [ "$(cut -d' ' -f1-3 "$work/report" | sed 's/^message-box .*/message-box/')" = \
      "$(printf 'message-box\nfail-fast 0xC0000409 7\nexit 0xC0000409')" ]
  check "$1: the box shows the message of standard error" \
    [ -n "$(box_text)" -a "$(box_text)" = "$(head -n 1 "$work/stderr" | tr -d '\r')" ]
}

# Starts the program under the driver (with the variables given as NAME=VALUE
# in Wine's environment), which waits for its native setup window, reads it,
# and closes it; the report lands in $work/driven. While the window is up,
# `while_shown` runs.
while_shown() { :; }
run_driven() {
  rm -f "$work"/driven "$work"/driven.*
  env "$@" "$wine" "$driver" "Z:$work/driven" "${screen_width}x${screen_height}" "Z:$program" \
    'wait-start:The setup page could not be shown' dump shot:shown close exit </dev/null >"$work/wine.log" 2>&1 &
  local running=$!
  for _ in $(seq 600); do
    grep -qx 'shot shown' "$work/driven" 2>/dev/null && break
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  while_shown
  touch "$work/driven.shown"
  wait "$running"
  echo "# driven: $(tr '\n' '|' <"$work/driven")"
}
note_text() { sed -n 's/^control Static shown \(The setup page could not be shown.*\)$/\1/p' "$work/driven"; }
# The native window instead of a box, its note giving `reason`, and status 0
# when it is closed.
check_native_window() {  # check_native_window WHAT REASON
  check "$1: the native setup window, no message box" \
    grep -qxF 'saw The setup page could not be shown' "$work/driven"
  check "$1: its note gives the reason" starts_with "$(note_text)" "The setup page could not be shown: $2"
  check "$1: closing it ends the program with status 0" grep -qxF 'exit 0x00000000' "$work/driven"
}

window_cases() {
  echo "# started without a WebView2 Runtime"
  local width height left top
  while_shown() {
    width=$(window_value Width) height=$(window_value Height)
    left=$(window_value "Absolute upper-left X") top=$(window_value "Absolute upper-left Y")
  }
  run_driven
  while_shown() { :; }
  echo "# window ${width}x${height}+${left}+${top} on a ${screen_width}x${screen_height} screen"
  check_native_window "no runtime" "$missing_runtime"
  check "the native window is centred where the page's was" \
    [ -n "$width" -a "$left" = $(((screen_width - width) / 2)) -a \
    "$top" = $(((screen_height - height) / 2)) ]

  echo "# the profile folder cannot be created"
  local profile="$prefix/drive_c/users/$(id -un)/AppData/Local/app.saltmarsh.setup"
  rm -rf "$profile"
  echo "a file where the folder belongs" >"$profile"
  run_probed
  finish_probed
  rm -f "$profile"
  echo "# standard error: $(error_text)"
  check "standard error names the profile folder" \
    starts_with "$(error_text)" "Failed to setup app: cannot create the profile folder"
  check_fatal_end "no profile folder"
}

# ---- The runtime's registration and layout.

runtime_id='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
machine_keys='HKLM\SOFTWARE\Microsoft\EdgeUpdate'
user_keys='HKCU\Software\Microsoft\EdgeUpdate'
machine_folder='Program Files (x86)\Microsoft\EdgeWebView\Application'
user_folder="users\\$(id -un)\\AppData\\Local\\Microsoft\\EdgeWebView\\Application"
unix_path() { echo "$prefix/drive_c/${1//\\//}"; }

registry() { "$wine" reg "$@" </dev/null >>"$work/reg.log" 2>&1; }

# register KEYS KIND NAME VALUE [/reg:32]: KIND is Clients or ClientState.
register() { registry add "$1\\$2\\$runtime_id" /v "$3" /t REG_SZ /d "$4" /f "${@:5}"; }

x64_folder() { echo "$(unix_path "$1")/$2/EBWebView/x64"; }

# lay_out FOLDER VERSION [LIBRARY]: a stand-in, the refusing one unless
# LIBRARY is given, as the client library of that version.
lay_out() {
  mkdir -p "$(x64_folder "$1" "$2")" &&
    cp "${3:-$refusing}" "$(x64_folder "$1" "$2")/EmbeddedBrowserWebView.dll"
}

# What the stand-in recorded in FOLDER\VERSION, or nothing.
calls() { cat "$(x64_folder "$1" "$2")/calls.txt" 2>/dev/null; }
all_calls() {
  find "$(unix_path "$machine_folder")" "$(unix_path "$user_folder")" -name calls.txt \
    -exec cat {} + 2>/dev/null
}

forget_runtimes() {
  local kind
  for kind in Clients ClientState; do
    registry delete "$machine_keys\\$kind\\$runtime_id" /f /reg:32
    registry delete "$user_keys\\$kind\\$runtime_id" /f
  done
  rm -rf "$(unix_path "$machine_folder")" "$(unix_path "$user_folder")"
}

profile_folder="C:\\users\\$(id -un)\\AppData\\Local\\app.saltmarsh.setup"
# A refused environment is asked for once more, then the refusal is fatal.
expected_calls=$(printf 'loaded\ncall 1 0 no-options handler\nfolder %s\ncall 1 0 no-options handler\nfolder %s' \
  "$profile_folder" "$profile_folder")

loaded_case() {  # loaded_case WHAT FOLDER VERSION [NAME=VALUE...]
  run_driven "${@:4}"
  echo "# $1: $(all_calls | tr '\n' '|')"
  check "$1: the library is loaded and called twice with true, the installed runtime, the profile and a handler" \
    [ "$(calls "$2" "$3")" = "$expected_calls" ]
  check_native_window "$1" "cannot create the WebView2 environment: "
  forget_runtimes
}

missing_case() {  # missing_case WHAT
  run_driven
  check "$1: no library is loaded" [ -z "$(all_calls)" ]
  check_native_window "$1" "$missing_runtime"
  forget_runtimes
}

start_up_case() {
  local current=120.0.2210.91
  echo "# the whole start-up through the stand-in web view"
  lay_out "$machine_folder" $current "$web_view"
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\$current" /reg:32
  run_probed
  finish_probed
  local record
  record=$(calls "$machine_folder" $current)
  echo "# start-up: $(tr '\n' '|' <<<"$record")"
  has() { grep -qxE "$1" <<<"$record"; }
  check "start-up: the window is shown, with its title" has 'window visible salt marsh setup'
  check "start-up: the navigation guard and the bridge script are in place before the first navigation, which waits for them" \
    has 'steps environment controller navigation starting frame navigation starting new window requested script navigate'
  check "start-up: the page opened is the bundle's index.html at the program's origin" \
    has 'navigate http://saltmarsh\.localhost/index\.html'
  check "start-up: /index.html is answered from the bundle as HTML" \
    has 'served 200 Content-Type: text/html.*'
  check "start-up: the body served is the page's own bytes" \
    cmp -s "$(x64_folder "$machine_folder" $current)/served-index.html" "$index_html"
  check "start-up: a bridge call is answered by the program's dispatcher" \
    has 'answer \{"id":1,"ok":"[0-9]+(\.[0-9]+)*"\}'
  check "start-up: quit through the bridge ends the program with status 0, without a box" \
    [ "$(cat "$work/report")" = "exit 0x00000000" ]
  forget_runtimes
}

# scenario_run SCENARIO: the stand-in web view with SCENARIO (lines of
# stand_in_runtime_web_view.cpp's scenario.txt); its record lands in $record.
# With `native` as its second argument, the scenario ends in the native
# window, which the driver reads and closes.
scenario_run() {
  local current=120.0.2210.91
  lay_out "$machine_folder" $current "$web_view"
  printf '%b\n' "$1" >"$(x64_folder "$machine_folder" $current)/scenario.txt"
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\$current" /reg:32
  if [ "${2:-}" = native ]; then
    run_driven
    record=$(calls "$machine_folder" $current)
    echo "# $(tr '\n' '|' <<<"$record")"
    forget_runtimes
    return
  fi
  run_probed
  finish_probed
  record=$(calls "$machine_folder" $current)
  echo "# $(tr '\n' '|' <<<"$record")"
  echo "# report: $(tr '\n' '|' <"$work/report") stderr: $(error_text)"
  forget_runtimes
}

count_lines() { grep -cxE "$1" <<<"$record"; }
environments() { grep -m1 '^steps ' <<<"$record" | grep -o ' environment' | wc -l; }
ended_well() { [ "$(cat "$work/report")" = "exit 0x00000000" ] && grep -qE '^answer \{"id":1,' <<<"$record"; }

recovery_cases() {
  echo "# the environment fails once through its handler"
  scenario_run 'fail-environments 1'
  check "one failed creation: a second environment, then the page, answered, and quit" ended_well
  check "one failed creation: two environments before the page" [ "$(environments)" = 2 ]
  check "one failed creation: the registration is read again for the second" [ "$(count_lines 'call .*')" = 2 ]

  echo "# the environment fails twice"
  scenario_run 'fail-environments 2' native
  check_native_window "repeated failures" "cannot create the WebView2 environment: "
  check "repeated failures: tried twice" [ "$(count_lines 'call .*')" = 2 ]

  echo "# the environment fails in a state that rules out trying again"
  scenario_run 'fail-environments 1\ninvalid-state' native
  check "invalid state: not tried again" [ "$(count_lines 'call .*')" = 1 ]
  check_native_window "invalid state" "cannot create the WebView2 environment: "

  echo "# the browser's process ends after the page has loaded"
  scenario_run 'end-browser-process 1'
  check "browser process ends: a new environment, the page, answered, and quit" ended_well
  check "browser process ends: two environments" [ "$(environments)" = 2 ]

  echo "# the browser's process ends again"
  scenario_run 'end-browser-process 2' native
  check_native_window "browser process ends twice" "the web view's browser process ended again"

  echo "# the page's process ends at every load"
  scenario_run 'end-page-process' native
  check "page process ends twice: reloaded once" [ "$(count_lines "ending the page's process")" = 2 ]
  check_native_window "page process ends twice soon" "the web view's page process ended again"
}

# The administrators' choice of a runtime folder, laid out as a fixed version.
policy_key='HKLM\SOFTWARE\Policies\Microsoft\Edge\WebView2\BrowserExecutableFolder'
policy_folder='Program Files\Policy WebView'

policy_case() {  # policy_case VALUE_NAME VIEW
  echo "# only the policy names a runtime folder (value $1, $2), nothing is registered"
  mkdir -p "$(unix_path "$policy_folder")/EBWebView/x64"
  cp "$web_view" "$(unix_path "$policy_folder")/EBWebView/x64/EmbeddedBrowserWebView.dll"
  registry add "$policy_key" /v "$1" /t REG_SZ /d "C:\\$policy_folder" /f "$2"
  run_probed
  finish_probed
  record=$(cat "$(unix_path "$policy_folder")/EBWebView/x64/calls.txt" 2>/dev/null)
  echo "# $(tr '\n' '|' <<<"$record")"
  check "policy $1 $2: the folder's library is called with true and runtime kind 1" \
    grep -qx 'call 1 1 no-options handler' <<<"$record"
  check "policy $1 $2: the page loads, is answered, and quit ends the program" ended_well
  registry delete "$policy_key" /f /reg:64
  registry delete "$policy_key" /f /reg:32
  rm -rf "$(unix_path "$policy_folder")"
}

runtime_cases() {
  local current=120.0.2210.91 older=119.0.2151.58
  forget_runtimes
  start_up_case
  recovery_cases
  policy_case "$(basename "$program")" /reg:64
  policy_case '*' /reg:32

  echo "# the policy names a folder without a runtime: the registration is used"
  registry add "$policy_key" /v '*' /t REG_SZ /d 'C:\Program Files\No Runtime Here' /f /reg:64
  lay_out "$machine_folder" $current
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\$current" /reg:32
  loaded_case "policy folder without its library" "$machine_folder" $current
  registry delete "$policy_key" /f /reg:64

  echo "# registered per machine under ClientState only"
  lay_out "$machine_folder" $current
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\$current" /reg:32
  loaded_case "ClientState" "$machine_folder" $current

  echo "# registered per machine under Clients only"
  lay_out "$machine_folder" $current
  register $machine_keys Clients pv $current /reg:32
  register $machine_keys Clients location "C:\\$machine_folder" /reg:32
  loaded_case "Clients" "$machine_folder" $current

  echo "# registered under both, ClientState naming the older version"
  lay_out "$machine_folder" $current
  lay_out "$machine_folder" $older
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\$older" /reg:32
  register $machine_keys Clients pv $current /reg:32
  register $machine_keys Clients location "C:\\$machine_folder" /reg:32
  loaded_case "ClientState first" "$machine_folder" $older

  echo "# started with the runtime's variables set"
  lay_out "$machine_folder" $current
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\$current" /reg:32
  loaded_case "variables" "$machine_folder" $current \
    WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=--remote-debugging-port=9222 \
    'WEBVIEW2_BROWSER_EXECUTABLE_FOLDER=C:\planted' 'WEBVIEW2_USER_DATA_FOLDER=C:\planted' \
    WEBVIEW2_RELEASE_CHANNEL_PREFERENCE=1 webview2_additional_browser_arguments=--lower-case

  echo "# registered per machine, but without the x64 library (an x86 runtime)"
  mkdir -p "$(unix_path "$machine_folder")/$current/EBWebView/x86"
  cp "$refusing" "$(unix_path "$machine_folder")/$current/EBWebView/x86/EmbeddedBrowserWebView.dll"
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\$current" /reg:32
  run_driven
  check "without x64: nothing is loaded" [ -z "$(all_calls)" ]
  check_native_window "without x64" \
    "the Microsoft Edge WebView2 Runtime installed on this computer lacks its 64-bit (x64) part"
  forget_runtimes

  echo "# registered per user under Clients only"
  lay_out "$user_folder" $current
  register $user_keys Clients pv $current
  register $user_keys Clients location "C:\\$user_folder"
  missing_case "per user, Clients"

  echo "# registered per user under ClientState only"
  lay_out "$user_folder" $current
  register $user_keys ClientState EBWebView "C:\\$user_folder\\$current"
  missing_case "per user, ClientState"

  echo "# registered per machine, below the minimum version 86.0.616.0"
  lay_out "$machine_folder" 86.0.615.999
  register $machine_keys ClientState EBWebView "C:\\$machine_folder\\86.0.615.999" /reg:32
  register $machine_keys Clients pv 86.0.615.999 /reg:32
  register $machine_keys Clients location "C:\\$machine_folder" /reg:32
  missing_case "too old"

  echo "# registered per machine with version 0.0.0.0, the mark of a removed runtime"
  lay_out "$machine_folder" 0.0.0.0
  register $machine_keys Clients pv 0.0.0.0 /reg:32
  register $machine_keys Clients location "C:\\$machine_folder" /reg:32
  missing_case "removed"
}

if [ -n "$refusing" ]; then runtime_cases; else window_cases; fi
end_checks
