#!/usr/bin/env bash
# Writes doc/screen.svg, the README's picture of the first screen: lotto639
# runs in a pseudo-terminal with its clock frozen, so the picture only
# changes when what the program paints changes.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target screen_svg lotto639 -j "$(nproc)"
"$build/tools/screen_svg" "$build/picker/lotto639" doc/screen.svg
echo "wrote doc/screen.svg"
