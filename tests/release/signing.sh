#!/usr/bin/env bash
# Signs a release with a throw-away certificate and checks what a signature must give:
# a valid Authenticode signature (SHA-256) from that certificate over the whole image,
# one changed byte that makes the check fail, and an exe that is the unsigned release's
# exactly once the signature is taken off again.
#   signing.sh RELEASE_DIR WORK_DIR
# RELEASE_DIR holds the unsigned release (scripts/release.sh); the certificate authority,
# the key and its password are made in WORK_DIR and removed with it.
set -euo pipefail
release=$(cd "$1" && pwd)
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(Zentile VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="Zentile-$version-win64"
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A certificate authority of its own and a code-signing certificate that it issues.
cat >x509.cnf <<'EOF'
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "/CN=Zentile throw-away test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>openssl.log
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=Zentile throw-away test signer" 2>>openssl.log
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile x509.cnf -extensions signer -out signer.pem 2>>openssl.log
openssl rand -hex 16 >password
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem \
  -passout file:password -out signer.p12 2>>openssl.log

ZENTILE_SIGN_PKCS12="$work/signer.p12" ZENTILE_SIGN_PASSWORD_FILE="$work/password" \
  "$root/scripts/release.sh" --out "$work/signed" >release.log 2>&1 || { cat release.log; exit 1; }
grep -F "is signed" release.log
# Everything that holds for the unsigned release holds for the signed one too.
"$root/tests/release/check-package.sh" "$work/signed"

python3 - "$work/signed/$name.zip" "$name/Zentile.exe" signed.exe <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[3], "wb") as out:
    out.write(z.read(sys.argv[2]))
PY

rc=0
fail() { echo "FAILED: $*"; rc=1; }
osslsigncode verify -CAfile ca.pem -in signed.exe >verify.log 2>&1 || fail "the signed exe does not verify"
grep -E "Message digest algorithm|Current message digest|Calculated message digest|Subject:|Signature verification" verify.log
grep -q "Message digest algorithm *: SHA256" verify.log || fail "the digest is not SHA-256"
grep -q "Subject: /CN=Zentile throw-away test signer" verify.log || fail "the signer is not the test certificate"

# Without its signature the exe is the unsigned release, and so the exe that the
# end-to-end tests run.
osslsigncode remove-signature -in signed.exe -out unsigned.exe >/dev/null
cmp unsigned.exe "$release/Zentile.exe" || fail "the signed exe differs from the unsigned one beyond its signature"
cmp "$release/Zentile.exe" "$release/tree/Zentile.exe" || fail "the released exe is not the one the build tree holds"

# One byte changed in the middle of the image breaks the signature.
python3 - signed.exe changed.exe <<'PY'
import sys
image = bytearray(open(sys.argv[1], "rb").read())
image[len(image) // 2] ^= 0x01
open(sys.argv[2], "wb").write(image)
PY
if osslsigncode verify -CAfile ca.pem -in changed.exe >changed.log 2>&1; then
  fail "an exe with one byte changed still verifies"
fi
echo "with one byte changed:"
grep -E "Current message digest|Calculated message digest|MISMATCH|Signature verification|Failed" changed.log || true
grep -q "MISMATCH" changed.log || fail "the check of the changed exe does not name a digest mismatch"

[ $rc -eq 0 ] && echo "the signed release verifies, and a changed byte fails it"
exit $rc
