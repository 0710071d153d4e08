#!/usr/bin/env bash
# Checks that the C++ sources are formatted as .clang-format says and that
# clang-tidy finds nothing. Usage: scripts/check-style.sh BUILD_DIR
# (a configured build folder with compile_commands.json).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

mapfile -t sources < <(git ls-files -- '*.cpp' '*.hpp')

echo "== clang-format"
clang-format --dry-run --Werror "${sources[@]}"

echo "== clang-tidy"
# Only files the build compiles have a compile command; headers are checked
# through them.
mapfile -t units < <(git ls-files -- 'console/*.cpp' 'widgets/*.cpp' 'picker/*.cpp' 'tests/*.cpp' 'tools/*.cpp' 'bench/*.cpp')
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${units[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u | head -50
  echo "clang-tidy found problems (all of them in $build/clang-tidy.log)"
  exit 1
}
echo "style checks passed"
