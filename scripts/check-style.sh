#!/usr/bin/env bash
# Checks that the C++ sources are formatted as .clang-format says and that
# clang-tidy finds nothing.
# Usage: scripts/check-style.sh [--format-only] [BUILD_DIR]
# (BUILD_DIR: a configured build folder with compile_commands.json; the
# default is build. --format-only skips clang-tidy.)
set -euo pipefail
cd "$(dirname "$0")/.."
format_only=false
if [ "${1:-}" = --format-only ]; then
  format_only=true
  shift
fi
build=${1:-build}

mapfile -t sources < <(git ls-files -- '*.cpp' '*.hpp')

echo "== clang-format"
clang-format --dry-run --Werror "${sources[@]}"
if $format_only; then
  echo "formatting checked"
  exit 0
fi

echo "== clang-tidy"
log="$build/clang-tidy.log"
: >"$log"
# Runs clang-tidy over UNITS... with the extra CHECKS (appended to
# .clang-tidy's). Only files the build compiles have a compile command;
# headers are checked through them.
tidy() {
  local checks=()
  [ -z "$1" ] || checks=(-checks="$1")
  shift
  run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${checks[@]}" "${@/#/$PWD/}" >>"$log" 2>&1 || {
    grep -E 'warning:|error:' "$log" | sort -u | head -50
    echo "clang-tidy found problems (all of them in $log)"
    exit 1
  }
}
# The program's own code gets every check in .clang-tidy.
mapfile -t product < <(git ls-files -- 'console/*.cpp' 'widgets/*.cpp' 'picker/*.cpp')
tidy "" "${product[@]}"
# The tests, tools and benchmark get them all but the static analyzer: on
# this code it doubled clang-tidy's time (about 650 against 330 CPU seconds)
# and has found nothing there: every fault found in it so far came from the
# other checks.
mapfile -t harness < <(git ls-files -- 'tests/*.cpp' 'tools/*.cpp' 'bench/*.cpp')
tidy "-clang-analyzer-*" "${harness[@]}"
echo "style checks passed"
