#!/usr/bin/env bash
# Checks that every C and C++ file of src/, tests/, tools/ and bench/ is laid out
# as .clang-format says; prints the files that are not and exits 1 when there is any.
#   check-format.sh [REPO]
set -euo pipefail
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
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "$file: not formatted (clang-format -i $file)"
        bad=$((bad + 1))
    fi
done
if [ "$bad" -gt 0 ]; then
    echo "check-format: $bad of ${#files[@]} files need clang-format"
    exit 1
fi
echo "check-format: ${#files[@]} files of ${trees[*]} follow .clang-format"
