#!/usr/bin/env bash
# A short, repeatable fuzz run of the layout rewrite for the test list: new inputs
# go to a scratch corpus in the current folder, the committed seeds are only read.
#   run.sh FUZZ_BINARY RUNS SEED_CORPUS
# A missing binary fails the run rather than leaving the fuzz target out of it.
set -euo pipefail
binary=$1 runs=$2 seeds=$3
if [ ! -x "$binary" ]; then
  echo "layout_rewrite_fuzz: $binary is missing; scripts/build.sh builds it (the fuzz preset)" >&2
  exit 1
fi
rm -rf fuzz-corpus
mkdir -p fuzz-corpus
exec "$binary" -runs="$runs" -seed=1 fuzz-corpus "$seeds"
