#!/bin/sh
# The whole allocation sweep: a run with allocation N failing, alone and with
# every one after it, for every N of the run (the suite takes a spread of
# them). Needs a build with the tests: ./scripts/allocation-sweep.sh [build]
set -eu
build=${1:-build}
LOTTO_ALLOCATION_SWEEP=full exec "$build/tests/e2e/e2e_lifecycle_test" \
    --gtest_filter='Memory/AllocationSweep.*' --gtest_brief=1
