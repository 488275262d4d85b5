#!/usr/bin/env bash
# tools/sign with a certificate authority of the test's own: the signed copy
# verifies against that authority only, differs from the program in nothing but
# the PE checksum, the certificate table's directory entry and the appended
# table (removing the signature gives the program back), and fails to verify
# once a byte changes. Each refusal (wrong password, a certificate not for code
# signing, an expired one) is one line and leaves no signed file, not even an
# earlier one. No certificate: nothing signed, no failure. Paths are taken
# relative to the caller's folder, a file name may begin with '-', and the
# password given in the environment reaches no program the script starts.
# Usage: sign_test.sh PROGRAM OUT_DIR
#   leaves OUT_DIR/NAME.signed.exe, signed, for the window test under Wine.
set -uo pipefail
source "$(dirname "$0")/../support/check.sh"
sign=$(cd "$(dirname "$0")/../.." && pwd)/tools/sign
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$out"
unsigned=$out/$(basename "$1")
signed=${unsigned%.exe}.signed.exe
cp "$1" "$unsigned"

# make_ca NAME: a self-signed authority.
make_ca() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.pem" -days 2 \
    -subj "/CN=$1" -addext basicConstraints=critical,CA:true \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}
# issue NAME EXTENDED_KEY_USAGE DAYS: a certificate of the authority "ca" in
# NAME.p12 with the password "right"; DAYS -1 gives one that has expired.
issue() {
  openssl req -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.csr" \
    -subj "/CN=salt marsh $1" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' \
    "$2" >"$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -days "$3" -extfile "$work/$1.ext" -out "$work/$1.pem" 2>/dev/null
  openssl pkcs12 -export -inkey "$work/$1.key" -in "$work/$1.pem" -certfile "$work/ca.pem" \
    -passout pass:right -out "$work/$1.p12"
}
make_ca ca
make_ca other-ca
issue signer codeSigning 1
issue server serverAuth 1
issue expired codeSigning -1
printf 'right\n' >"$work/password"

# run_sign P12 PASSWORD: tools/sign with the password from the environment.
run_sign() {
  SLM_SIGN_PKCS12=$1 SLM_SIGN_PASSWORD=$2 "$sign" "$unsigned" >"$work/stdout" 2>"$work/stderr"
}
no_signed_file() { [ ! -e "$signed" ] && [ ! -e "$signed.sha256" ] && ! ls "$out"/.partial.* >/dev/null 2>&1; }
fails() { ! "$@"; }
verifies_with() { osslsigncode verify -in "$2" -CAfile "$work/$1.pem" >"$work/verify.log" 2>&1; }

# The offsets (from 0) at which the signed copy differs from the program
# within the program's length; cmp's note that the program ended is dropped.
differing_offsets() { cmp -l "$unsigned" "$signed" 2>/dev/null | awk '{ print $1 - 1 }'; }
# Signing may change only the checksum (optional header + 64) and the
# certificate table's directory entry (PE32+: optional header + 144).
only_signature_fields_differ() {
  local header=$(($(od -An -tu4 -j60 -N4 "$unsigned") + 24)) offset
  for offset in $(differing_offsets); do
    if ! { [ "$offset" -ge $((header + 64)) ] && [ "$offset" -lt $((header + 68)) ]; } &&
       ! { [ "$offset" -ge $((header + 144)) ] && [ "$offset" -lt $((header + 152)) ]; }; then
      echo "# byte $offset of the program changed"
      return 1
    fi
  done
  [ "$(stat -c %s "$signed")" -gt "$(stat -c %s "$unsigned")" ]
}

echo "# no certificate"
rm -f "$signed" "$signed.sha256"
env -u SLM_SIGN_PKCS12 "$sign" "$unsigned" >"$work/stdout" 2>"$work/stderr"
check "without a certificate it ends with status 0" [ $? = 0 ]
check "and says so in one line" [ "$(wc -l <"$work/stdout")" = 1 ]
check "and signs nothing" no_signed_file

echo "# a code-signing certificate, the password from a file"
SLM_SIGN_PKCS12=$work/signer.p12 SLM_SIGN_PASSWORD_FILE=$work/password "$sign" "$unsigned" \
  >"$work/stdout" 2>"$work/stderr"
check "signing succeeds" [ $? = 0 ]
check "the signed copy verifies against the authority" verifies_with ca "$signed"
check "and not against another authority" fails verifies_with other-ca "$signed"
check "its SHA-256 file matches it" bash -c "cd '$out' && sha256sum --quiet -c '$(basename "$signed").sha256'"
check "headers, code, payload, version block and manifest are the program's bytes" \
  only_signature_fields_differ
osslsigncode remove-signature -in "$signed" -out "$work/stripped.exe" >/dev/null 2>&1
check "removing the signature gives back the program, byte for byte" cmp -s "$work/stripped.exe" "$unsigned"
cp "$signed" "$work/changed.exe"
middle=$(($(stat -c %s "$unsigned") / 2))
old=$(od -An -tu1 -j "$middle" -N1 "$work/changed.exe" | tr -d ' ')
printf "$(printf '\\%03o' $((old ^ 255)))" |
  dd of="$work/changed.exe" bs=1 seek="$middle" conv=notrunc 2>/dev/null
check "the changed copy differs in one byte" [ "$(cmp -l "$signed" "$work/changed.exe" | wc -l)" = 1 ]
check "one byte changed after signing fails verification" fails verifies_with ca "$work/changed.exe"

# Refusals, each with the earlier signed copy still in place.
while IFS='|' read -r what p12 password line; do
  echo "# $what"
  [ -e "$signed" ] || SLM_SIGN_PKCS12=$work/signer.p12 SLM_SIGN_PASSWORD=right "$sign" "$unsigned" >/dev/null
  run_sign "$work/$p12" "$password"
  status=$?
  check "$what: status 1" [ "$status" = 1 ]
  check "$what: one line on standard error" [ "$(wc -l <"$work/stderr")" = 1 ]
  check "$what: it says '$line'" grep -q "^sign: .*$line" "$work/stderr"
  check "$what: no signed file is left" no_signed_file
  echo "# $(cat "$work/stderr")"
done <<'EOF'
a wrong password|signer.p12|wrong|wrong password
a certificate for servers only|server.p12|right|not for code signing
an expired certificate|expired.p12|right|expired on
EOF

echo "# relative paths from another folder, a name beginning with '-'"
mkdir -p "$work/elsewhere" "$work/bin"
cp "$unsigned" "$work/elsewhere/-x.exe"
# osslsigncode as the script finds it on PATH, recording the environment it gets.
printf '#!/bin/sh\nenv >"%s"\nexec %s "$@"\n' "$work/osslsigncode.env" "$(command -v osslsigncode)" \
  >"$work/bin/osslsigncode"
chmod +x "$work/bin/osslsigncode"
(cd "$work/elsewhere" &&
  PATH=$work/bin:$PATH SLM_SIGN_PKCS12=../signer.p12 SLM_SIGN_PASSWORD=right "$sign" -x.exe \
    >"$work/stdout" 2>"$work/stderr")
check "signing succeeds" [ $? = 0 ]
check "the signed copy lies beside the program" verifies_with ca "$work/elsewhere/-x.signed.exe"
check "its SHA-256 file matches it" bash -c "cd '$work/elsewhere' && sha256sum --quiet -c -- -x.signed.exe.sha256"
check "osslsigncode ran" [ -s "$work/osslsigncode.env" ]
check "without the password in its environment" fails grep -q '^SLM_SIGN_PASSWORD=' "$work/osslsigncode.env"

echo "# the copy for the window test, the password from the environment"
run_sign "$work/signer.p12" right
check "signing succeeds" [ $? = 0 ]
check "the signed copy verifies" verifies_with ca "$signed"

end_checks
