# TAP lines for the shell tests, sourced: "ok - WHAT" or "not ok - WHAT", with
# the failures counted, and an end whose status ctest reads (1 when any check
# failed).

failures=0

# check DESCRIPTION COMMAND...: passes when COMMAND succeeds.
check() {
  if "${@:2}"; then echo "ok - $1"; else echo "not ok - $1"; failures=$((failures + 1)); fi
}

# check_equal DESCRIPTION GOT EXPECTED: passes when the two texts are the same,
# and names both when they are not.
check_equal() {
  if [ "$2" = "$3" ]; then
    echo "ok - $1"
  else
    echo "not ok - $1: got '$2', expected '$3'"
    failures=$((failures + 1))
  fi
}

# Ends the script: status 0 when every check passed, else 1.
end_checks() { exit $((failures > 0)); }
