#!/usr/bin/env bash
# Checks that the sources' dependencies point one way and that the core stays
# free of Win32:
#  - a file of src/ includes no file of a higher layer
#    (app 5, ui 4, config/launch 3, platform 2, core 1);
#  - a file of src/core/ includes only files of src/core/ and the standard
#    library's headers, so that nothing it reaches can bring in Win32.
#   check-includes.sh [REPO]
# Prints one line per finding and exits 1 when there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

layer_of() {
    case "${1#src/}" in
    app/*) echo 5 ;;
    ui/*) echo 4 ;;
    config/* | launch/*) echo 3 ;;
    platform/*) echo 2 ;;
    core/*) echo 1 ;;
    *) echo 0 ;;
    esac
}

# The quoted includes of a file, one a line, as written.
quoted_includes() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

# Where an include of `file` is found: beside it first, then under src/.
resolve() {
    local file=$1 name=$2
    if [ -f "$(dirname "$file")/$name" ]; then
        echo "$(dirname "$file")/$name"
    elif [ -f "src/$name" ]; then
        echo "src/$name"
    fi
}

findings=0
report() {
    echo "$1"
    findings=$((findings + 1))
}

mapfile -t files < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

for file in "${files[@]}"; do
    own=$(layer_of "$file")
    if [ "$own" -eq 0 ]; then
        report "$file: not in any layer (app, ui, config, launch, platform, core)"
        continue
    fi
    while IFS= read -r name; do
        target=$(resolve "$file" "$name")
        if [ -z "$target" ]; then
            report "$file: includes \"$name\", which is not in src/"
            continue
        fi
        theirs=$(layer_of "$target")
        if [ "$theirs" -gt "$own" ]; then
            report "$file: includes \"$name\" from a higher layer (${target#src/} is layer $theirs, this file layer $own)"
        fi
    done < <(quoted_includes "$file")
done

# The core's angle includes: the standard library's headers only. Those of C++
# have no extension; the C ones that C++ keeps are named by their c-prefixed form.
# Anything else (windows.h, a platform or third-party header) is a finding.
core_count=0
for file in "${files[@]}"; do
    [ "$(layer_of "$file")" -eq 1 ] || continue
    core_count=$((core_count + 1))
    while IFS= read -r name; do
        case "$name" in
        *.* | */*) report "$file: core file includes <$name>, which is not a standard C++ header" ;;
        esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
done
if [ "$core_count" -eq 0 ]; then
    report "src/core: no core files found"
fi

if [ "$findings" -gt 0 ]; then
    echo "check-includes: $findings finding(s)"
    exit 1
fi
echo "check-includes: ${#files[@]} files follow the layers; ${core_count} core files include only the core and the standard library"
