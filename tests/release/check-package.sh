#!/usr/bin/env bash
# Unpacks the release archives that scripts/release.sh made and checks what a
# user gets: the files and their hashes, an exe that is small, 64-bit, GUI,
# stripped and linked to its symbols, no build path anywhere, and a README and
# example settings file that name every info.ini key with the program's default.
#   check-package.sh RELEASE_DIR
set -euo pipefail
release=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(Zentile VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="Zentile-$version-win64"
work=$(mktemp -d "${TMPDIR:-/tmp}/zentile-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$release" "$name" "$work" "$root" <<'PY'
import configparser, os, re, struct, sys, zipfile, zlib

release, name, work, root = sys.argv[1:5]
failures = []

def check(ok, what):
    if not ok:
        failures.append(what)

def unpack(archive, folder, expected):
    path = os.path.join(release, archive)
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        check(names == [f"{folder}/{n}" for n in expected],
              f"{archive} holds {names}, expected {expected} in {folder}/, sorted")
        check(len({i.date_time for i in z.infolist()}) == 1,
              f"{archive}: the entries carry different times")
        z.extractall(work)
    return os.path.join(work, folder)

shipped = unpack(f"{name}.zip", name,
                 ["README.txt", "SHA256SUMS", "Zentile.exe", "info-example.ini"])
symbols = unpack(f"{name}-symbols.zip", f"{name}-symbols", ["SHA256SUMS", "Zentile.exe.debug"])

# The keys and defaults as the program reads them.
header = open(os.path.join(root, "src/core/settings.h"), encoding="utf-8").read()
names = dict(re.findall(r'(kKey\w+) = L"(\w+)"', header))
# The defaults are named constants: a number, or a list of numbers taken by index.
scalars = {k: int(v) for k, v in re.findall(r"(kDefault\w+) = (-?\d+);", header)}
lists = {k: [int(x) for x in v.split(",")]
         for k, v in re.findall(r"(kDefault\w+)\{([-\d, ]+)\};", header)}
def default(value):
    value = value.strip()
    if re.fullmatch(r"-?\d+", value):
        return int(value)
    if value in scalars:
        return scalars[value]
    m = re.fullmatch(r"(kDefault\w+)\[(\d+)\]", value)
    check(m is not None and m.group(1) in lists, f"settings.h: cannot read the default {value}")
    return lists[m.group(1)][int(m.group(2))]
table = re.search(r"kStartupKeys\{\{(.*?)\}\};", header, re.S).group(1)
keys = [(names.get(k, k.strip('L"')), default(v))
        for k, v in re.findall(r'\{\s*(kKey\w+|L"\w+")\s*,\s*([^}]+?)\s*\}', table)]
check(len(keys) == 8, f"read {len(keys)} keys from settings.h")

readme = open(os.path.join(shipped, "README.txt"), "rb").read()
check(b"\n" not in readme.replace(b"\r\n", b""), "README.txt has a line end other than CR LF")
text = readme.decode("ascii")
for key, default in keys:
    check(re.search(rf"^  {re.escape(key)} +{default} ", text, re.M) is not None,
          f"README.txt does not give {key} with its default {default}")
for word in ("Gridweld.exe", "Modeswap.exe", "2X2", "Resume", "Enter", "Esc", "15 seconds"):
    check(word in text, f"README.txt never mentions {word}")

example = open(os.path.join(shipped, "info-example.ini"), "rb").read()
check(b"\n" not in example.replace(b"\r\n", b""), "info-example.ini has a line end other than CR LF")
ini = configparser.ConfigParser(comment_prefixes=(";",))
ini.optionxform = str
ini.read_string(example.decode("ascii"))
check(ini.sections() == ["Main"], f"info-example.ini has the sections {ini.sections()}")
if ini.has_section("Main"):
    check(dict(ini["Main"]) == {k: str(v) for k, v in keys},
          f"info-example.ini holds {dict(ini['Main'])}, not every key with its default")

# The image itself.
exe = open(os.path.join(shipped, "Zentile.exe"), "rb").read()
pe = struct.unpack_from("<I", exe, 0x3C)[0]
check(exe[pe:pe + 4] == b"PE\0\0", "Zentile.exe has no PE signature")
machine, sections, stamp, symtab, nsyms, optsize = struct.unpack_from("<HHIIIH", exe, pe + 4)
opt = pe + 24
magic = struct.unpack_from("<H", exe, opt)[0]
subsystem = struct.unpack_from("<H", exe, opt + 68)[0]
check(machine == 0x8664 and magic == 0x20B, f"not a PE32+ x64 image: {machine:#x} {magic:#x}")
check(subsystem == 2, f"subsystem {subsystem}, not the GUI")
check(stamp == 0, f"the header carries the time stamp {stamp}")
check(nsyms == 0, f"Zentile.exe still has {nsyms} symbols")

def section_names(image):
    p = struct.unpack_from("<I", image, 0x3C)[0]
    count, _, table_at, nsym, size = struct.unpack_from("<HIIIH", image, p + 6)
    strings_at = table_at + nsym * 18
    out = {}
    for i in range(count):
        at = p + 24 + size + i * 40
        raw = image[at:at + 8].rstrip(b"\0").decode()
        if raw.startswith("/"):
            start = strings_at + int(raw[1:])
            raw = image[start:image.index(b"\0", start)].decode()
        vsize, _, rawsize, rawptr = struct.unpack_from("<IIII", image, at + 8)
        out[raw] = image[rawptr:rawptr + min(vsize, rawsize)]
    return out

def directory(image, index):
    p = struct.unpack_from("<I", image, 0x3C)[0]
    return struct.unpack_from("<II", image, p + 24 + 112 + 8 * index)

def file_offset(image, rva):
    p = struct.unpack_from("<I", image, 0x3C)[0]
    count, size = struct.unpack_from("<H", image, p + 6)[0], struct.unpack_from("<H", image, p + 20)[0]
    for i in range(count):
        vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", image, p + 24 + size + i * 40 + 8)
        if vaddr <= rva < vaddr + max(vsize, rawsize):
            return rawptr + rva - vaddr
    raise ValueError(f"RVA {rva:#x} is in no section")

def imported_dlls(image):
    names, at = [], file_offset(image, directory(image, 1)[0])
    while True:
        name_rva = struct.unpack_from("<I", image, at + 12)[0]
        if name_rva == 0:
            return names
        start = file_offset(image, name_rva)
        names.append(image[start:image.index(b"\0", start)].decode().lower())
        at += 20

# Only DLLs that come with every Windows, and no new one unnoticed.
dlls = sorted(imported_dlls(exe))
check(dlls == ["advapi32.dll", "comctl32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll"],
      f"Zentile.exe imports {dlls}")
cert_at, cert_size = directory(exe, 4)
check(cert_size == 0 or cert_at + cert_size == len(exe), "the signature is not the end of the file")
# The budget is there to catch a runtime pulled in by accident, which costs tens or
# hundreds of kilobytes, not to hold features back: 160 KiB for the exe with its 13
# icon images, without the signature, which comes on top. Nothing is written
# differently to save bytes; a feature that needs them moves the budget.
BUDGET = 163_840
BUDGET_TEXT = f"{BUDGET} ({BUDGET // 1024} KiB)"
unsigned = cert_at if cert_size else len(exe)
print(f"[ measured ] released Zentile.exe: {unsigned} bytes unsigned, of a budget of {BUDGET_TEXT}; "
      + (f"signed, {cert_size} bytes of signature on top, {len(exe)} bytes in all"
         if cert_size else "not signed"))
check(unsigned <= BUDGET, f"Zentile.exe is {unsigned} bytes without its signature, "
      f"more than the budget of {BUDGET_TEXT}")

exe_sections = section_names(exe)
check(not any(n.startswith(".debug") for n in exe_sections), f"Zentile.exe keeps {list(exe_sections)}")

debug = open(os.path.join(symbols, "Zentile.exe.debug"), "rb").read()
link = exe_sections.get(".gnu_debuglink", b"")
file_name = link.split(b"\0")[0]
check(file_name == b"Zentile.exe.debug", f"the exe links to {file_name!r}")
if len(link) >= 4:
    crc = struct.unpack_from("<I", link, len(link) - 4)[0]
    check(crc == zlib.crc32(debug), "the exe's link does not match the released symbols file")
debug_sections = section_names(debug)
check(".debug_info" in debug_sections and ".debug_line" in debug_sections,
      f"the symbols file holds only {list(debug_sections)}")

for path in (os.path.join(shipped, "Zentile.exe"), os.path.join(symbols, "Zentile.exe.debug")):
    data = open(path, "rb").read()
    for form in (root.encode(), root.encode("utf-16-le")):
        check(form not in data, f"{os.path.basename(path)} holds the build path {root}")

if failures:
    print("\n".join("FAILED: " + f for f in failures))
    sys.exit(1)
PY

# What sha256sum itself and strings say about the unpacked files.
(cd "$work/$name" && sha256sum --quiet -c SHA256SUMS)
(cd "$work/$name-symbols" && sha256sum --quiet -c SHA256SUMS)
[ "$(cut -d' ' -f3 "$work/$name/SHA256SUMS" | sort | tr '\n' ' ')" = "README.txt Zentile.exe info-example.ini " ] ||
  { echo "SHA256SUMS lists $(cut -d' ' -f3 "$work/$name/SHA256SUMS")"; exit 1; }
for f in "$work/$name/Zentile.exe" "$work/$name-symbols/Zentile.exe.debug"; do
  if strings -a "$f" | grep -F "$root"; then echo "$f holds the build path $root"; exit 1; fi
  if strings -a -el "$f" | grep -F "$root"; then echo "$f holds the build path $root"; exit 1; fi
done
echo "release package OK"
