#!/usr/bin/env bash
# Checks that every C and C++ file of src/, tests/, tools/ and bench/ is laid out
# as .clang-format says; prints the files that are not and exits 1 when there is any.
#   check-format.sh [REPO]
# One version decides the layout, as versions differ in details: clang-format 19, which
# Debian 12 and 13 both have (Debian 12's own clang-format is 14).
set -euo pipefail
clang_format=clang-format-19
if ! command -v "$clang_format" >/dev/null; then
    echo "check-format: $clang_format is missing (scripts/install-deps.sh installs it)"
    exit 1
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
trees=(src tests tools bench)
mapfile -t files < <(find "${trees[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)
if [ "${#files[@]}" -eq 0 ]; then
    echo "check-format: no sources found under ${trees[*]}"
    exit 1
fi
bad=0
for file in "${files[@]}"; do
    if ! "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "$file: not formatted ($clang_format -i $file)"
        bad=$((bad + 1))
    fi
done
if [ "$bad" -gt 0 ]; then
    echo "check-format: $bad of ${#files[@]} files need $clang_format"
    exit 1
fi
echo "check-format: ${#files[@]} files of ${trees[*]} follow .clang-format"
