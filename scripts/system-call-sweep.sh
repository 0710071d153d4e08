#!/bin/sh
# The whole system-call sweep: a run with the Nth call of read, write, poll,
# ioctl, tcsetattr, tcgetattr, open or sigaction failing with each error a
# terminal gives, for every N of the run (the suite takes a spread of them).
# Needs a build with the tests: ./scripts/system-call-sweep.sh [build]
set -eu
build=${1:-build}
LOTTO_SYSTEM_CALL_SWEEP=full exec "$build/tests/e2e/e2e_lifecycle_test" \
    --gtest_filter='SystemCalls/*:SystemCallCounts.*' --gtest_brief=1
