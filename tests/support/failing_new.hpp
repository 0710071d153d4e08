#pragma once

// A test linked with failing_new.cpp has an operator new that fails on
// command.
namespace testing_support {

// The allocation of operator new that fails: counted down to 0, which
// fails; negative, none does. With failingForGood, every one after it
// fails too.
extern long allocationsBeforeFailure;
extern bool failingForGood;

}  // namespace testing_support
