#!/usr/bin/env bash
# The README's example failure address (and the manual page's) is one the
# program really shows: its segment names a source file by the build's
# numbering (library in the high byte, place in the library's source list in
# the low byte) and its offset is a line of that file where a fault address
# is taken.
# Usage: fault_address_test.sh SOURCE_DIR
set -euo pipefail
top=$1
address=$(grep -o 'Out of memory in module LOTTO639 at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$top/README.md" |
  head -n 1 | sed 's/.* //')
if [ -z "$address" ]; then
  echo "no example address in the README" >&2
  exit 1
fi
# The manual page gives the same example.
manual=$(grep -o 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$top/doc/lotto639.6" | head -n 1 | sed 's/.* //')
if [ "$manual" != "$address" ]; then
  echo "the manual page's example address ($manual) is not the README's ($address)" >&2
  exit 1
fi
segment=${address%%:*}
offset=${address##*:}
case ${segment:0:2} in
  01) library=picker ;;
  02) library=widgets ;;
  03) library=console ;;
  *) echo "segment $segment names no library" >&2; exit 1 ;;
esac
place=$((16#${segment:2:2}))
line=$((16#$offset))
# The library's sources, in the order of its add_library list.
source=$(sed -n "/add_library($library STATIC/,/)/p" "$top/$library/CMakeLists.txt" |
  grep -o 'src/[a-z0-9_/]*\.cpp' | sed -n "${place}p")
if [ -z "$source" ]; then
  echo "$library has no source number $place" >&2
  exit 1
fi
text=$(sed -n "${line}p" "$top/$library/$source")
if [[ $text != *LOTTO_FAULT_ADDRESS* ]]; then
  echo "README: $address is line $line of $library/$source, which takes no fault address:" >&2
  echo "  $text" >&2
  exit 1
fi
echo "$address is $library/$source:$line"
