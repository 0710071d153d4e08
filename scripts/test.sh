#!/usr/bin/env bash
# Builds lotto639 and runs every test, checks the formatting and clang-tidy,
# then runs the suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then fuzzes the key decoder and the text screen
# for a short while. Installs the Debian packages the tests and the
# benchmark need when they are missing: as root, or through sudo.
#
# scripts/test.sh --quick is the inner loop: the build, the test suite but
# the Debian package test, and the formatting check only.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

# Each stage's name and how long it took, printed at the end.
stage_names=()
stage_times=()
stage_name=""
stage_started=""
begin_stage() {
  stage_name="$1"
  stage_started=$EPOCHREALTIME
}
end_stage() {
  stage_names+=("$stage_name")
  stage_times+=("$(awk -v from="$stage_started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }')")
  stage_name=""
}

begin_stage install
packages=(cmake g++ pkg-config libncurses-dev libgtest-dev libvterm-dev faketime ncurses-term clang-format man-db groff-base
  dpkg-dev build-essential strace tmux)
# The Debian package test builds the package and checks it with lintian and
# desktop-file-validate; without these it is skipped (--quick leaves it out).
# libclang-rt-dev holds the fuzzer runtime of whichever clang is the default.
$quick || packages+=(clang libclang-rt-dev clang-tidy debhelper lintian desktop-file-utils git)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "The tests need these Debian packages: ${missing[*]} (run this as root to install them)" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "Installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
end_stage

jobs=$(nproc)
passed=0
failed=0

# The Debian package test builds the whole package again (about a minute): the
# inner loop leaves it to the full run.
ctest_selection=()
$quick && ctest_selection=(-E '^debian_package_installs_and_runs$')

# Runs one build's tests and counts them for the closing line.
run_tests() {
  local log="$1/ctest-output.log"
  local status=0
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300 "${ctest_selection[@]}" | tee "$log" ||
    status=$?
  local counts
  counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -n 1)
  if [ -n "$counts" ]; then
    passed=$((passed + ${counts#* } - ${counts% *}))
    failed=$((failed + ${counts% *}))
  fi
  return "$status"
}

# Prints how long each stage took, then the closing line, which stays last.
finish() {
  echo "== Stage times"
  local i
  for i in "${!stage_names[@]}"; do
    printf '  %-22s %7s s\n' "${stage_names[$i]}" "${stage_times[$i]}"
  done
  echo "lotto639: $passed passed, $failed failed"
}

# A stage that fails stops the run: the table still says how far it got.
stopped() {
  local status=$?
  if ((status != 0)) && [ -n "$stage_name" ]; then
    end_stage
    stage_names[-1]+=" (failed)"
    finish
  fi
}
trap stopped EXIT

# Warnings are errors here (LOTTO_WERROR), as in CI; a plain configure
# leaves them warnings.
echo "== Build and test"
begin_stage build+test
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTTO_BUILD_TESTS=ON -DLOTTO_WERROR=ON
cmake --build "$build" -j "$jobs"
run_tests "$build"
end_stage

if $quick; then
  echo "== Formatting"
  begin_stage format
  scripts/check-style.sh --format-only "$build"
  end_stage
  finish
  exit 0
fi

echo "== Formatting and clang-tidy"
begin_stage format+tidy
scripts/check-style.sh "$build"
end_stage

echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
begin_stage "sanitized build+test"
sanitize_build=build-sanitize
CXX=g++ cmake -S . -B "$sanitize_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTTO_SANITIZE=ON \
  -DLOTTO_BUILD_TESTS=ON -DLOTTO_WERROR=ON
cmake --build "$sanitize_build" -j "$jobs"
run_tests "$sanitize_build"
end_stage

echo "== Fuzz the key decoder and the text screen (30 s each)"
begin_stage fuzz
fuzz_build=build-fuzz
fuzzers=(key_decoder_fuzz text_screen_fuzz)
CXX=clang++ cmake -S . -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTTO_FUZZ=ON -DLOTTO_BUILD_TESTS=OFF \
  -DLOTTO_WERROR=ON
cmake --build "$fuzz_build" -j "$jobs" --target "${fuzzers[@]}"
for fuzzer in "${fuzzers[@]}"; do
  # The fuzzer adds what it finds to its corpus: it works on a copy, so the
  # seeds in the repository stay as they are.
  corpus="$fuzz_build/corpus/$fuzzer"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$fuzzer"/* "$corpus"/
  log="$fuzz_build/$fuzzer.log"
  if ! "$fuzz_build/fuzz/$fuzzer" -max_total_time=30 -timeout=10 -artifact_prefix="$fuzz_build/$fuzzer-" \
      "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$fuzzer failed: the input is in $fuzz_build/$fuzzer-*, the whole log in $log" >&2
    exit 1
  fi
  echo "$fuzzer: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
done
end_stage

finish
