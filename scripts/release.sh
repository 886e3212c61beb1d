#!/usr/bin/env bash
# Builds the shipped Zentile.exe and packs it for the people who run it:
#   OUT/Zentile-<version>-win64.zip          Zentile.exe, README.txt,
#                                            info-example.ini, SHA256SUMS
#   OUT/Zentile-<version>-win64-symbols.zip  Zentile.exe.debug, for reading a crash
# OUT is build/release, or the folder given with --out DIR. The exe is the release
# preset's (clang and lld), built by scripts/release-tree.sh in build/release/tree; a
# tree that is up to date is used as it is.
#
# Signing: when ZENTILE_SIGN_PKCS12 names a PKCS#12 file (the code-signing key, its
# certificate and the chain above it) and ZENTILE_SIGN_PASSWORD_FILE a file that
# holds its password, the exe in the zip carries an Authenticode signature with a
# SHA-256 digest. ZENTILE_SIGN_TIMESTAMP_URL may name an RFC 3161 time-stamp server
# that countersigns it. Without the two, the zip holds the unsigned exe.
#
# The same commit gives the same bytes in any folder and at any time: the times in
# the archives and the signing time are the commit's (or SOURCE_DATE_EPOCH's), never
# the clock's. A time stamp from a server is the one exception.
set -euo pipefail
out=build/release
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$(mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
    *) echo "usage: $0 [--out DIR]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
scripts/install-deps.sh

pkcs12=${ZENTILE_SIGN_PKCS12:-}
password=${ZENTILE_SIGN_PASSWORD_FILE:-}
if [ -n "$pkcs12$password" ]; then
  for f in "$pkcs12" "$password"; do
    [ -n "$f" ] && [ -r "$f" ] || {
      echo "signing needs both ZENTILE_SIGN_PKCS12 and ZENTILE_SIGN_PASSWORD_FILE, naming readable files" >&2
      exit 1
    }
  done
fi

tree=build/release/tree
mkdir -p "$out"
rm -f "$out"/Zentile-*.zip "$out/Zentile.exe" "$out/Zentile.exe.debug"
if ! scripts/release-tree.sh >"$out/build.log" 2>&1; then
  cat "$out/build.log"
  exit 1
fi

version=$(sed -n 's/^project(Zentile VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
name="Zentile-$version-win64"

cp "$tree/Zentile.exe.debug" "$out/"
if [ -n "$pkcs12" ]; then
  timestamp=()
  [ -z "${ZENTILE_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$ZENTILE_SIGN_TIMESTAMP_URL")
  if ! osslsigncode sign -pkcs12 "$pkcs12" -readpass "$password" -h sha256 -n Zentile \
      -time "$epoch" "${timestamp[@]}" -in "$tree/Zentile.exe" -out "$out/Zentile.exe" \
      >"$out/sign.log" 2>&1; then
    cat "$out/sign.log"
    exit 1
  fi
  echo "Zentile.exe is signed (Authenticode, SHA-256) with the certificate in $pkcs12"
else
  cp "$tree/Zentile.exe" "$out/"
  echo "Zentile.exe is unsigned: set ZENTILE_SIGN_PKCS12 and ZENTILE_SIGN_PASSWORD_FILE to sign it"
fi

python3 - "$out" "$name" "$epoch" <<'PY'
import hashlib, os, sys, time, zipfile

out, name, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])

def read(path):
    with open(path, "rb") as f:
        return f.read()

def crlf(data):
    # Text for people on Windows: every line ends in CR LF.
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")

def sums(files):
    return "".join(f"{hashlib.sha256(data).hexdigest()}  {n}\n"
                   for n, data in sorted(files.items())).encode()

# Zip keeps local time to two seconds from 1980 on; the commit's UTC time stands in.
stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))

def pack(path, folder, files):
    # Every file of the archive is listed in its SHA256SUMS.
    files = dict(files, SHA256SUMS=sums(files))
    with zipfile.ZipFile(path, "w") as z:
        for n in sorted(files):
            info = zipfile.ZipInfo(f"{folder}/{n}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            z.writestr(info, files[n], compresslevel=9)

pack(os.path.join(out, f"{name}.zip"), name, {
    "Zentile.exe": read(os.path.join(out, "Zentile.exe")),
    "README.txt": crlf(read("package/README.txt")),
    "info-example.ini": crlf(read("package/info-example.ini")),
})
pack(os.path.join(out, f"{name}-symbols.zip"), f"{name}-symbols",
     {"Zentile.exe.debug": read(os.path.join(out, "Zentile.exe.debug"))})
PY

(cd "$out" && sha256sum Zentile.exe Zentile.exe.debug "$name.zip" "$name-symbols.zip")
echo "Zentile.exe: $(stat -c %s "$out/Zentile.exe") bytes"
# The published release is one build: Debian 12's toolchain. Another one makes other
# bytes, reproducible among themselves but not those of the published zip.
release=$(. /etc/os-release 2>/dev/null && echo "${ID:-}-${VERSION_ID:-}")
[ "$release" = debian-12 ] ||
  echo "Note: built on ${release:-an unknown system}, not with Debian 12's toolchain, which makes the published release"
