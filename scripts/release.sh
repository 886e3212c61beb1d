#!/usr/bin/env bash
# Builds the shipped Zentile.exe from scratch and packs it for the people who run it:
#   build/release/Zentile-<version>-win64.zip          Zentile.exe, README.txt,
#                                                      info-example.ini, SHA256SUMS
#   build/release/Zentile-<version>-win64-symbols.zip  Zentile.exe.debug, for reading a crash
# The same commit gives the same bytes in any folder and at any time: the times
# in the archives are the commit's (or SOURCE_DATE_EPOCH's), never the clock's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

out=build/release
rm -rf "$out"
mkdir -p "$out"
if ! { cmake --preset release && cmake --build --preset release -j"$(nproc 2>/dev/null || echo 2)"; } \
    >"$out/build.log" 2>&1; then
  cat "$out/build.log"
  exit 1
fi

version=$(sed -n 's/^project(Zentile VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
name="Zentile-$version-win64"

python3 - "$out" "$name" "$epoch" <<'PY'
import hashlib, os, sys, time, zipfile

out, name, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
tree = os.path.join(out, "tree")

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
    with zipfile.ZipFile(path, "w") as z:
        for n in sorted(files):
            info = zipfile.ZipInfo(f"{folder}/{n}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            z.writestr(info, files[n], compresslevel=9)

shipped = {
    "Zentile.exe": read(os.path.join(tree, "Zentile.exe")),
    "README.txt": crlf(read("package/README.txt")),
    "info-example.ini": crlf(read("package/info-example.ini")),
}
shipped["SHA256SUMS"] = sums(shipped)
pack(os.path.join(out, f"{name}.zip"), name, shipped)

symbols = {"Zentile.exe.debug": read(os.path.join(tree, "Zentile.exe.debug"))}
symbols["SHA256SUMS"] = sums(symbols)
pack(os.path.join(out, f"{name}-symbols.zip"), f"{name}-symbols", symbols)
PY

cp "$out/tree/Zentile.exe" "$out/tree/Zentile.exe.debug" "$out/"
(cd "$out" && sha256sum Zentile.exe "$name.zip" "$name-symbols.zip")
echo "Zentile.exe: $(stat -c %s "$out/Zentile.exe") bytes"
