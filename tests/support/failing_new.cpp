/*
 * Replaces the global operator new and delete so that a test can make a chosen allocation throw
 * std::bad_alloc.
 */
#include "failing_new.hpp"

#include <cstdlib>
#include <new>

namespace testing_support {

long allocationsBeforeFailure = -1;
bool failingForGood = false;

}  // namespace testing_support

namespace {

void* allocate(std::size_t size) {
    using testing_support::allocationsBeforeFailure;
    // Set to 2, two allocations succeed and the third throws. A negative count is left as it is.
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) {
        // The decrement has just left -1; putting 0 back makes the next allocation fail too.
        allocationsBeforeFailure = testing_support::failingForGood ? 0 : -1;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a failure here.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

// NOLINTBEGIN(misc-new-delete-overloads): the sized and unsized deletes
// free alike.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}
// NOLINTEND(misc-new-delete-overloads)
