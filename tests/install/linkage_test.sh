#!/usr/bin/env bash
# The built program loads only what a run uses and gives the dynamic loader
# nothing of its own to do: every shared library it names gives it symbols,
# it exports none of its own (the only symbols in its dynamic table that it
# defines are data of those libraries, copied in and versioned by them), and
# none of its code runs before main (no object of its libraries has an
# initialiser section).
# Usage: linkage_test.sh PROGRAM ARCHIVE...
set -euo pipefail
program=$1
shift
for tool in readelf nm objdump; do
  if ! command -v "$tool" > /dev/null; then
    echo "no $tool: skipped"
    exit 77
  fi
done
failed=0

needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
versioned=$(readelf -VW "$program" | sed -n 's/.*File: \([^ ]*\).*/\1/p')
for library in $needed; do
  if ! grep -qxF "$library" <<< "$versioned"; then
    echo "$library is loaded but gives the program no symbol" >&2
    failed=1
  fi
done

own=$(nm -D --defined-only "$program" | awk '$3 !~ /@/ { print $3 }')
if [ -n "$own" ]; then
  echo "the program exports symbols of its own:" >&2
  echo "$own" >&2
  failed=1
fi

for archive in "$@"; do
  initialised=$(objdump -h "$archive" |
    awk '/file format/ { member = $1; sub(/:$/, "", member) } /\.(init_array|ctors)/ { print member }' | sort -u)
  if [ -n "$initialised" ]; then
    echo "code that runs before main, in $(basename "$archive"):" >&2
    echo "$initialised" >&2
    failed=1
  fi
done

if [ "$failed" -eq 0 ]; then
  echo "loads: $needed"
fi
exit "$failed"
