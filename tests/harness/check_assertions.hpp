#pragma once

// The end-to-end checks as GoogleTest assertions, for the tests alone: the
// harness, the checks and the program runner know nothing of GoogleTest.

#include <gtest/gtest.h>

#include "check_result.hpp"
#include "lotto_run.hpp"

namespace e2e {

// The check as an assertion that fails with the check's message, for
// ASSERT_TRUE(succeeded(session.waitFor(...))).
inline ::testing::AssertionResult succeeded(const CheckResult& result) {
    if (result.ok()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << result.message();
}

}  // namespace e2e

// For tests that need the frozen clock.
#define LOTTO_E2E_REQUIRE_FROZEN_CLOCK()                                                \
    do {                                                                                \
        if (!::e2e::clockCanBeFrozen()) {                                               \
            GTEST_SKIP() << "libfaketime was not found when the tests were configured"; \
        }                                                                               \
    } while (false)
