#!/usr/bin/env bash
# Builds lotto639 and runs every test, checks the formatting and clang-tidy,
# then runs the suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then fuzzes the key decoder and the text screen
# for a short while. Installs the Debian packages
# the tests need when they are missing and this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ pkg-config libncurses-dev libgtest-dev libvterm-dev faketime clang libclang-rt-14-dev
  clang-format clang-tidy man-db groff-base dpkg-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "The tests need these Debian packages: ${missing[*]} (run this as root to install them)" >&2
    exit 1
  fi
fi

jobs=$(nproc)
passed=0

# Runs one build's tests and counts them for the closing line.
run_tests() {
  local log="$1/ctest-output.log"
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300 | tee "$log"
  local count
  count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  passed=$((passed + ${count:-0}))
}

echo "== Build and test"
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTTO_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
run_tests "$build"

echo "== Formatting and clang-tidy"
scripts/check-style.sh "$build"

echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
sanitize_build=build-sanitize
CXX=g++ cmake -S . -B "$sanitize_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTTO_SANITIZE=ON
cmake --build "$sanitize_build" -j "$jobs"
run_tests "$sanitize_build"

echo "== Fuzz the key decoder and the text screen (30 s each)"
fuzz_build=build-fuzz
fuzzers=(key_decoder_fuzz text_screen_fuzz)
CXX=clang++ cmake -S . -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTTO_FUZZ=ON -DLOTTO_BUILD_TESTS=OFF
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

echo "lotto639: $passed passed, 0 failed"
