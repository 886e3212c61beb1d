#!/usr/bin/env bash
# Checks that the sources' dependencies point one way and that the core stays
# free of Win32:
#  - a file of src/ includes no file of a higher layer
#    (app 4, ui 3, config/display/launch 2, platform 1);
#  - no file of the core library (its sources in CMakeLists.txt and the headers
#    beside them) reaches windows.h or another Win32 header through its includes.
#   check-includes.sh [REPO]
# Prints one line per finding and exits 1 when there is any.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

layer_of() {
    case "${1#src/}" in
    app/*) echo 4 ;;
    ui/*) echo 3 ;;
    config/* | display/* | launch/*) echo 2 ;;
    platform/*) echo 1 ;;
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

win32_header='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows|windowsx|winuser|winbase|commctrl|shellapi|shlwapi|shlobj)\.h>'

findings=0
report() {
    echo "$1"
    findings=$((findings + 1))
}

mapfile -t files < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

for file in "${files[@]}"; do
    own=$(layer_of "$file")
    if [ "$own" -eq 0 ]; then
        report "$file: not in any layer (app, ui, config, display, launch, platform)"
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

# The core library's files, as CMakeLists.txt lists them, and their headers.
mapfile -t core_sources < <(sed -n '/add_library(zentile_core/,/)/p' CMakeLists.txt |
    sed -n 's/^[[:space:]]*\(src\/[^[:space:])]*\).*/\1/p')
if [ "${#core_sources[@]}" -eq 0 ]; then
    report "CMakeLists.txt: no sources found for zentile_core"
fi
core=()
for source in "${core_sources[@]}"; do
    core+=("$source")
    header="${source%.cpp}.h"
    [ "$header" != "$source" ] && [ -f "$header" ] && core+=("$header")
done

for start in "${core[@]}"; do
    if [ ! -f "$start" ]; then
        report "$start: listed in zentile_core but missing"
        continue
    fi
    # Breadth-first through the quoted includes, remembering how each file was reached.
    declare -A via=(["$start"]="")
    queue=("$start")
    while [ "${#queue[@]}" -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        if grep -Eq "$win32_header" "$file"; then
            path=$file
            at=$file
            while [ -n "${via[$at]}" ]; do
                at=${via[$at]}
                path="$at -> $path"
            done
            report "$start: core file reaches a Win32 header: $path"
            break
        fi
        while IFS= read -r name; do
            target=$(resolve "$file" "$name")
            if [ -n "$target" ] && [ -z "${via[$target]+seen}" ]; then
                via[$target]=$file
                queue+=("$target")
            fi
        done < <(quoted_includes "$file")
    done
    unset via
done

if [ "$findings" -gt 0 ]; then
    echo "check-includes: $findings finding(s)"
    exit 1
fi
echo "check-includes: ${#files[@]} files follow the layers; ${#core[@]} core files reach no Win32 header"
